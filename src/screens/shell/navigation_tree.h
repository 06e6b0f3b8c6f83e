#pragma once

#include "providers/shell/nav_order_provider.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <variant>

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

// The fixed tree: seven top-level entries, 47 links.
const Navigation& navTree();
// The navigation of bar-tab mode: "Bar Tabs" and "Settings", needing no key.
const Navigation& barTabNav();

// A link's path or a group's label.
QString navKey(const NavEntry& entry);

// The links the keys allow, in order; a group left without links is dropped.
Navigation filterNavByPermissions(const Navigation& navigation, const QSet<QString>& keys);
// The tree in the saved order: listed entries first, in their order (names that
// match nothing skipped), then the others in tree order; the same inside each group.
Navigation applyNavOrder(const NavOrderPrefs& prefs);
// What the side navigation shows: the bar-tab navigation in bar-tab mode, otherwise
// the tree in the saved order, filtered by the keys.
Navigation navigationInEffect(bool barTabMode, const NavOrderPrefs& prefs, const QSet<QString>& keys);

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
