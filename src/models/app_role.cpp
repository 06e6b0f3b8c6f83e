/*
 * Converts a role to and from a variant map, leniently: missing fields become empty or false
 * instead of raising an error.
 */
#include "models/app_role.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString isSystem = QStringLiteral("isSystem");
const QString permissions = QStringLiteral("permissions");
} // namespace key
} // namespace

QVariantMap AppRole::toMap() const
{
    QVariantMap map{{key::id, id}, {key::name, name}, {key::isSystem, isSystem}};
    if (hasPermissions)
        map.insert(key::permissions, QVariant(permissions));
    return map;
}

AppRole AppRole::fromMap(const QVariantMap& map, const QString& id)
{
    AppRole role;
    role.id = map.value(key::id).toString();
    // The id stored in the map wins; the one passed in fills the gap when it is missing or empty.
    if (role.id.isEmpty())
        role.id = id;
    role.name = map.value(key::name).toString();
    // toBool converts other types, so the number 1 also marks a system role.
    role.isSystem = map.value(key::isSystem).toBool();
    const QVariant permissions = map.value(key::permissions);
    // An empty list still counts as present, while null or another type does not.
    role.hasPermissions = permissions.metaType() == QMetaType::fromType<QVariantList>()
        || permissions.metaType() == QMetaType::fromType<QStringList>();
    for (const QVariant& p : permissions.toList())
        role.permissions.append(p.toString());
    return role;
}

} // namespace ravelin
