#pragma once

#include <QFlags>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ravelin::state {
template <typename T>
class Provider;
}

namespace ravelin::navigation {

struct PageContext;

enum class RouteKind {
    // Covers the shell (sign-in, the sale's tip, payment and receipt).
    FullWindow,
    // A tab of the shell, matched by the router.
    Shell,
    // A tab of the shell the router does not match: a navigation to it still opens
    // its tab, and the tab's title, icon and screen come from its declaration.
    ShellTabOnly,
};

// Where a route's count badge shows.
enum class BadgePlace { Navigation = 0x1, TabStrip = 0x2 };
Q_DECLARE_FLAGS(BadgePlaces, BadgePlace)
Q_DECLARE_OPERATORS_FOR_FLAGS(BadgePlaces)

// A live count drawn on the route's icon.
struct CountBadge {
    const state::Provider<int>* count = nullptr;
    BadgePlaces places = BadgePlace::Navigation;
    // Drawn orange: the count asks for action.
    bool asksForAction = false;
};

// A heading of the side navigation. Its label is also its key (saved orders name it);
// its position orders it among the other headings and the top-level links.
struct SidebarGroup {
    QString label;
    QString icon;
    int position = 0;
};

// A route's link in the side navigation: under the group of that label (a top-level
// link without one), ordered by position within it, ties in registration order.
struct SidebarEntry {
    QString group;
    QString label;
    QString icon;
    QString activeIcon;
    int position = 0;
    // Its place in the bar-tab mode navigation, which shows the route's tab title and
    // icon and needs no key; none: not shown there.
    std::optional<int> barTabModePosition = std::nullopt;
};

// One screen of the application, declared once by the area that owns it. Everything
// that walks screens (the router, the shell's tabs, the side navigation, its badges
// and the access gate) reads these.
struct RouteSpec {
    using Builder = std::function<QWidget*(const PageContext&)>;

    QString pattern; // segments starting with ":" are parameters
    QString name;
    RouteKind kind = RouteKind::Shell;
    // A tab's title and Material icon.
    QString title;
    QString icon;
    std::optional<SidebarEntry> sidebar;
    // The key a role needs for the route and for the routes it prefixes.
    std::optional<QString> permission;
    // Builds the page; none: a plain page with the title shows.
    Builder builder;
    std::optional<CountBadge> badge;
    // A tab's parameters are percent-decoded once more (the bar tabs' ids).
    bool decodeParamsTwice = false;
    // A saved tab of this route reopens as a tab of that route (an earlier route of a
    // screen); empty: it reopens as itself.
    QString reopensAs;
};

} // namespace ravelin::navigation
