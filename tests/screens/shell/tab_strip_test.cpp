/*
 * Checks the tab strip by sending mouse, wheel and context menu events to widgets in a shell
 * window. Tabs are opened through the notifier, show() builds the window, and gestures on the
 * chips go back to the notifier, whose state is compared with the chips drawn. The chips follow
 * state changes through the event loop, so many checks wait or process events first. Chips are
 * fetched again after a change, since their order and number may differ.
 */
#include "design/widgets/material_icon.h"
#include "providers/pricing/price_label_providers.h"
#include "screens/shell/all_tabs_sheet.h"
#include "screens/shell/nav_badges.h"
#include "screens/shell/nav_tile.h"
#include "screens/shell/shell_fixture.h"
#include "screens/shell/shell_screen.h"
#include "screens/shell/tab_chip.h"
#include "screens/shell/tab_menu.h"
#include "screens/shell/tab_strip.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::shell;
using ravelin::test::processFor;
using ravelin::test::processUntil;
using ravelin::test::tap;

namespace {

// Joins value and text as "pin:Unpin tab", so one comparison covers the action, the wording and
// the order.
QStringList texts(const QList<TabMenuEntry>& entries)
{
    QStringList result;
    for (const TabMenuEntry& e : entries)
        result.append(e.value + ":" + e.text);
    return result;
}

// The strip pointer is null until show() is called, and the helpers below use it without a check.
// Permissions and tabs can be set before or after showing.
struct Strip : test::ShellFixture {
    TabStrip* strip = nullptr;

    void show(int width = 1280)
    {
        strip = showShell(width, 700)->tabStrip();
    }
    QStringList chipPaths() const
    {
        QStringList result;
        for (const TabChip* chip : strip->chips())
            result.append(chip->tab().path);
        return result;
    }
    // Drags the chip at from and drops it on the left or right edge of the chip at
    // onto, or past the last chip when onto is the chip count.
    void drag(qsizetype from, qsizetype onto, bool rightEdge = false)
    {
        TabChip* chip = strip->chips()[from];
        QPoint global;
        if (onto >= strip->chips().size()) {
            const TabChip* last = strip->chips().last();
            // Five pixels beyond the right edge of the last chip, so that the point lies on no
            // chip.
            global = last->mapToGlobal(QPoint(last->width() + 5, 5));
        } else {
            const TabChip* target = strip->chips()[onto];
            // Two pixels inside the chosen edge; the side decides whether the drop lands before or
            // after the target chip.
            global = target->mapToGlobal(QPoint(rightEdge ? target->width() - 2 : 2, 5));
        }
        // The move covers 20 pixels, more than Qt's usual start distance of 10, so that the press
        // counts as a drag and not as a tap. The release goes to the dragged chip, as a held mouse
        // button would send it, so the drop point is converted to that chip's own coordinates.
        test::press(chip, QPoint(5, 5));
        test::moveTo(chip, QPoint(25, 5));
        test::release(chip, chip->mapFromGlobal(global));
        processFor(10);
    }
    void open(const QStringList& list)
    {
        for (const QString& path : list)
            tabs().openOrFocus(path);
        processFor(10);
    }
};

} // namespace

TEST(TabMenu, EntriesFollowThePinAndTheSplit)
{
    const AppTab plain{"a", "/orders", "Orders", "web", false};
    const AppTab pinned{"b", "/customers", "Customers", "web", true};
    // Tab a is active throughout. First there is no split, then b becomes the split tab: b loses
    // its split entry and can end the split, while a can take over the split pane. Both offer the
    // swap. The pinned tab never has a close entry.
    TabManagerState state{{pinned, plain}, "a", std::nullopt, 0.5};
    EXPECT_EQ(texts(tabMenuEntries(plain, state)),
        QStringList({"pin:Pin tab (auto-open on start)", "split:Open in split pane", "close:Close tab"}));
    EXPECT_EQ(texts(tabMenuEntries(pinned, state)), QStringList({"pin:Unpin tab", "split:Open in split pane"}));
    state.splitTabId = "b";
    EXPECT_EQ(texts(tabMenuEntries(pinned, state)),
        QStringList({"pin:Unpin tab", "swap:Swap sides", "unsplit:Close split pane"}));
    EXPECT_EQ(texts(tabMenuEntries(plain, state)),
        QStringList({"pin:Pin tab (auto-open on start)", "split:Show in split pane", "swap:Swap sides", "close:Close tab"}));
}

