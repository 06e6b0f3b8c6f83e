#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// The part an online-store location plays; stored by value name.
enum class LocationRole { shop, bar, warehouse };

QString locationRoleName(LocationRole role);
std::optional<LocationRole> locationRoleFromName(const QString& name);

// Which location plays which role. The roles keep their insertion order: a location
// given a role for the first time goes last, one whose role changes keeps its place.
struct LocationRoleConfig {
    static constexpr int kSchemaVersion = 1;

    QList<QPair<QString, LocationRole>> roles; // location id → role
    QList<QPair<LocationRole, QString>> defaults; // role → location id
    int schemaVersion = kSchemaVersion;
    bool migratedFromLegacy = false;

    bool operator==(const LocationRoleConfig&) const = default;

    std::optional<LocationRole> roleOf(const QString& locationId) const;
    std::optional<QString> defaultEntry(LocationRole role) const;

    // The role's default when that location still has the role (and is valid, when a
    // set of valid ids is given), else the first location with the role, else none.
    std::optional<QString> defaultForRole(LocationRole role, const std::optional<QSet<QString>>& valid = {}) const;
    std::optional<QString> defaultShopId() const { return defaultForRole(LocationRole::shop); }
    std::optional<QString> defaultBarId() const { return defaultForRole(LocationRole::bar); }
    QStringList locationsForRole(LocationRole role) const;
    QStringList warehouseLocationIds() const { return locationsForRole(LocationRole::warehouse); }

    // With a role the location gets it; with none its role and every default naming
    // it are removed.
    LocationRoleConfig withRole(const QString& locationId, std::optional<LocationRole> role) const;
    // The location becomes the role's default only when it has that role.
    LocationRoleConfig withDefault(LocationRole role, const QString& locationId) const;

    // The JSON text kept in the preferences, members in order.
    QByteArray toJson() const;
    // An empty or unreadable text gives the empty configuration.
    static LocationRoleConfig fromJson(const QByteArray& json);
    // The map form shared in the store configuration document.
    QVariantMap toMap() const;
};

} // namespace ravelin
