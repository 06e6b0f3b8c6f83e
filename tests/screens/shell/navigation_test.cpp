/*
 * Checks the sidebar's tree as built from the application's real routes, then each step that
 * shapes it: the saved order, the filter by permission keys, bar tab mode, and the orders produced
 * by moving an entry. Small wrappers supply the route table, and describe() and topLabels() turn a
 * tree into strings that can be compared and read in a failure. Expected labels are written out in
 * full, so adding, renaming or moving a link in an area shows up here.
 */
#include "models/accounts/app_permission.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "registry/application_areas.h"
#include "screens/shell/navigation_labels.h"
#include "screens/shell/navigation_tree.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::shell;
using ravelin::test::childLabels;

namespace {

QSet<QString> keys(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

QSet<QString> allKeys() { return keys(AppPermission::allKeys()); }

// The application's routes.
const navigation::RouteTable& routes()
{
    // Built on the first call and kept for the whole run. The static pointer owns the registry, so
    // the returned reference stays valid across tests.
    static const std::shared_ptr<const AreaRegistry> areas = applicationAreas();
    return areas->routes();
}

// These wrappers fill in the application's routes. The shell:: prefix selects the function under
// test, which has the same name.
Navigation navTree() { return shell::navTree(routes()); }
Navigation barTabNav() { return shell::barTabNav(routes()); }
Navigation applyNavOrder(const NavOrderPrefs& prefs) { return shell::applyNavOrder(routes(), prefs); }
Navigation navigationInEffect(bool barTabMode, const NavOrderPrefs& prefs, const QSet<QString>& keys)
{
    return shell::navigationInEffect(routes(), barTabMode, prefs, keys);
}

// "Dashboard", "Suppliers: Suppliers, Restock List" and so on.
QStringList describe(const Navigation& navigation)
{
    QStringList lines;
    for (const NavEntry& entry : navigation) {
        if (const auto* link = std::get_if<NavLink>(&entry)) {
            lines.append(link->label);
            continue;
        }
        const NavGroup& group = std::get<NavGroup>(entry);
        QStringList children;
        for (const NavLink& child : group.children)
            children.append(child.label);
        // A group always gets its colon, even without children, so it cannot be mistaken for a
        // plain link.
        lines.append(group.label + ": " + children.join(", "));
    }
    return lines;
}

// Names the top entries only, for tests in which the contents of groups do not matter.
QStringList topLabels(const Navigation& navigation)
{
    QStringList labels;
    for (const NavEntry& entry : navigation) {
        if (const auto* link = std::get_if<NavLink>(&entry))
            labels.append(link->label);
        else
            labels.append(std::get<NavGroup>(entry).label);
    }
    return labels;
}

} // namespace

TEST(NavigationTree, HoldsSevenEntriesAndFortyEightLinksEachNeedingAKnownKey)
{
    const Navigation tree = navTree();
    EXPECT_EQ(topLabels(tree), QStringList({"Dashboard", "Operations", "Suppliers", "Stock", "Finance", "Staff", "Admin"}));
    int links = 0;
    for (const NavEntry& entry : tree) {
        // A plain link at the top level counts as a list of one, so Dashboard is part of the
        // total.
        const QList<NavLink> children =
            std::holds_alternative<NavLink>(entry) ? QList<NavLink>{std::get<NavLink>(entry)} : std::get<NavGroup>(entry).children;
        for (const NavLink& link : children) {
            ++links;
            // Fatal on purpose: the next line reads the key, which must not be done on an empty
            // optional.
            ASSERT_TRUE(link.permission) << link.path.toStdString();
            EXPECT_TRUE(AppPermission::allKeys().contains(*link.permission)) << link.permission->toStdString();
        }
    }
    EXPECT_EQ(links, 48);
    EXPECT_EQ(navigationInEffect(false, {}, allKeys()), tree) << "no saved order and every key: the table itself";
}

TEST(NavigationTree, FilterByRole)
{
    const struct {
        const char* name;
        QStringList keys;
        QStringList shown;
    } rows[] = {
        {"dashboard only", {"dashboard"}, {"Dashboard"}},
        {"suppliers without its own-key links", {"suppliers"},
            {"Suppliers: Suppliers, Restock List, Purchase Orders"}},
        {"three finance keys", {"financeInventory", "financeOverstock", "financeMissingCost"},
            {"Finance: Inventory, Overstock, Missing Costs"}},
        {"no keys at all", {}, {}},
        {"settings and user management", {"settings", "userManagement"}, {"Admin: Settings, Users & Roles, Open Work"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(describe(navigationInEffect(false, {}, keys(row.keys))), row.shown);
    }
}

TEST(NavigationTree, BarTabModeShowsItsTwoLinksWhateverTheRoleAndOrder)
{
    NavOrderPrefs saved;
    saved.topOrder = {"Finance", "/"};
    // Tried with no keys and with all of them, and with a saved order that names neither link,
    // since none of this may affect the mode.
    for (const QSet<QString>& held : {QSet<QString>{}, allKeys()})
        EXPECT_EQ(describe(navigationInEffect(true, saved, held)), QStringList({"Bar Tabs", "Settings"}));
}

TEST(NavigationTree, SavedOrder)
{
    NavOrderPrefs saved;
    // Saved orders name a group by its label and a plain link by its path, so "/" stands for
    // Dashboard. Entries not named follow in tree order.
    saved.topOrder = {"Finance", "/"};
    EXPECT_EQ(topLabels(applyNavOrder(saved)),
        QStringList({"Finance", "Dashboard", "Operations", "Suppliers", "Stock", "Staff", "Admin"}));

    // A removed entry is skipped, a new one keeps its tree place after the saved ones.
    saved.topOrder = {"Admin", "Reports", "/suppliers", "Stock"};
    saved.groupOrders.insert("Staff", {"/staff/holiday"});
    saved.groupOrders.insert("Stock", {});
    // Of these, "/gone" is skipped; Users & Roles and Settings come first, then Transaction Fees
    // and Open Work, which were not named, in tree order.
    saved.groupOrders.insert("Admin", {"/admin/users", "/gone", "/settings"});
    const Navigation ordered = applyNavOrder(saved);
    EXPECT_EQ(topLabels(ordered), QStringList({"Admin", "Stock", "Dashboard", "Operations", "Suppliers", "Finance", "Staff"}));
    EXPECT_EQ(childLabels(ordered, "Staff"), QStringList({"Holiday", "Hours", "Roster"}));
    EXPECT_EQ(childLabels(ordered, "Stock"), childLabels(navTree(), "Stock")) << "an empty list keeps tree order";
    EXPECT_EQ(childLabels(ordered, "Admin"), QStringList({"Users & Roles", "Settings", "Transaction Fees", "Open Work"}));

    // Ordering comes before filtering: a hidden entry keeps its saved place.
    EXPECT_EQ(topLabels(navigationInEffect(false, saved, keys({"dashboard", "staffHours", "inventory"}))),
        QStringList({"Stock", "Dashboard", "Staff"}));
}

TEST(NavigationTree, MovesSaveTheShownOrder)
{
    const Navigation shown = filterNavByPermissions(navTree(), keys({"dashboard", "orders", "suppliers", "staffHours"}));
    ASSERT_EQ(topLabels(shown), QStringList({"Dashboard", "Operations", "Suppliers", "Staff"}));
    // The target is a gap counted before the entry is taken out. With four entries, gap 4 lies
    // behind the last, so Suppliers moves from index 2 to the end.
    EXPECT_EQ(topOrderAfterMove(shown, 2, 4), QStringList({"/", "Operations", "Staff", "Suppliers"}))
        << "the third of four to the end";
    EXPECT_EQ(topOrderAfterMove(shown, 3, 0), QStringList({"Staff", "/", "Operations", "Suppliers"}));
    EXPECT_EQ(topOrderAfterMove(barTabNav(), 0, 0), QStringList({"/bar-tabs", "/settings"}))
        << "Settings stays last";

    const Navigation all = navTree();
    // Staff stands as hours, roster, holiday in the tree; moving index 0 to gap 3 puts hours last.
    // Links are returned as paths, ready to be saved.
    EXPECT_EQ(groupOrderAfterMove(all, "Staff", 0, 3), QStringList({"/staff/roster", "/staff/holiday", "/staff/hours"}));
    EXPECT_EQ(groupOrderAfterMove(shown, "Finance", 0, 1), std::nullopt) << "a group not shown";
}

TEST(NavigationTree, ActiveLinksAndGroups)
{
    const NavLink dashboard{"/", "Dashboard", "", "", std::nullopt};
    const NavLink suppliers{"/suppliers", "Suppliers", "", "", std::nullopt};
    // The root link is active on an exact match only, since every path begins with "/". Other
    // links are also active on the pages below them, as "/suppliers" is on "/suppliers/orders".
    EXPECT_TRUE(isActiveLink(dashboard, "/"));
    EXPECT_FALSE(isActiveLink(dashboard, "/orders"));
    EXPECT_TRUE(isActiveLink(suppliers, "/suppliers/orders"));
    EXPECT_FALSE(isActiveLink(suppliers, "/orders"));
    const Navigation tree = navTree();
    // Finance is the fifth top entry in tree order. Should a plain link ever take that place,
    // std::get throws and the test fails.
    const NavGroup& finance = std::get<NavGroup>(tree[4]);
    EXPECT_TRUE(isActiveGroup(finance, "/finance/bank"));
    // Sharing the "/finance" prefix is not enough to make the group active.
    EXPECT_FALSE(isActiveGroup(finance, "/finance/settings"));
}