TEST_F(Strip, TheChipMenuOffersItsEntriesAndRunsThem)
{
    open({"/orders", "/customers"});
    show();
    TabChip* orders = strip->chips()[1];
    // The event carries both the position in the chip and the one on the screen.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), orders->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(orders, &rightClick);
    // The menu is open when sendEvent returns, so it does not block the test, and its actions can
    // be triggered directly.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (const QAction* a : menu->actions())
        shown.append(a->text());
    EXPECT_EQ(shown, QStringList({"Pin tab (auto-open on start)", "Open in split pane", "Close tab"}));
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_EVENTUALLY_TRUE(tabState().tabs.first().isPinned);
    EXPECT_EQ(tabState().tabs.first().path, "/orders");
    // Pinning moved "/orders" from the second to the first place, so the chip is looked up again.
    TabChip* pinned = strip->chips().first();
    EXPECT_NE(pinned->pinIcon(), nullptr);
    EXPECT_EQ(pinned->closeButton(), nullptr);

    // A long press opens the menu where it is released.
    test::press(pinned, QPoint(5, 5));
    // Waits beyond the long press limit while the button is held. The release one pixel further on
    // still counts as the same press, not as a drag.
    processFor(TabChip::kLongPressMs + 100);
    test::release(pinned, QPoint(6, 5));
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), "Unpin tab");
    menu->close();
    processFor(10);
    // "/customers", opened last, is still the active tab.
    EXPECT_NE(activePath(), "/orders") << "a long press does not activate";
}

TEST_F(Strip, DroppingAChipMovesItsTabToThePlaceItTakes)
{
    open({"/a", "/b", "/c"});
    show();
    ASSERT_EQ(chipPaths(), QStringList({"/", "/a", "/b", "/c"}));
    // The right edge of chip 1 is the gap before index 2. Taking chip 0 out first shifts that gap
    // down by one, so the tab ends at index 1.
    drag(0, 1, true);
    EXPECT_EQ(chipPaths(), QStringList({"/a", "/", "/b", "/c"})) << "one place to the right";
    drag(3, 0);
    EXPECT_EQ(chipPaths(), QStringList({"/c", "/a", "/", "/b"})) << "the last to the front";
    // Onto equals the chip count, which drops past the last chip: the tab ends at index 3, not 4.
    drag(0, 4);
    EXPECT_EQ(chipPaths(), QStringList({"/a", "/", "/b", "/c"})) << "after the last chip";

    tabs().togglePin(tabState().tabs[2].id);
    ASSERT_EVENTUALLY_EQ(chipPaths(), QStringList({"/b", "/a", "/", "/c"}));
    // The drop aims at index 0, but "/b" is pinned there, so "/c" ends at index 1.
    drag(3, 0);
    EXPECT_EQ(chipPaths(), QStringList({"/b", "/c", "/a", "/"})) << "stops behind the pinned chips";

    // A chip that is only tapped activates its tab.
    tap(strip->chips()[2]);
    EXPECT_EQ(activePath(), "/a");
}

TEST_F(Strip, HiddenTabsAreNeitherDrawnNorCountedForDrops)
{
    open({"/a", "/finance/bank", "/b"});
    // With only this permission, "/finance/bank" has no chip but stays in the tab list.
    grant(QSet<QString>{"dashboard"});
    show();
    ASSERT_EQ(chipPaths(), QStringList({"/", "/a", "/b"}));
    // Chip 2 is "/b", which is tab 3 because the hidden tab lies between. Using chip indexes as
    // tab indexes would move "/finance/bank" instead.
    drag(2, 1);
    EXPECT_EQ(paths(), QStringList({"/", "/b", "/a", "/finance/bank"})) << "the dragged tab takes /a's place";
}

