#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ravelin {

// One permission key as the role editor offers it.
struct PermissionItem {
    QString key;
    QString label;
};

// A titled group of keys in the role editor.
struct PermissionGroup {
    QString title;
    QList<PermissionItem> items;
};

namespace AppPermission {

inline const QString kDashboard = QStringLiteral("dashboard");
inline const QString kDashboardLabel = QStringLiteral("Dashboard");
inline const QString kUserManagement = QStringLiteral("userManagement");

// Every permission key, one per screen or screen group: the Admin default set and the
// set given while no staff user is selected.
const QStringList& allKeys();

// The groups of the role editor after "Dashboard", in their order.
const QList<PermissionGroup>& groups();

// The six system roles, in the order they are seeded.
const QStringList& systemRoleNames();

// The default keys of a system role by its exact name; any other name gets only
// "dashboard".
QStringList defaultsForRole(const QString& roleName);

// The version of the default sets. A system role records the version it was last
// seeded or upgraded with, so that an upgrade adds only keys introduced after it and
// a key an administrator removed stays removed.
constexpr int kDefaultsVersion = 1;

// The default keys of the role introduced after the given version (a role without a
// recorded version counts as 0, and gets every current default once).
QStringList defaultsAddedSince(const QString& roleName, int version);

} // namespace AppPermission

} // namespace ravelin
