/*
 * Drives the screen for one open bar tab against a fake shop and checks its layout, its ways of
 * ending a tab and its link with the shell. Tests create and fill the tab through the tabs
 * notifier, open the screen on the tab's local id, then call the screen's actions and await them.
 * Results are read from the tab state, the till's cart, the fake shop's data, the shell's tabs and
 * the messages shown to staff. The screen follows provider changes on the event loop, so checks
 * after a change often wait for a condition first.
 */
#include "screens/pos/bar_tab_detail_screen.h"

#include "bar_tab_screens_fixture.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/pos/pos_settings.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/bar/custom_item_dialog.h"
#include "screens/bar/quick_add_bar.h"
#include "screens/pos/bar_tab_bottom_bar.h"
#include "screens/pos/bar_tab_endings.h"
#include "widgets/form_field.h"
#include "widgets/page_header.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using pos::BarTabBottomBar;
using pos::BarTabDetailScreen;

namespace {

class BarTabScreen : public BarTabScreensFixture {
protected:
    // The screen is a child of the fixture's window, which owns it. The default width of 900 is
    // above the 600 at which the title bar shows its full set of buttons, and an empty shellTabId
    // opens the screen without a shell tab to rename or close.
    BarTabDetailScreen* open(const QString& localId, int width = 900, const QString& shellTabId = {})
    {
        auto* screen = new BarTabDetailScreen(*container, router, localId, shellTabId, &window);
        screen->resize(width, 700);
        screen->show();
        return screen;
    }
};

TEST_F(BarTabScreen, TitleBarMenuAndBottomBarFollowTheWidthAndTheTab)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    // 599 is one pixel below the switch, so all actions sit in the menu behind "More". At 600 the
    // rename, print, add and delete actions move to the bar and leave the menu.
    BarTabDetailScreen* screen = open(opened.localId, 599);
    EXPECT_EQ(screen->header()->title(), "Table 4");
    EXPECT_EQ(tooltips(screen->barButtons()), QStringList{"More"});
    EXPECT_EQ(menuEntries(screen->menu()), (QStringList{"Rename tab", "Print tab", "Add Shop Item", "-", "Save as PDF", "Share / Email",
                                       "-", "Transfer to POS", "Close \u2014 paid on Shopify POS (\u00A30)", "Delete tab",
                                       "Write off tab\u2026"}));
    screen->resize(600, 700);
    EXPECT_EQ(tooltips(screen->barButtons()), (QStringList{"Rename tab", "Print tab", "Add Shop Item", "More", "Delete tab"}));
    EXPECT_EQ(menuEntries(screen->menu()), (QStringList{"Save as PDF", "Share / Email", "-", "Transfer to POS",
                                       "Close \u2014 paid on Shopify POS (\u00A30)", "Write off tab\u2026"}));

    BarTabBottomBar* bottom = screen->bottomBar();
    // Each limit is tested on both sides: 560 and up is one row, 420 to 559 puts the total over
    // the buttons, and 419 or less is stacked.
    EXPECT_EQ(BarTabBottomBar::arrangementFor(560), BarTabBottomBar::Arrangement::Row);
    EXPECT_EQ(BarTabBottomBar::arrangementFor(559), BarTabBottomBar::Arrangement::TotalOverButtons);
    EXPECT_EQ(BarTabBottomBar::arrangementFor(420), BarTabBottomBar::Arrangement::TotalOverButtons);
    EXPECT_EQ(BarTabBottomBar::arrangementFor(419), BarTabBottomBar::Arrangement::Stacked);
    screen->resize(419, 700);
    // The bar changes its arrangement after the resize call has returned, so the test waits for
    // it.
    ASSERT_TRUE(processUntil([&] { return bottom->arrangement() == BarTabBottomBar::Arrangement::Stacked; }));

    // Without lines: 0 items, only Save Tab offered, and the menu's guards speak.
    EXPECT_EQ(bottom->count()->text(), "0 items");
    EXPECT_TRUE(screen->emptyText()->isVisible());
    EXPECT_TRUE(bottom->saveButton()->isEnabled());
    EXPECT_FALSE(bottom->transferButton()->isEnabled());
    EXPECT_FALSE(bottom->payButton()->isEnabled());
    // The action is called directly because its button is disabled for an empty tab. The menu
    // still offers it, so the action needs its own guard.
    await(screen->transferToPos());
    EXPECT_TRUE(messages().contains("This tab has no items to transfer."));
    screen->closePaidOnPos();
    EXPECT_TRUE(messages().contains("Add at least one item before closing the tab."));

