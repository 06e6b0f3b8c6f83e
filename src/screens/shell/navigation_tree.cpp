/*
 * Builds the sidebar's entries from the route table and works out the new order after a drag.
 * navTree gives the default tree, applyNavOrder rearranges it by the saved keys, and
 * filterNavByPermissions then drops what the user may not see; navigationInEffect runs that chain,
 * or takes barTabNav alone in bar-tab mode. The two functions for moves turn the entries shown
 * into lists of keys, in the form applyNavOrder reads back. Nothing is shared between calls: each
 * function works on its arguments and returns new values.
 */
#include "screens/shell/navigation_tree.h"

#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "providers/shell/shell_routes.h"

#include <algorithm>

namespace ravelin::shell {

namespace {

// The route must have a sidebar entry, as it is dereferenced unchecked; callers test for it first.
NavLink linkOf(const navigation::RouteSpec& route)
{
    const navigation::SidebarEntry& entry = *route.sidebar;
    return NavLink{route.pattern, entry.label, entry.icon, entry.activeIcon, route.permission};
}

// The items in order of their positions, ties in the order given.
template <typename T>
QList<T> byPosition(QList<std::pair<int, T>> items)
{
    // The sort has to be stable for ties to keep their order. In navTree groups are added before
    // links, so a group at position 3 comes before a link at position 3.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<T> result;
    for (auto& item : items)
        result.append(std::move(item.second));
    return result;
}

// Moves the item at from to the drop position to, counted before the move.
template <typename T>
void moveToDrop(QList<T>& list, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= list.size())
        return;
    to = std::clamp<qsizetype>(to, 0, list.size());
    T item = list.takeAt(from);
    // Taking the item out shifts everything after it down by one, hence the correction when moving
    // down. With A, B, C, D, moving 0 to 3 inserts at 2 and gives B, C, A, D; moving 3 to 1
    // inserts at 1 and gives A, D, B, C.
    list.insert(from < to ? to - 1 : to, std::move(item));
}

bool isSettingsLink(const NavEntry& entry)
{
    const auto* l = std::get_if<NavLink>(&entry);
    return l && l->path == kSettingsPath;
}

// Puts the children named in the saved order first, then the rest in their default order. Saved
// paths that match no child are passed over, and repeated ones count once: children a, b, c with
// the order c, x, a give c, a, b.
QList<NavLink> ordered(const QList<NavLink>& children, const QStringList& order)
{
    QList<NavLink> result;
    for (const QString& path : order) {
        for (const NavLink& child : children) {
            if (child.path == path && !result.contains(child))
                result.append(child);
        }
    }
    for (const NavLink& child : children) {
        if (!result.contains(child))
            result.append(child);
    }
    return result;
}

} // namespace

Navigation navTree(const navigation::RouteTable& routes)
{
    QList<std::pair<int, NavEntry>> top;
    for (const navigation::SidebarGroup& group : routes.sidebarGroups()) {
        QList<std::pair<int, NavLink>> children;
        for (const navigation::RouteSpec& route : routes.routes()) {
            if (route.sidebar && route.sidebar->group == group.label)
                children.append({route.sidebar->position, linkOf(route)});
        }
        // A group without links is left out, so it never shows as an empty heading.
        if (!children.isEmpty())
            top.append({group.position, NavGroup{group.label, group.icon, byPosition(std::move(children))}});
    }
    for (const navigation::RouteSpec& route : routes.routes()) {
        if (route.sidebar && route.sidebar->group.isEmpty())
            top.append({route.sidebar->position, linkOf(route)});
    }
    return byPosition(std::move(top));
}

// These links take the title and icon of the route itself, not those of its sidebar entry, and
// carry no permission.
Navigation barTabNav(const navigation::RouteTable& routes)
{
    QList<std::pair<int, NavEntry>> links;
    for (const navigation::RouteSpec& route : routes.routes()) {
        if (route.sidebar && route.sidebar->barTabModePosition)
            links.append({*route.sidebar->barTabModePosition,
                NavLink{route.pattern, route.title, route.icon, route.sidebar->activeIcon, std::nullopt}});
    }
    return byPosition(std::move(links));
}

