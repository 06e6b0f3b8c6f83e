#pragma once

#include "providers/shell/nav_order_provider.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

namespace ravelin::navigation {
class RouteTable;
}

namespace ravelin::shell {

// A link of the side navigation: the route it opens, its label, its Material icons
// (inactive and active) and the permission key a role needs for it (none: no key).
struct NavLink {
    QString path;
    QString label;
    QString icon;
    QString activeIcon;
    std::optional<QString> permission;

    bool operator==(const NavLink&) const = default;
};

// A heading of links, one level deep; its label is also its key.
struct NavGroup {
    QString label;
    QString icon;
    QList<NavLink> children;

    bool operator==(const NavGroup&) const = default;
};

using NavEntry = std::variant<NavLink, NavGroup>;
using Navigation = QList<NavEntry>;

// The tree of the routes' sidebar entries: the registered groups and the top-level
// links by position, each group's links by position within it (ties in registration
// order). A group without links is left out, and so is a link naming no registered
// group. The application's tree has seven top-level entries and 47 links.
Navigation navTree(const navigation::RouteTable& routes);
// The navigation of bar-tab mode: the routes placed in it, by that place, with their
// tab title and icon and needing no key ("Bar Tabs" and "Settings").
Navigation barTabNav(const navigation::RouteTable& routes);

// A link's path or a group's label.
QString navKey(const NavEntry& entry);

// The links the keys allow, in order; a group left without links is dropped.
Navigation filterNavByPermissions(const Navigation& navigation, const QSet<QString>& keys);
// The tree in the saved order: listed entries first, in their order (names that
// match nothing skipped), then the others in tree order; the same inside each group.
Navigation applyNavOrder(const navigation::RouteTable& routes, const NavOrderPrefs& prefs);
// What the side navigation shows: the bar-tab navigation in bar-tab mode, otherwise
// the tree in the saved order, filtered by the keys.
Navigation navigationInEffect(
    const navigation::RouteTable& routes, bool barTabMode, const NavOrderPrefs& prefs, const QSet<QString>& keys);

// The top-level keys to save after moving the shown entry at oldIndex to the drop
// position newIndex (a position in the list before the move). A top-level "/settings"
// link (bar-tab mode only) stays last.
QStringList topOrderAfterMove(const Navigation& shown, qsizetype oldIndex, qsizetype newIndex);
// The child paths to save after moving a child of the shown group; none when no
// group of that label is shown.
std::optional<QStringList> groupOrderAfterMove(
    const Navigation& shown, const QString& groupLabel, qsizetype oldIndex, qsizetype newIndex);

// "/" is active only for "/"; any other link while the active path begins with its
// path. A group is active when one of its links is.
bool isActiveLink(const NavLink& link, const QString& activePath);
bool isActiveGroup(const NavGroup& group, const QString& activePath);

} // namespace ravelin::shell
