/*
 * Checks values of the store configuration document against the kind of their setting, and turns
 * the location roles into the device's JSON text and back.
 */
#include "providers/store_cloud_config_fields.h"

#include "platform/preferences.h"
#include "providers/settings_table.h"
#include "utils/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace ravelin {

namespace {
// The order in which locationRolesJson writes the members it knows; changing it changes the text
// kept on the device.
const QStringList kLocationRoleMembers{QStringLiteral("roles"), QStringLiteral("defaults"),
    QStringLiteral("schemaVersion"), QStringLiteral("migratedFromLegacy")};
} // namespace

bool isText(const QVariant& value) { return value.typeId() == QMetaType::QString; }

// Goes by the stored type, not the value: 5 held as an int passes, 5.0 held as a double does not.
bool isInteger(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

bool appliesTo(const SettingRow& row, const QVariant& value)
{
    switch (row.kind) {
    case SettingKind::Text:
        return isText(value) && !value.toString().isEmpty();
    case SettingKind::Flag:
        return value.typeId() == QMetaType::Bool;
    case SettingKind::Whole:
        return isInteger(value);
    // A whole number such as 2 can arrive as an integer, so both types pass. The reverse does not
    // hold: a Whole setting refuses 2.0 instead of rounding it.
    case SettingKind::Fraction:
        return isInteger(value) || value.typeId() == QMetaType::Double;
    }
    return false;
}

// An empty text that is stored comes back as a value, unlike in appliesTo; only a getter that
// returns nothing leads to nullopt.
std::optional<QVariant> preferenceValue(const platform::Preferences& prefs, const SettingRow& row)
{
    const QString key = row.key;
    switch (row.kind) {
    case SettingKind::Text:
        if (const auto v = prefs.getString(key))
            return *v;
        break;
    case SettingKind::Flag:
        if (const auto v = prefs.getBool(key))
            return *v;
        break;
    case SettingKind::Whole:
        if (const auto v = prefs.getInt(key))
            return *v;
        break;
    case SettingKind::Fraction:
        if (const auto v = prefs.getDouble(key))
            return *v;
        break;
    }
    return std::nullopt;
}

QByteArray locationRolesJson(const QVariantMap& roles)
{
    // QJsonObject would sort the keys, so the members are collected in a list. A map with
    // defaults, extra and roles is written as roles, defaults, extra.
    OrderedMembers members;
    for (const QString& key : kLocationRoleMembers) {
        if (roles.contains(key))
            members.append({key, jsonText(QJsonValue::fromVariant(roles.value(key)))});
    }
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it) {
        if (!kLocationRoleMembers.contains(it.key()))
            members.append({it.key(), jsonText(QJsonValue::fromVariant(it.value()))});
    }
    return writeOrderedObject(members);
}

std::optional<QVariantMap> locationRolesMap(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Malformed text gives a null document, which is not an object, so it ends as nothing, as an
    // array does. The text {} gives an empty map instead.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

} // namespace ravelin
