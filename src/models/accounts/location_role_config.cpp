/*
 * Keeps two ordered lists, location to role and role to default location, and answers lookups by
 * scanning them. The with... methods return a changed copy and leave the original untouched. A
 * default entry is just a stored wish: defaultForRole checks it against the roles list each time
 * it is asked. The configuration is written as ordered JSON, which fromJson reads back, and as a
 * variant map.
 */
#include "models/accounts/location_role_config.h"

#include "platform/whole_number.h"
#include "utils/ordered_json.h"

#include <QJsonValue>

#include <limits>

namespace ravelin {

namespace {
const QString kRoles = QStringLiteral("roles");
const QString kDefaults = QStringLiteral("defaults");
const QString kSchemaVersionKey = QStringLiteral("schemaVersion");
const QString kMigrated = QStringLiteral("migratedFromLegacy");
} // namespace

QString locationRoleName(LocationRole role)
{
    switch (role) {
    case LocationRole::shop:
        return QStringLiteral("shop");
    case LocationRole::bar:
        return QStringLiteral("bar");
    case LocationRole::warehouse:
        return QStringLiteral("warehouse");
    }
    // Reached just for a value outside the enum; the null text matches no role name when read
    // back.
    return {};
}

std::optional<LocationRole> locationRoleFromName(const QString& name)
{
    // A role added to the enum must be listed here as well, or its stored name will not be
    // recognised.
    for (const LocationRole role : {LocationRole::shop, LocationRole::bar, LocationRole::warehouse}) {
        if (locationRoleName(role) == name)
            return role;
    }
    return std::nullopt;
}

std::optional<LocationRole> LocationRoleConfig::roleOf(const QString& locationId) const
{
    for (const auto& [id, role] : roles) {
        if (id == locationId)
            return role;
    }
    return std::nullopt;
}

// Gives the entry as stored, even when that location has since changed its role; defaultForRole
// does the checking.
std::optional<QString> LocationRoleConfig::defaultEntry(LocationRole role) const
{
    for (const auto& [r, id] : defaults) {
        if (r == role)
            return id;
    }
    return std::nullopt;
}

std::optional<QString> LocationRoleConfig::defaultForRole(LocationRole role, const std::optional<QSet<QString>>& valid) const
{
    // A location without a role gives an empty optional, which never equals a role. Leaving out
    // the valid set skips that check, whereas passing an empty set makes every location unusable.
    const auto usable = [&](const QString& id) { return roleOf(id) == role && (!valid || valid->contains(id)); };
    if (const auto entry = defaultEntry(role); entry && usable(*entry))
        return entry;
    // Falls back in list order: with A as shop, B as bar, C as shop and a default that is no
    // longer usable, shop gives A, or C when the valid set lacks A.
    for (const auto& [id, r] : roles) {
        if (usable(id))
            return id;
    }
    return std::nullopt;
}

QStringList LocationRoleConfig::locationsForRole(LocationRole role) const
{
    QStringList ids;
    for (const auto& [id, r] : roles) {
        if (r == role)
            ids.append(id);
    }
    return ids;
}

LocationRoleConfig LocationRoleConfig::withRole(const QString& locationId, std::optional<LocationRole> role) const
{
    LocationRoleConfig next = *this;
    auto it = std::find_if(next.roles.begin(), next.roles.end(), [&](const auto& e) { return e.first == locationId; });
    if (role) {
        // Changing the role in place keeps the location's position, which decides the fallback in
        // defaultForRole. Default entries stay too: if A was the shop default and becomes a bar,
        // the shop entry still names A but is ignored until A is a shop again.
        if (it != next.roles.end())
            it->second = *role;
        else
            next.roles.append({locationId, *role});
    } else {
        if (it != next.roles.end())
            next.roles.erase(it);
        // One location can be the stored default of several roles after role changes, so all
        // entries naming it go, not just the first.
        next.defaults.removeIf([&](const auto& e) { return e.second == locationId; });
    }
    return next;
}

LocationRoleConfig LocationRoleConfig::withDefault(LocationRole role, const QString& locationId) const
{
    // A location with another role or none leaves the configuration unchanged, without an error;
    // give it the role with withRole first.
    if (roleOf(locationId) != role)
        return *this;
    LocationRoleConfig next = *this;
    // Replacing an existing entry keeps at most one default for the role, on which the first-match
    // lookup in defaultEntry relies.
    auto it = std::find_if(next.defaults.begin(), next.defaults.end(), [&](const auto& e) { return e.first == role; });
    if (it != next.defaults.end())
        it->second = locationId;
    else
        next.defaults.append({role, locationId});
    return next;
}

QByteArray LocationRoleConfig::toJson() const
{
    OrderedMembers roleMembers;
    for (const auto& [id, role] : roles)
        roleMembers.append({id, jsonText(locationRoleName(role))});
    OrderedMembers defaultMembers;
    for (const auto& [role, id] : defaults)
        defaultMembers.append({locationRoleName(role), jsonText(id)});
    return writeOrderedObject({{kRoles, writeOrderedObject(roleMembers)},
        {kDefaults, writeOrderedObject(defaultMembers)}, {kSchemaVersionKey, jsonText(schemaVersion)},
        {kMigrated, jsonText(migratedFromLegacy)}});
}

LocationRoleConfig LocationRoleConfig::fromJson(const QByteArray& json)
{
    const auto members = parseOrderedObject(json);
    if (!members)
        return {};
    LocationRoleConfig config;
    // Members may come in any order. Unknown keys are skipped, and a missing one keeps the field's
    // initial value, such as kSchemaVersion for the version.
    for (const auto& [key, text] : *members) {
        if (key == kRoles) {
            // A section that does not parse as an object counts as empty, and the other members
            // are still read.
            for (const auto& [id, roleText] : parseOrderedObject(text).value_or(OrderedMembers{})) {
                const auto value = jsonValue(roleText);
                // A value that is neither text nor null discards the whole configuration, not just
                // this entry.
                if (!value || !(value->isString() || value->isNull()))
                    return {};
                // Null reads as an empty text, which names no role, so null and unknown role names
                // skip this location alone.
                if (const auto role = locationRoleFromName(value->toString()))
                    config.roles.append({id, *role});
            }
        } else if (key == kDefaults) {
            for (const auto& [roleName, idText] : parseOrderedObject(text).value_or(OrderedMembers{})) {
                const auto role = locationRoleFromName(roleName);
                const auto id = jsonValue(idText);
                // Defaults are read more leniently than roles: an unsuitable entry is dropped and
                // the rest is kept.
                if (role && id && id->isString() && !id->toString().isEmpty())
                    config.defaults.append({*role, id->toString()});
            }
        } else if (key == kSchemaVersionKey) {
            const auto v = jsonValue(text);
            if (!v || !v->isDouble())
                return {};
            // JSON numbers arrive as doubles, so the version must first convert to an int; if it
            // does not, the result is the empty configuration.
            const auto version = platform::wholeWithin<int>(
                v->toDouble(), std::numeric_limits<int>::lowest(), std::numeric_limits<int>::max());
            if (!version)
                return {};
            config.schemaVersion = *version;
        } else if (key == kMigrated) {
            const auto v = jsonValue(text);
            if (!v || !v->isBool())
                return {};
            config.migratedFromLegacy = v->toBool();
        }
    }
    return config;
}

QVariantMap LocationRoleConfig::toMap() const
{
    // QVariantMap sorts by key, so the insertion order of the roles is lost in this form; toJson
    // keeps it.
    QVariantMap roleMap;
    for (const auto& [id, role] : roles)
        roleMap.insert(id, locationRoleName(role));
    QVariantMap defaultMap;
    for (const auto& [role, id] : defaults)
        defaultMap.insert(locationRoleName(role), id);
    return {{kRoles, roleMap}, {kDefaults, defaultMap}, {kSchemaVersionKey, qint64(schemaVersion)},
        {kMigrated, migratedFromLegacy}};
}

} // namespace ravelin
