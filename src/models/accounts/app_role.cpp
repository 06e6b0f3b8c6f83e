/*
 * Turns a role into a variant map and back, and builds the system roles from the default
 * permission sets. Reading is strict: required texts go through one helper that throws, and a
 * wrongly typed permission list throws too, while a missing or wrongly typed isSystem or
 * defaultsVersion falls back to its default. Writing leaves out what the role does not have, so
 * that absence survives a round trip.
 */
#include "models/accounts/app_role.h"

#include "models/accounts/app_permission.h"
#include "platform/error.h"
#include "platform/ids.h"

namespace ravelin {

namespace {
bool isText(const QVariant& value) { return value.metaType() == QMetaType::fromType<QString>(); }

// A missing name yields an invalid QVariant, whose type is not QString, so absent and wrongly
// typed values both throw. An empty text passes.
QString requiredText(const QVariantMap& map, const QString& name)
{
    const QVariant value = map.value(name);
    if (!isText(value))
        throw Error(QStringLiteral("A role has no text \"%1\".").arg(name));
    return value.toString();
}
} // namespace

QString AppRole::systemRoleId(const QString& name) { return platform::uuidV5(QStringLiteral("kestrel.app_role.") + name); }

QList<AppRole> AppRole::buildDefaultRoles()
{
    QList<AppRole> roles;
    for (const QString& name : AppPermission::systemRoleNames()) {
        AppRole role;
        role.id = systemRoleId(name);
        role.name = name;
        role.isSystem = true;
        role.permissions = AppPermission::defaultsForRole(name);
        // Recording the current version marks these defaults as already given, so a later upgrade
        // does not add them again.
        role.defaultsVersion = AppPermission::kDefaultsVersion;
        roles.append(role);
    }
    return roles;
}

QVariantMap AppRole::toMap() const
{
    QVariantMap map{{kId, id}, {kName, name}, {kIsSystem, isSystem}};
    // Without this test, a role that had no list would come back with an empty one and
    // hasPermissions true.
    if (hasPermissions)
        map.insert(kPermissions, QVariantList(permissions.begin(), permissions.end()));
    if (defaultsVersion)
        map.insert(kDefaultsVersion, qint64(*defaultsVersion));
    return map;
}

AppRole AppRole::fromMap(const QVariantMap& map)
{
    AppRole role;
    role.id = requiredText(map, kId);
    role.name = requiredText(map, kName);
    role.isSystem = map.value(kIsSystem).metaType() == QMetaType::fromType<bool>() && map.value(kIsSystem).toBool();
    const QVariant permissions = map.value(kPermissions);
    // Absent and null both count as having no list; an empty list still counts as having one.
    role.hasPermissions = permissions.isValid() && !permissions.isNull();
    if (role.hasPermissions && permissions.metaType() != QMetaType::fromType<QVariantList>()
        && permissions.metaType() != QMetaType::fromType<QStringList>())
        throw Error(QStringLiteral("The role \"%1\" has permissions that are not a list.").arg(role.name));
    // A QStringList converts to a list of text variants, and an absent value to an empty list, so
    // one loop serves them all.
    for (const QVariant& entry : permissions.toList()) {
        if (!isText(entry))
            throw Error(QStringLiteral("The role \"%1\" holds a permission that is not a text.").arg(role.name));
        // Repeats are dropped at their later places: pos, orders, pos becomes pos, orders.
        if (!role.permissions.contains(entry.toString()))
            role.permissions.append(entry.toString());
    }
    const QVariant version = map.value(kDefaultsVersion);
    // toMap writes a qint64, but a plain int is accepted too; any other type leaves the version
    // unset.
    if (version.metaType() == QMetaType::fromType<qint64>() || version.metaType() == QMetaType::fromType<int>())
        role.defaultsVersion = version.toInt();
    return role;
}

} // namespace ravelin