    await(tabs().addItem(opened.localId, gin));
    await(tabs().settleTab(opened.localId));
    // The count reaches the bar through an update, so waiting for "1 item" also makes the checks
    // below read the new state.
    ASSERT_TRUE(processUntil([&] { return bottom->count()->text() == "1 item"; }));
    EXPECT_EQ(bottom->total()->text(), "\u00A34.35");
    EXPECT_TRUE(bottom->payButton()->isEnabled());
    EXPECT_FALSE(screen->emptyText()->isVisible());
}

TEST_F(BarTabScreen, TakePaymentHandsTheTabsTotalInPenceToTheTipOrPaymentPage)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    await(tabs().addItem(opened.localId, gin));
    BarTabDetailScreen* screen = open(opened.localId);
    for (const bool tipPrompt : {true, false}) {
        container->notifier(tipPromptEnabledProvider).set(tipPrompt);
        // As after a start or a shared-settings apply: the holder made again shows its
        // default until its stored value loads a moment later.
        container->invalidate(tipPromptEnabledProvider);
        // Cleared on each pass, so the hand-off checked below cannot be the one left by the
        // previous pass.
        handOff.reset();
        await(screen->takePayment());
        ASSERT_TRUE(handOff.has_value());
        ASSERT_FALSE(locations.isEmpty());
        EXPECT_EQ(locations.last(), tipPrompt ? "/pos/tip" : "/pos/payment");
        // In floating point 4.35 × 100 is 434.99999999999994, so cutting off the fraction would
        // charge a penny too little. The amount has to be rounded.
        EXPECT_EQ(handOff->subtotalPence, 435) << "£4.35, not 434";
        ASSERT_TRUE(handOff->draftOrder.has_value());
        EXPECT_EQ(handOff->draftOrder->localId, opened.localId);
        // The draft order alone describes the sale: no separate lines are passed, and the till's
        // cart is not to be cleared, since it may hold an unrelated sale.
        EXPECT_FALSE(handOff->clearCart);
        EXPECT_FALSE(handOff->lineItems.has_value());
        // The page it goes to is not built here: it closes without a payment, handing
        // the tab's ending back, as the page does when staff go back.
        container->read(posSaleRoadProvider)->releaseTabEnding(handOff->draftOrder->id);
    }
}

TEST_F(BarTabScreen, TransferToPosCopiesTheSettledLinesOnceThenDeletesTheTab)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    await(tabs().addItem(opened.localId, gin, 3));
    await(tabs().addItem(opened.localId, rum));
    await(tabs().addCustomItem(opened.localId, "Pint", 5.0));
    // The line id is assigned when the custom item is added, so it is read back from the tab
    // before the quantity can be changed.
    const QString pint = tab(opened.localId)->lineItems.last().id;
    await(tabs().updateCustomItemQty(opened.localId, pint, 2));
    // The rum is already in the till's cart from the shop: it keeps its own source.
    cart().addItem("Brindle's Bar - Rum", kShop, rum, "Default Title", 3.5, std::nullopt);
    // Read now because the tab is gone from the state after the transfer, and the id is needed to
    // check that the shop's copy is gone too.
    const QString storeId = tab(opened.localId)->id;
    BarTabDetailScreen* screen = open(opened.localId, 900, QString());

    // Pressed twice before the first has finished: the drinks go in once.
    auto first = screen->transferToPos();
    // Started before the first is awaited, so the two overlap. The second is turned away with the
    // "ending under way" message, checked below.
    auto second = screen->transferToPos();
    await(std::move(first));
    await(std::move(second));
    ASSERT_TRUE(cartLine(gin).has_value());
    ASSERT_TRUE(cartLine(rum).has_value());
    EXPECT_EQ(cartLine(gin)->quantity, 3);
    EXPECT_EQ(cartLine(gin)->sourceLocationId, bar);
    // One from the shop and one from the tab merge into a single line of 2 that keeps the shop as
    // its source. The gin was not in the cart, so its line takes the bar.
    EXPECT_EQ(cartLine(rum)->quantity, 2);
    EXPECT_EQ(cartLine(rum)->sourceLocationId, kShop);
    // Custom items are found by title. One line with quantity 2 is expected: a repeated transfer
    // would show as a second line or a quantity of 4.
    qsizetype customLines = 0;
    for (const PosCartItem& item : cart().state().items) {
        if (item.productTitle == "Pint") {
            ++customLines;
            EXPECT_EQ(item.quantity, 2);
        }
    }
    EXPECT_EQ(customLines, 1);
    EXPECT_TRUE(messages().contains(BarTabsNotifier::kEndingUnderWayMessage));
    EXPECT_FALSE(tab(opened.localId).has_value());
    EXPECT_FALSE(shop.data().draftOrders.contains(storeId));
    EXPECT_EQ(container->notifier(tabManagerProvider).state().activePath(), "/pos");
}

