/*
 * Checks the tab list rules against a notifier that runs on boxes, preferences and hooks from the
 * shared shell fixture. A test either writes stored keys and restarts, or opens tabs from the
 * default dashboard, then calls the notifier and compares the order of paths, the active path and
 * the split state. Tab ids are looked up by path just before use, because opened tabs get ids the
 * tests do not choose. Steps within a test build on each other, so moving or removing one changes
 * the lists expected further down.
 */
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/shell_fixture.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::processUntil;

namespace {

// Builds the stored JSON form of a tab list from id and path pairs. The title is the path without
// its first slash, so "/finance/vat" is titled "finance/vat", which no lookup would produce; a
// test can thus tell a kept title from a newly derived one. The pinned argument holds ids, not
// paths.
QString tabsText(const QList<std::pair<const char*, const char*>>& tabs, const QStringList& pinned = {})
{
    QList<AppTab> list;
    for (const auto& [id, path] : tabs)
        list.append(AppTab{id, path, QString::fromUtf8(path).mid(1), AppTab::kPageIcon, pinned.contains(id)});
    return AppTab::listToJson(list);
}

// Adds ways to seed storage and to find tabs by path; the notifier, boxes, container and hooks
// come from the base fixture.
struct TabManager : test::ShellFixture {
    // Stores the tab boxes' keys and starts the device anew on them.
    void startWith(const QString& open, const QString& active = {}, const QString& pinned = {})
    {
        auto box = boxes.box(TabManagerNotifier::kBox);
        box.clear();
        // Null and empty differ here: a null string leaves the key absent, while an empty one
        // would be stored as a value. The box was cleared above, so nothing is left from an
        // earlier row.
        if (!open.isNull())
            box.put(TabManagerNotifier::kOpenTabsKey, open);
        if (!active.isNull())
            box.put(TabManagerNotifier::kActiveTabKey, active);
        if (!pinned.isNull())
            box.put(TabManagerNotifier::kPinnedTabsKey, pinned);
        // The keys have to be written before this, since the rows check what a start makes of
        // them.
        restart();
    }
    // Returns the first match, so with two tabs on one path, as after a split copy, it finds the
    // one further left. An unknown path gives a null string.
    QString idOf(const QString& path)
    {
        for (const AppTab& tab : tabState().tabs) {
            if (tab.path == path)
                return tab.id;
        }
        return {};
    }
    void open(const QStringList& list)
    {
        for (const QString& path : list)
            tabs().openOrFocus(path);
    }
};

} // namespace