TEST_F(Strip, ACompactStripHasNoDraggingAndListsAllTabs)
{
    open({"/orders", "/finance/bank"});
    grant(QSet<QString>{"dashboard", "orders", "customers"});
    show(599);
    ASSERT_TRUE(strip->isCompact());
    EXPECT_EQ(strip->height(), 42);
    EXPECT_FALSE(strip->allTabsButton()->isVisible()) << "two visible chips: the hidden tab does not count";
    // On a wide strip this drag would put the dashboard last; here the order must not change.
    drag(0, 2);
    EXPECT_EQ(chipPaths(), QStringList({"/", "/orders"}));

    // Four tabs are open now. Restricting the permissions again hides "/finance/bank" and leaves
    // three chips, which still show the button, while two did not.
    grant(std::nullopt);
    tabs().openOrFocus("/customers");
    ASSERT_EVENTUALLY_TRUE(strip->allTabsButton()->isVisible());
    EXPECT_EQ(strip->allTabsButton()->toolTip(), "All tabs");
    grant(QSet<QString>{"dashboard", "orders", "customers"});
    processFor(10);
    EXPECT_TRUE(strip->allTabsButton()->isVisible()) << "still three visible";

    tap(strip->allTabsButton());
    AllTabsSheet* sheet = nullptr;
    // The sheet appears only once events are processed, so the lambda stores the pointer on each
    // try and the wait ends when it is not null.
    ASSERT_TRUE(processUntil([&] { return (sheet = qobject_cast<AllTabsSheet*>(QApplication::activeModalWidget())); }));
    // Rows hidden or detached by an update may still be found as children, so only those visible
    // within the sheet are counted.
    const auto rowTitles = [&] {
        QStringList titles;
        for (const NavTile* row : sheet->findChildren<NavTile*>()) {
            if (row->parentWidget() && row->isVisibleTo(sheet))
                titles.append(row->label()->text());
        }
        return titles;
    };
    EXPECT_EQ(rowTitles(), QStringList({"Dashboard", "Orders", "Customers"}));
    NavTile* a = nullptr;
    for (NavTile* row : sheet->findChildren<NavTile*>()) {
        if (row->label()->text() == "Orders")
            a = row;
    }
    ASSERT_NE(a, nullptr);
    tap(a->findChild<QToolButton*>("closeTab"));
    // Closing a tab from the sheet updates the rows in place, and the sheet remains the active
    // modal widget. Tapping a row instead activates its tab and closes the sheet.
    EXPECT_EVENTUALLY_EQ(rowTitles(), QStringList({"Dashboard", "Customers"})) << "closed, and the sheet stays open";
    EXPECT_EQ(QApplication::activeModalWidget(), sheet);
    for (NavTile* row : sheet->findChildren<NavTile*>()) {
        if (row->label()->text() == "Dashboard" && row->isVisibleTo(sheet))
            tap(row);
    }
    EXPECT_EVENTUALLY_EQ(activePath(), "/");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Strip, ThePlusButtonFocusesTheDashboard)
{
    open({"/orders"});
    show();
    EXPECT_EQ(strip->newTabButton()->toolTip(), "Open Dashboard");
    // "/orders" is active before the tap, and the dashboard already open is focused rather than
    // opened twice.
    tap(strip->newTabButton());
    EXPECT_EQ(activePath(), "/");
    EXPECT_EQ(paths().count("/"), 1);
}

