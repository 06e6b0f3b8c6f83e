#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// A named set of permission keys.
struct AppRole {
    static inline const QString kAdminName = QStringLiteral("Admin");

    static inline const QString kId = QStringLiteral("id");
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kIsSystem = QStringLiteral("isSystem");
    static inline const QString kPermissions = QStringLiteral("permissions");
    static inline const QString kDefaultsVersion = QStringLiteral("defaultsVersion");

    QString id;
    QString name;
    bool isSystem = false;
    // In their stored order, each key once.
    QStringList permissions;
    // False when the stored role has no permission list at all.
    bool hasPermissions = true;
    // The version of the default sets a system role was last seeded or upgraded with;
    // none for custom roles and for system roles seeded before it was recorded.
    std::optional<int> defaultsVersion;

    bool operator==(const AppRole&) const = default;

    qsizetype permissionCount() const { return permissions.size(); }

    // The fixed id of a system role: the version-5 UUID over "kestrel.app_role." and
    // its name, the same in every store and on every installation.
    static QString systemRoleId(const QString& name);
    // The six system roles with their default keys, in seeding order.
    static QList<AppRole> buildDefaultRoles();

    QVariantMap toMap() const;
    // Throws ravelin::Error when the id or the name is not a text, or a permission
    // entry is not a text.
    static AppRole fromMap(const QVariantMap& map);
};

} // namespace ravelin