// Saved orders are made of these keys, so changing a route's path or a group's label makes its
// saved place stop matching, and the entry falls in behind those that still match.
QString navKey(const NavEntry& entry)
{
    if (const auto* l = std::get_if<NavLink>(&entry))
        return l->path;
    return std::get<NavGroup>(entry).label;
}

Navigation filterNavByPermissions(const Navigation& navigation, const QSet<QString>& keys)
{
    // A link that names no permission is open to everyone.
    const auto allowed = [&keys](const NavLink& l) { return !l.permission || keys.contains(*l.permission); };
    Navigation result;
    for (const NavEntry& entry : navigation) {
        if (const auto* l = std::get_if<NavLink>(&entry)) {
            if (allowed(*l))
                result.append(*l);
            continue;
        }
        NavGroup group = std::get<NavGroup>(entry);
        group.children.removeIf([&](const NavLink& l) { return !allowed(l); });
        if (!group.children.isEmpty())
            result.append(std::move(group));
    }
    return result;
}

Navigation applyNavOrder(const navigation::RouteTable& routes, const NavOrderPrefs& prefs)
{
    const Navigation tree = navTree(routes);
    // Holds indexes into the default tree: first those matched by the saved keys, then the
    // remaining ones. Each index enters once, so no entry is lost or doubled, whatever the saved
    // list holds.
    QList<qsizetype> order;
    for (const QString& key : prefs.topOrder) {
        for (qsizetype i = 0; i < tree.size(); ++i) {
            if (navKey(tree[i]) == key && !order.contains(i))
                order.append(i);
        }
    }
    for (qsizetype i = 0; i < tree.size(); ++i) {
        if (!order.contains(i))
            order.append(i);
    }
    Navigation result;
    for (const qsizetype i : order) {
        NavEntry entry = tree[i];
        if (auto* group = std::get_if<NavGroup>(&entry)) {
            const QStringList saved = prefs.groupOrders.value(group->label);
            if (!saved.isEmpty())
                group->children = ordered(group->children, saved);
        }
        result.append(std::move(entry));
    }
    return result;
}

Navigation navigationInEffect(
    const navigation::RouteTable& routes, bool barTabMode, const NavOrderPrefs& prefs, const QSet<QString>& keys)
{
    // Bar-tab mode uses neither the saved order nor the permission keys.
    if (barTabMode)
        return barTabNav(routes);
    return filterNavByPermissions(applyNavOrder(routes, prefs), keys);
}

// Both indexes count the entries without the settings link, which is taken out before the move and
// put back last. If it stood second of three, index 1 would mean the third entry shown.
QStringList topOrderAfterMove(const Navigation& shown, qsizetype oldIndex, qsizetype newIndex)
{
    Navigation entries;
    std::optional<NavEntry> settings;
    for (const NavEntry& entry : shown) {
        if (isSettingsLink(entry))
            settings = entry;
        else
            entries.append(entry);
    }
    moveToDrop(entries, oldIndex, newIndex);
    if (settings)
        entries.append(*settings);
    QStringList keys;
    for (const NavEntry& entry : entries)
        keys.append(navKey(entry));
    return keys;
}

// Returns nothing when no group has the label. An old index out of range moves nothing, and the
// present order comes back.
std::optional<QStringList> groupOrderAfterMove(
    const Navigation& shown, const QString& groupLabel, qsizetype oldIndex, qsizetype newIndex)
{
    for (const NavEntry& entry : shown) {
        const auto* group = std::get_if<NavGroup>(&entry);
        if (!group || group->label != groupLabel)
            continue;
        QList<NavLink> children = group->children;
        moveToDrop(children, oldIndex, newIndex);
        QStringList paths;
        for (const NavLink& child : children)
            paths.append(child.path);
        return paths;
    }
    return std::nullopt;
}

// Home must match exactly, while other links match by prefix and so stay active on the pages below
// them: a link to /orders is active at /orders/12.
bool isActiveLink(const NavLink& link, const QString& activePath)
{
    if (link.path == navigation::kHomePath)
        return activePath == navigation::kHomePath;
    return activePath.startsWith(link.path);
}

bool isActiveGroup(const NavGroup& group, const QString& activePath)
{
    return std::any_of(group.children.begin(), group.children.end(),
        [&](const NavLink& l) { return isActiveLink(l, activePath); });
}

} // namespace ravelin::shell