TEST_F(Strip, TheWheelScrollsTheChipsSidewaysWithinTheirRange)
{
    for (int i = 0; i < 20; ++i)
        tabs().openOrFocus(QString("/page-%1").arg(i));
    show(700);
    QScrollBar* bar = strip->scrollArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The last opened tab is active and scrolled into view, so the bar is set back to get a known
    // start.
    bar->setValue(0);
    const auto wheel = [&](QPoint angle) {
        QWidget* viewport = strip->scrollArea()->viewport();
        // The pixel delta is left empty, so the strip has only the angle to go by. A negative
        // angle scrolls to the right by the same number: 0 to 120, then 60 more to 180.
        QWheelEvent event(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(), angle, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(QPoint(0, -120));
    EXPECT_EQ(bar->value(), 120);
    wheel(QPoint(-60, 0));
    EXPECT_EQ(bar->value(), 180) << "the horizontal amount when there is no vertical one";
    // Far more than the range in either direction, so the value must stop at 0 and at the maximum.
    wheel(QPoint(0, 100000));
    EXPECT_EQ(bar->value(), 0);
    wheel(QPoint(0, -100000));
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Chips that do not fit: the active one is scrolled into view whichever it is, and
// "All tabs" is offered, on a 1280 and a 1920 pixel window alike.
TEST_F(Strip, TheActiveChipIsAlwaysInViewAndAllTabsShowsOnceTheChipsOverflow)
{
    const struct {
        int width;
        int opened;
    } windows[] = {{1280, 20}, {1920, 30}};
    for (const auto& [width, opened] : windows) {
        SCOPED_TRACE(width);
        show(width);
        // The whole chip has to lie within the viewport; a partly cut one does not count. A chip
        // not drawn yet gives false, so the waits below keep trying.
        const auto inView = [&](const QString& path) {
            QWidget* viewport = strip->scrollArea()->viewport();
            for (TabChip* chip : strip->chips())
                if (chip->tab().path == path)
                    return viewport->rect().contains(QRect(chip->mapTo(viewport, QPoint(0, 0)), chip->size()));
            return false;
        };
        EXPECT_FALSE(strip->allTabsButton()->isVisible()) << "one chip fits";
        // Each new tab becomes active, so every step has to scroll to a chip at the right end.
        for (int i = 0; i < opened; ++i) {
            tabs().openOrFocus(QString("/page-%1").arg(i));
            processFor(5);
            EXPECT_TRUE(processUntil([&] { return inView(QString("/page-%1").arg(i)); })) << i;
        }
        EXPECT_TRUE(processUntil([&] { return strip->allTabsButton()->isVisible(); }));
        // Goes from the far right to the far left. "/page-12" then lies in the middle, and it is
        // already open in both runs, so this focuses it and adds no tab.
        tabs().activateTab(tabState().tabs.first().id);
        EXPECT_TRUE(processUntil([&] { return inView("/"); }));
        tabs().openOrFocus("/page-12");
        EXPECT_TRUE(processUntil([&] { return inView("/page-12"); }));
        // Fewer tabs than fill the strip: no button.
        for (int i = 0; i < opened; ++i)
            closeTab(tabState().tabs.last().id);
        // Closing as many tabs as were opened leaves only the dashboard. The next window relies on
        // that, as it starts by expecting one chip that fits.
        EXPECT_TRUE(processUntil([&] { return !strip->allTabsButton()->isVisible(); }));
        // Removes the shell before the next width is shown; the strip pointer may not be used
        // again until show() sets it.
        window.reset();
    }
}

TEST_F(Strip, CountBadgesOnChips)
{
    // The override is picked up by the restart, which therefore comes before the tabs are opened.
    // It sets the count to 3, so the badge text does not depend on stored data.
    extra = {state::overrideWithValue(pendingPriceLabelCountProvider, 3)};
    restart();
    open({"/price-labels", "/orders", "/suppliers/due-diligence"});
    show();
    const auto chipFor = [&](const QString& path) {
        for (TabChip* c : strip->chips()) {
            if (c->tab().path == path)
                return c;
        }
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its result.
        return static_cast<TabChip*>(nullptr);
    };
    EXPECT_EQ(chipFor("/price-labels")->icon()->badgeText(), "3");
    EXPECT_EQ(chipFor("/price-labels")->icon()->badgeColor(), kOrangeBadge);
    EXPECT_EQ(chipFor("/orders")->icon()->badgeText(), "");
    EXPECT_EQ(chipFor("/suppliers/due-diligence")->icon()->badgeText(), "") << "not counted on the strip";
}
