/*
 * Reads typed fields out of one stored map and works out which field paths a merge must name. A
 * missing field gives none, while a present one of another kind throws. The invite code is the
 * exception, read leniently through stored::text.
 */
#include "models/store_configuration.h"

#include "models/stored_fields.h"
#include "platform/error.h"

namespace ravelin {

namespace {

std::optional<QVariantMap> mapField(const QVariantMap& fields, const QString& key)
{
    const auto it = fields.constFind(key);
    if (it == fields.constEnd())
        return std::nullopt;
    // A key that is present with an invalid value fails here too, as only a missing key gives
    // none.
    if (it->typeId() != QMetaType::QVariantMap)
        throw Error(QStringLiteral("The store configuration's %1 is not a map.").arg(key));
    return it->toMap();
}

std::optional<QString> textField(const QVariantMap& fields, const QString& key)
{
    const auto it = fields.constFind(key);
    if (it == fields.constEnd())
        return std::nullopt;
    if (it->typeId() != QMetaType::QString)
        throw Error(QStringLiteral("The store configuration's %1 is not a text.").arg(key));
    return it->toString();
}

} // namespace

QString StoreConfiguration::shopHoursEntry(int day, QStringView part)
{
    return QStringLiteral("day_%1_%2").arg(day).arg(part);
}

StoreConfiguration StoreConfiguration::fromMap(QVariantMap map) { return StoreConfiguration(std::move(map)); }

QStringList StoreConfiguration::mergeMask() const
{
    QStringList mask;
    for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it) {
        // With logoUrl and a shopHours map of day_1_open and day_1_start, the mask is logoUrl,
        // shopHours.day_1_open, shopHours.day_1_start. An empty shopHours map adds nothing to it,
        // and one of another kind is named whole.
        if (it.key() != kShopHours || it->typeId() != QMetaType::QVariantMap) {
            mask << it.key();
            continue;
        }
        const QVariantMap entries = it->toMap();
        for (const QString& entry : entries.keys())
            mask << kShopHours + u'.' + entry;
    }
    return mask;
}

std::optional<QVariantMap> StoreConfiguration::shopHours() const { return mapField(fields_, kShopHours); }

std::optional<QVariantMap> StoreConfiguration::locationRoles() const { return mapField(fields_, kLocationRoles); }

std::optional<QString> StoreConfiguration::pinnedTabs() const { return textField(fields_, kPinnedTabs); }

std::optional<QString> StoreConfiguration::logoUrl() const { return textField(fields_, kLogoUrl); }

QString StoreConfiguration::inviteCode() const { return stored::text(fields_, kInviteCode); }

} // namespace ravelin