TEST_F(TabManager, StartRule)
{
    // Both tabs are pinned, but only "/settings" is a bar-tab route. That lets the last row show
    // that the pinned fallback is not filtered: "/markup" stays in the list.
    const QString pinned = tabsText({{"p1", "/settings"}, {"p2", "/markup"}}, {"p1", "p2"});
    // In the duplicates row, b becomes "/pos", so c repeats a and d repeats b, and both are
    // dropped. The stored active id d then names no tab, and the first tab becomes active. The
    // bar-tab rows lose tab a in the same way.
    const struct {
        const char* name;
        QString open;
        QString active;
        bool barTabMode;
        QStringList paths;
        const char* activePath;
    } rows[] = {
        {"nothing stored", {}, {}, false, {"/"}, "/"},
        {"stored tabs, active kept", tabsText({{"a", "/orders"}, {"b", "/customers"}}), "b", false,
            {"/orders", "/customers"}, "/customers"},
        {"an active id naming no tab", tabsText({{"a", "/orders"}, {"b", "/customers"}}), "zz", false,
            {"/orders", "/customers"}, "/orders"},
        {"duplicates dropped and /pos-new rewritten",
            tabsText({{"a", "/orders"}, {"b", "/pos-new"}, {"c", "/orders"}, {"d", "/pos"}}), "d", false,
            {"/orders", "/pos"}, "/orders"},
        {"unreadable open tabs fall back to the pinned ones", QStringLiteral("[1,2]"), {}, false,
            {"/settings", "/markup"}, "/settings"},
        {"bar-tab mode keeps only its routes", tabsText({{"a", "/orders"}, {"b", "/settings"}}), "a", true,
            {"/settings"}, "/settings"},
        {"bar-tab mode without any of its routes uses the pinned tabs unfiltered",
            tabsText({{"a", "/orders"}}), "a", true, {"/settings", "/markup"}, "/settings"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        prefs->setBool("bar_tab_mode", row.barTabMode);
        // Only the first row starts without pinned tabs; with them it would show the pinned
        // fallback instead of the lone dashboard.
        startWith(row.open, row.active, row.name == QLatin1String("nothing stored") ? QString() : pinned);
        EXPECT_EQ(paths(), row.paths);
        EXPECT_EQ(activePath(), row.activePath);
        EXPECT_FALSE(tabState().splitTabId);
        EXPECT_EQ(tabState().splitRatio, 0.5);
    }
}

TEST_F(TabManager, ARewrittenTillTabIsTitledPosAndStoredTabsTakeTheRegistryIcon)
{
    // The icon is taken afresh for both tabs, but the title only for the rewritten one. The id
    // survives the rewriting, so a stored active id would still match it.
    startWith(tabsText({{"a", "/pos-new"}, {"b", "/finance/vat"}}));
    ASSERT_EQ(tabState().tabs.size(), 2);
    EXPECT_EQ(tabState().tabs[0].id, "a");
    EXPECT_EQ(tabState().tabs[0].title, "POS");
    EXPECT_EQ(tabState().tabs[0].icon, "point_of_sale_outlined");
    EXPECT_EQ(tabState().tabs[1].title, "finance/vat") << "stored titles are kept";
    EXPECT_EQ(tabState().tabs[1].icon, "calculate_outlined");
}

TEST_F(TabManager, TabsSurviveARestartWithTheirOrderActiveTabAndPins)
{
    open({"/orders", "/customers", "/finance/vat", "/stock-take/setup"});
    tabs().togglePin(idOf("/finance/vat"));
    // After pinning, the order is "/finance/vat", "/", "/orders", "/customers",
    // "/stock-take/setup". Index 4 moves to 1, the first place behind the single pinned tab.
    tabs().reorderTab(4, 1);
    tabs().activateTab(idOf("/customers"));
    // The split is set only so that the restart can be seen to drop it.
    tabs().openSplit(idOf("/orders"));
    const QStringList before = paths();
    EXPECT_EQ(before, QStringList({"/finance/vat", "/stock-take/setup", "/", "/orders", "/customers"}));

    restart();
    EXPECT_EQ(paths(), before);
    EXPECT_EQ(activePath(), "/customers");
    EXPECT_TRUE(tabState().tabs[0].isPinned);
    EXPECT_FALSE(tabState().splitTabId) << "the split view is not kept";

    // Without open tabs, the pinned ones come back.
    boxes.box(TabManagerNotifier::kBox).remove(TabManagerNotifier::kOpenTabsKey);
    // With the open list gone, only the pinned list is left to start from, so the three unpinned
    // tabs do not return.
    restart();
    EXPECT_EQ(paths(), QStringList({"/finance/vat"}));
}

TEST_F(TabManager, SavesOpenTabsAndTheActiveIdAndPushesThePinnedOnesAfterStoringThem)
{
    tabs().openOrFocus("/orders");
    EXPECT_EQ(stored(TabManagerNotifier::kActiveTabKey), idOf("/orders"));
    EXPECT_EQ(AppTab::listFromJson(stored(TabManagerNotifier::kOpenTabsKey)).size(), 2);
    EXPECT_TRUE(stored(TabManagerNotifier::kPinnedTabsKey).isEmpty());

    tabs().togglePin(idOf("/orders"));
    // The push reaches the hook only once events are processed, so the test waits for it. By then
    // the stored text must equal the pushed one.
    ASSERT_TRUE(processUntil([&] { return hook->pinnedTabs.size() == 1; }));
    EXPECT_EQ(hook->pinnedTabs.last(), stored(TabManagerNotifier::kPinnedTabsKey));
    EXPECT_EQ(AppTab::listFromJson(hook->pinnedTabs.last()).first().path, "/orders");

    // Removing the last pin is pushed too, as an empty list rather than as no call at all.
    tabs().togglePin(idOf("/orders"));
    ASSERT_TRUE(processUntil([&] { return hook->pinnedTabs.size() == 2; }));
    EXPECT_EQ(hook->pinnedTabs.last(), "[]");
}

TEST_F(TabManager, OpenOrFocus)
{
    tabs().openOrFocus("/orders");
    tabs().openOrFocus("/orders");
    EXPECT_EQ(paths(), QStringList({"/", "/orders"}));
    // The last argument asks for a new tab even if the path is already open, so two calls give two
    // tabs. The dashboard is the exception checked next: it is focused and stays single.
    tabs().openOrFocus("/stock-take/setup", std::nullopt, std::nullopt, true);
    tabs().openOrFocus("/stock-take/setup", std::nullopt, std::nullopt, true);
    EXPECT_EQ(paths().count("/stock-take/setup"), 2);
    tabs().openOrFocus("/", std::nullopt, std::nullopt, true);
    EXPECT_EQ(paths().count("/"), 1);
    EXPECT_EQ(activePath(), "/");

    tabs().openOrFocus("/finance/invoices/inv-9");
    EXPECT_EQ(tabState().activeTab()->title, "Invoice");
    // A path the lookup does not know still opens, with a general title and icon.
    tabs().openOrFocus("/nowhere/at-all");
    EXPECT_EQ(tabState().activeTab()->title, "Page");
    EXPECT_EQ(tabState().activeTab()->icon, "web_outlined");
    tabs().openOrFocus("/customers", QStringLiteral("Mrs Patel"), QStringLiteral("people"));
    EXPECT_EQ(tabState().activeTab()->title, "Mrs Patel");
    EXPECT_EQ(tabState().activeTab()->icon, "people");
}

TEST_F(TabManager, WithoutTheLookupTitlesComeFromTheRoute)
{
    // Without a lookup, the title is made from the last path segment, with hyphens turned into
    // spaces and each word capitalised. The empty part in "/a--b" keeps its space, hence the two
    // spaces in "A  B".
    container->read(tabLookupHookProvider)->lookup = nullptr;
    tabs().openOrFocus("/finance/sales-history");
    EXPECT_EQ(tabState().activeTab()->title, "Sales History");
    EXPECT_EQ(tabState().activeTab()->icon, "web_outlined");
    EXPECT_EQ(TabManagerNotifier::titleFromPath("/stock-take/spot-check"), "Spot Check");
    EXPECT_EQ(TabManagerNotifier::titleFromPath("/"), "Dashboard");
    EXPECT_EQ(TabManagerNotifier::titleFromPath("/a--b"), "A  B");
}

TEST_F(TabManager, Closing)
{
    closeTab(idOf("/"));
    EXPECT_EQ(paths(), QStringList({"/"})) << "the last tab stays";

    open({"/orders", "/customers", "/markup"});
    // The tabs are "/", "/orders", "/customers", "/markup". Closing the active third one activates
    // the second; later, closing the active first one has no left neighbour to use, so the next
    // tab takes over.
    tabs().activateTab(idOf("/customers"));
    closeTab(idOf("/customers"));
    EXPECT_EQ(activePath(), "/orders") << "the left neighbour";
    tabs().activateTab(idOf("/"));
    closeTab(idOf("/"));
    EXPECT_EQ(activePath(), "/orders") << "closing the first tab activates the next";
    tabs().activateTab(idOf("/markup"));
    closeTab(idOf("/orders"));
    EXPECT_EQ(activePath(), "/markup") << "closing another tab keeps the active one";

    tabs().togglePin(idOf("/markup"));
    // A second tab is needed here: with "/markup" alone, the rule that the last tab stays would
    // also keep it, and the pin would not be tested.
    open({"/voucher"});
    closeTab(idOf("/markup"));
    EXPECT_EQ(paths(), QStringList({"/markup", "/voucher"})) << "a pinned tab stays";
    closeTab("unknown");
    EXPECT_EQ(paths().size(), 2);
}

TEST_F(TabManager, ACloseGuardDecidesAndTheStateIsReadAgainAfterIt)
{
    open({"/orders", "/customers"});
    const QString orders = idOf("/orders");
    bool answer = false;
    // The guard captures the answer by reference, so the same registered guard first refuses and
    // later agrees. Once the tab has closed, its guard must be gone as well.
    tabs().setCanClose(orders, [&answer]() -> QCoro::Task<bool> { co_return answer; });
    closeTab(orders);
    EXPECT_TRUE(paths().contains("/orders"));

    answer = true;
    closeTab(orders);
    EXPECT_FALSE(paths().contains("/orders"));
    EXPECT_FALSE(tabs().hasCloseGuard(orders));
}

TEST_F(TabManager, PinningRegroupsAndReorderingStaysInTheGroup)
{
    open({"/a", "/b", "/c", "/d"});
    tabs().togglePin(idOf("/c"));
    EXPECT_EQ(paths(), QStringList({"/c", "/", "/a", "/b", "/d"})) << "the fourth of five moves to the front";

    tabs().togglePin(idOf("/a"));
    tabs().togglePin(idOf("/b"));
    EXPECT_EQ(paths(), QStringList({"/c", "/a", "/b", "/", "/d"}));
    // Unpinning does not restore the old place. The tab becomes the first unpinned one, at index 2
    // behind "/c" and "/b".
    tabs().togglePin(idOf("/a"));
    EXPECT_EQ(paths(), QStringList({"/c", "/b", "/a", "/", "/d"})) << "unpinned: right after the pinned group";

    // Two tabs are pinned, so the lowest index an unpinned tab can take is 2, and target 0 is
    // raised to it. In the next move, target 4 is lowered to 1 for the pinned tab.
    tabs().reorderTab(4, 0);
    EXPECT_EQ(paths(), QStringList({"/c", "/b", "/d", "/a", "/"})) << "an unpinned tab stops behind the pinned";
    tabs().reorderTab(0, 4);
    EXPECT_EQ(paths(), QStringList({"/b", "/c", "/d", "/a", "/"})) << "a pinned tab stops at the group's end";

    // The first tab takes the place of the second, pushing it to the right. Without a second id,
    // the tab goes to the end.
    tabs().reorderTabByIds(idOf("/"), idOf("/d"));
    EXPECT_EQ(paths(), QStringList({"/b", "/c", "/", "/d", "/a"}));
    tabs().reorderTabByIds(idOf("/d"), std::nullopt);
    EXPECT_EQ(paths(), QStringList({"/b", "/c", "/", "/a", "/d"}));
    tabs().reorderTabByIds(idOf("/d"), QStringLiteral("unknown"));
    EXPECT_EQ(paths().last(), "/d");
}

TEST_F(TabManager, SplitView)
{
    open({"/orders", "/customers"});
    const QString orders = idOf("/orders");
    tabs().openSplit(orders);
    EXPECT_EQ(tabState().splitTabId, orders);

    // "/customers" is the active tab and cannot fill both sides, so a copy is appended and
    // replaces "/orders" as the split tab. This makes four tabs, two of them on the same path.
    tabs().openSplit(idOf("/customers"));
    ASSERT_EQ(paths().size(), 4) << "the active tab is split through a copy";
    EXPECT_EQ(paths().last(), "/customers");
    EXPECT_EQ(tabState().splitTabId, tabState().tabs.last().id);
    EXPECT_EQ(activePath(), "/customers");
    EXPECT_NE(tabState().activeTabId, *tabState().splitTabId);

    // Swapping exchanges the two ids: the copy at the end becomes active and the original becomes
    // the split tab.
    tabs().swapSplit();
    EXPECT_EQ(tabState().activeTabId, tabState().tabs.last().id);

    // The ratio is limited to 0.2 to 0.8. The row that is kept unchanged comes last because the
    // end of the test expects 0.35 still to be set.
    const struct {
        double given;
        double kept;
    } ratios[] = {{0.95, 0.8}, {0.1, 0.2}, {0.35, 0.35}};
    for (const auto& r : ratios) {
        tabs().setSplitRatio(r.given);
        EXPECT_DOUBLE_EQ(tabState().splitRatio, r.kept);
    }

    closeTab(orders);
    EXPECT_TRUE(tabState().splitTabId) << "closing another tab keeps the split";
    closeTab(*tabState().splitTabId);
    EXPECT_FALSE(tabState().splitTabId) << "closing the split tab ends it";

    // Two tabs are left, the dashboard and the "/customers" copy. Splitting the active dashboard
    // puts the other tab in the split pane instead of making a second dashboard.
    tabs().activateTab(idOf("/"));
    tabs().openSplit(idOf("/"));
    EXPECT_EQ(paths().count("/"), 1) << "the dashboard is never copied";
    EXPECT_EQ(tabState().splitTabId, tabState().tabs.last().id);
    tabs().closeSplit();
    EXPECT_FALSE(tabState().splitTabId);
    EXPECT_DOUBLE_EQ(tabState().splitRatio, 0.35) << "the ratio waits for the next split";
}

TEST_F(TabManager, BarTabModeRefusesOtherRoutesAndKeepsOnlyItsTabs)
{
    open({"/orders", "/bar-tabs/t1", "/settings"});
    tabs().openSplit(idOf("/orders"));
    setBarTabMode(true);
    tabs().openOrFocus("/finance/vat");
    EXPECT_FALSE(paths().contains("/finance/vat"));
    tabs().openOrFocus("/bar-tabs/write-offs");
    EXPECT_TRUE(paths().contains("/bar-tabs/write-offs"));

    // "/" and "/orders" are dropped, and with "/orders" goes the split that pointed to it.
    // "/bar-tabs" was not open, so it is added at the end and activated.
    tabs().enforceBarTabMode();
    EXPECT_EQ(paths(), QStringList({"/bar-tabs/t1", "/settings", "/bar-tabs/write-offs", "/bar-tabs"}));
    EXPECT_EQ(activePath(), "/bar-tabs");
    EXPECT_FALSE(tabState().splitTabId);

    setBarTabMode(false);
    restart();
    // Opened before the others are closed, because the last remaining tab cannot be closed.
    open({"/orders"});
    for (const QString path : {"/bar-tabs/t1", "/settings", "/bar-tabs/write-offs", "/bar-tabs"})
        test::await(tabs().closeTab(idOf(path)));
    ASSERT_EQ(paths(), QStringList({"/orders"}));
    tabs().enforceBarTabMode();
    EXPECT_EQ(paths(), QStringList({"/orders", "/bar-tabs"})) << "without bar-tab routes the tabs stay";
}

TEST_F(TabManager, EnsureActiveAllowedMovesOffAForbiddenTab)
{
    open({"/orders", "/finance/bank"});
    // The predicate gets a path and says whether it may be shown. An active tab that passes is
    // left alone, even when an earlier tab would pass too.
    const auto notBank = [](const QString& path) { return path != "/finance/bank"; };
    tabs().ensureActiveAllowed(notBank);
    EXPECT_EQ(activePath(), "/") << "the first tab that passes";

    tabs().activateTab(idOf("/orders"));
    tabs().ensureActiveAllowed(notBank);
    EXPECT_EQ(activePath(), "/orders");

    // With "/" closed and every path refused, no open tab can be chosen. The dashboard is then
    // opened although the predicate refuses it as well.
    closeTab(idOf("/"));
    tabs().ensureActiveAllowed([](const QString&) { return false; });
    EXPECT_EQ(activePath(), "/") << "none passes: the dashboard opens";
}
