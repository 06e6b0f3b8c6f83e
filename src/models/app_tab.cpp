/*
 * Creates shell tabs and converts lists of them to and from JSON text. Writing joins the object
 * text of the tabs into an array; reading parses the whole array and checks its elements one by
 * one. The icon goes out as a code point but is not restored, so a tab that was read carries the
 * default icon until a caller sets another.
 */
#include "models/app_tab.h"

#include "design/material_icons.h"
#include "platform/ids.h"
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace ravelin {

namespace {

std::optional<AppTab> tabFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue path = object.value(QLatin1String("path"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue pinned = object.value(QLatin1String("isPinned"));
    // The three texts must be present, but may be empty.
    if (!id.isString() || !path.isString() || !title.isString())
        return std::nullopt;
    // A missing or null isPinned is accepted and reads as false below; a text or number such as 1
    // rejects the tab.
    if (!pinned.isUndefined() && !pinned.isNull() && !pinned.isBool())
        return std::nullopt;
    AppTab tab;
    tab.id = id.toString();
    tab.path = path.toString();
    tab.title = title.toString();
    tab.isPinned = pinned.toBool(false);
    return tab;
}

} // namespace

AppTab AppTab::create(QString icon, QString path, QString title)
{
    // The values follow the field order of AppTab, which differs from the parameter order: path
    // and title come before icon.
    return AppTab{platform::uuidV4(), std::move(path), std::move(title), std::move(icon), false};
}

QByteArray AppTab::toJson() const
{
    // The ordered writer is used because QJsonObject would sort the keys by name.
    return writeOrderedObject({
        {QStringLiteral("id"), jsonText(id)},
        {QStringLiteral("path"), jsonText(path)},
        {QStringLiteral("title"), jsonText(title)},
        {QStringLiteral("iconCodePoint"), jsonText(qint64(materialCodePoint(icon)))},
        {QStringLiteral("iconFontFamily"), jsonText(kMaterialIconsFamily)},
        {QStringLiteral("iconFontPackage"), jsonText(QJsonValue::Null)},
        {QStringLiteral("isPinned"), jsonText(isPinned)},
    });
}

QString AppTab::listToJson(const QList<AppTab>& tabs)
{
    QByteArrayList objects;
    objects.reserve(tabs.size());
    for (const AppTab& tab : tabs)
        objects.append(tab.toJson());
    // The objects are already JSON text, so joining them is enough; no tabs give "[]".
    return QString::fromUtf8('[' + objects.join(',') + ']');
}

QList<AppTab> AppTab::listFromJson(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Empty text is a parse error too, so callers cannot tell unreadable text from a stored empty
    // list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QList<AppTab> tabs;
    for (const QJsonValue& element : document.array()) {
        auto tab = tabFromJson(element);
        // One bad element drops the tabs already read as well, so a caller never gets a partial
        // list.
        if (!tab)
            return {};
        tabs.append(std::move(*tab));
    }
    return tabs;
}

} // namespace ravelin