TEST_F(BarTabScreen, TheShellTabTakesTheTitleOnceAndClosesWhenTheTabLeaves)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    TabManagerNotifier& shell = container->notifier(tabManagerProvider);
    // The shell tab has to exist before the screen opens, because its id is passed in and is what
    // the screen renames and later closes.
    shell.openOrFocus("/bar-tabs/" + opened.localId);
    const QString shellTab = shell.state().activeTabId;
    open(opened.localId, 900, shellTab);
    ASSERT_TRUE(processUntil([&] { return shell.state().tab(shellTab)->title == "Table 4"; }));
    await(tabs().renameTab(opened.localId, "Table 5"));
    // No change is expected, so there is nothing to wait for. Events are processed for a moment to
    // let an unwanted second rename appear.
    processFor(50);
    EXPECT_EQ(shell.state().tab(shellTab)->title, "Table 4") << "renamed once per opening";

    await(tabs().deleteTab(opened.localId));
    // Looking up a closed shell tab gives null, which is how its closing is detected.
    EXPECT_TRUE(processUntil([&] { return shell.state().tab(shellTab) == nullptr; }));
}

TEST_F(BarTabScreen, ACustomItemFromItsDialogCreatesTheTabInTheStore)
{
    const DraftOrder opened = await(tabs().openTab(QString("Ann")));
    BarTabDetailScreen* screen = open(opened.localId);
    // The task stays unfinished while the dialog is open. It is kept and awaited after submit(),
    // since awaiting it here would leave nobody to fill the dialog in.
    auto adding = screen->addCustomItem();
    bar::CustomItemDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil([&] {
        dialog = screen->findChild<bar::CustomItemDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->description()->setText("Cocktail");
    // The spaces around the price must be ignored for it to be read as 2.5.
    dialog->price()->setText(" 2.50 ");
    dialog->submit();
    await(std::move(adding));
    const std::optional<DraftOrder> held = tab(opened.localId);
    ASSERT_TRUE(held.has_value());
    // The tab must no longer be local, which means that adding its first item created the draft
    // order in the store.
    EXPECT_FALSE(held->isLocal());
    ASSERT_EQ(held->lineItems.size(), 1);
    EXPECT_EQ(held->lineItems[0].title, "Cocktail");
    EXPECT_DOUBLE_EQ(held->lineItems[0].price, 2.5);
}

TEST_F(BarTabScreen, AClosingTheStoreRefusesIsSaidAndTheScreenStays)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    await(tabs().addItem(opened.localId, gin));
    BarTabDetailScreen* screen = open(opened.localId);
    // The fault is tied to the completing call, so the closing reaches the store and is refused
    // there.
    shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "draftOrderComplete",
        .messages = {"Draft order is locked"}});
    EXPECT_FALSE(await(pos::closeTabPaidOnPos(*container, screen, opened.localId)));
    const QStringList said = messages();
    // Only the start of the message is checked, and other messages may be present. On failure the
    // whole list is printed.
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const QString& m) { return m.startsWith("Failed to close tab: "); }))
        << said.join(" | ").toStdString();
    // The tab must survive a refused closing so that staff can try again.
    EXPECT_TRUE(tab(opened.localId).has_value());
    EXPECT_EQ(screen->body()->currentIndex(), 3);
}

} // namespace
