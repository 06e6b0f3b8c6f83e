/*
 * Checks the screen that lists open bar tabs: its title bar at different widths, its cards, and
 * the dialogs and messages of its actions. Tests prepare tabs through the notifier, open the
 * screen in the fixture's window and call its methods or click its widgets. An action that asks
 * something returns a pending result, which is kept while dialogOf finds the dialog and the test
 * answers it, and awaited after that. Results are then read from the tab list, the cart, the
 * write-off records, the shell's active path or the visible messages.
 */
#include "screens/pos/bar_tabs_screen.h"

#include "bar_tab_screens_fixture.h"
#include "providers/bar/bar_repositories.h"
#include "providers/bar/bar_transfer_controller.h"
#include "providers/online_store/products_provider.h"
#include "providers/shell/shell_settings.h"
#include "providers/shell/tab_manager_provider.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "screens/bar/new_tab_dialog.h"
#include "screens/bar/write_off_dialog.h"
#include "screens/pos/bar_tab_card.h"
#include "utils/money_text.h"
#include "widgets/form_field.h"
#include "widgets/page_header.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using pos::BarTabCard;
using pos::BarTabsScreen;

namespace {

class BarTabsPage : public BarTabScreensFixture {
protected:
    BarTabsScreen* open(int width = 900)
    {
        window.resize(width, 700);
        auto* screen = new BarTabsScreen(*container, router, &window);
        screen->resize(width, 700);
        screen->show();
        // Lets pending events run once, so that layout and width handling have happened before the
        // test reads the screen.
        processFor(0);
        return screen;
    }
    template <typename D>
    D* dialogOf(QWidget* in)
    {
        D* found = nullptr;
        processUntil([&] {
            // Hidden dialogs are passed over, so one that is closed but not yet deleted isn't
            // taken for the one now open. A null result means that none appeared in time.
            for (D* d : in->findChildren<D*>()) {
                if (d->isVisible())
                    found = d;
            }
            return found != nullptr;
        });
        return found;
    }
    QString activePath() { return container->notifier(tabManagerProvider).state().activePath(); }
};

TEST_F(BarTabsPage, TheTitleBarMenuAndCardsFollowTheWidthAndTheMode)
{
    await(tabs().openTab(QString("Table 4")));
    BarTabsScreen* screen = open(599);
    EXPECT_FALSE(screen->logo()->isVisible());
    // Narrow, only Refresh stays beside More. At 700 five of the six menu entries become buttons,
    // leaving Save as PDF in the menu.
    EXPECT_EQ(tooltips(screen->barButtons()), (QStringList{"Refresh", "More"}));
    EXPECT_EQ(menuEntries(screen->menu()), (QStringList{"Save as PDF", "Transfer bottle to Bar", "Record a tasting",
                                               "Write-off log", "Print all open tabs", "Settings"}));
    EXPECT_FALSE(screen->isGrid());

    screen->resize(700, 700);
    ASSERT_TRUE(processUntil([&] { return screen->isGrid(); }));
    EXPECT_TRUE(screen->logo()->isVisible());
    EXPECT_FALSE(screen->logo()->pixmap().isNull()) << "the bar's logo is among the assets";
    EXPECT_EQ(tooltips(screen->barButtons()), (QStringList{"Transfer bottle to Bar", "Record a tasting", "Refresh",
                                                  "Write-off log", "Print all open tabs", "More", "Settings"}));
    EXPECT_EQ(menuEntries(screen->menu()), QStringList{"Save as PDF"});

    // Bar tab mode adds Management, which follows the same rule: a button when wide, a menu entry
    // when narrow.
    container->notifier(barTabModeProvider).set(true);
    ASSERT_TRUE(processUntil([&] { return tooltips(screen->barButtons()).contains("Management"); }));
    screen->resize(599, 700);
    ASSERT_TRUE(processUntil([&] { return screen->isNarrow(); }));
    EXPECT_TRUE(menuEntries(screen->menu()).contains("Management"));
}

TEST_F(BarTabsPage, WithoutOpenTabsNothingPrintsOrSaves)
{
    BarTabsScreen* screen = open(900);
    EXPECT_EQ(screen->body()->currentIndex(), 2) << "No open tabs";
    EXPECT_FALSE(screen->printButton()->isEnabled());
    // Called directly, past the disabled button, to show that the method itself does nothing
    // without open tabs.
    await(screen->outputSummary(false));
    EXPECT_TRUE(launcher->urls.isEmpty());
    screen->resize(599, 700);
    ASSERT_TRUE(processUntil([&] { return screen->isNarrow(); }));
    // The narrow menu leaves the entry out, whereas the wide bar keeps its button and disables it.
    EXPECT_FALSE(menuEntries(screen->menu()).contains("Print all open tabs"));
}

TEST_F(BarTabsPage, ACardShowsItsLinesAndTotalAndOpensItsTab)
{
    const DraftOrder drinks = await(tabs().openTab(QString("Table 4")));
    await(tabs().addItem(drinks.localId, gin, 2));
    await(tabs().settleTab(drinks.localId));
    const DraftOrder empty = await(tabs().openTab(QString("Ann")));
    BarTabsScreen* screen = open(599);
    ASSERT_TRUE(processUntil([&] { return screen->cards().size() == 2; }));
    BarTabCard* first = nullptr;
    BarTabCard* second = nullptr;
    // Cards are matched by local id, so the test doesn't depend on the order in which the screen
    // lists them.
    for (BarTabCard* card : screen->cards())
        (card->tab().localId == drinks.localId ? first : second) = card;
    ASSERT_TRUE(first && second);
    // Two at 4.35 make 8.70, and the card drops the bar's name from the front of the product
    // title.
    EXPECT_EQ(first->lineTexts(), QStringList{"2\u00D7 Gin 2.5cl \u00A38.70"});
    ASSERT_NE(first->payButton(), nullptr);
    EXPECT_EQ(second->payButton(), nullptr) << "no Pay on an empty tab";

    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, first->height() / 2));
    EXPECT_EQ(activePath(), "/bar-tabs/" + QString::fromUtf8(QUrl::toPercentEncoding(drinks.localId)));
    EXPECT_NE(empty.localId, drinks.localId);
}

TEST_F(BarTabsPage, ABlankNameOpensNothingAndANameOpensTheNewTab)
{
    BarTabsScreen* screen = open(900);
    // One pending call spans both submits: the blank name leaves it waiting and the second name
    // completes it.
    auto opening = screen->newTab();
    bar::NewTabDialog* dialog = dialogOf<bar::NewTabDialog>(screen);
    ASSERT_TRUE(dialog);
    dialog->name()->setText("   ");
    dialog->submit();
    EXPECT_TRUE(dialog->isVisible()) << "blank: the dialog stays";
    dialog->name()->setText(" Sarah, Table 4 ");
    dialog->submit();
    await(std::move(opening));
    const QList<DraftOrder> held = container->read(barTabsProvider).valueOr({});
    ASSERT_EQ(held.size(), 1);
    // Spaces around the name are trimmed, while the comma and the spaces inside it stay.
    EXPECT_EQ(held[0].tabName, "Sarah, Table 4");
    EXPECT_EQ(activePath(), "/bar-tabs/" + QString::fromUtf8(QUrl::toPercentEncoding(held[0].localId)));
}

TEST_F(BarTabsPage, AWriteOffWithNoNoteIsRecordedAndOffersItsLog)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    await(tabs().addItem(opened.localId, rum));
    await(tabs().settleTab(opened.localId));
    BarTabsScreen* screen = open(900);
    // The tab is looked up again after settling, so the screen gets its present state and not the
    // one returned when it was opened.
    auto writing = screen->writeOff(*tab(opened.localId));
    bar::WriteOffDialog* dialog = dialogOf<bar::WriteOffDialog>(screen);
    ASSERT_TRUE(dialog);
    dialog->writeOffButton()->click();
    await(std::move(writing));
    EXPECT_FALSE(tab(opened.localId).has_value());
    const QList<BarTabWriteOff> stored = await(container->read(barTabWriteOffRepositoryProvider)->getAll());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].tabName, "Table 4");
    // A note left untouched is stored as no value, not as an empty text.
    EXPECT_FALSE(stored[0].reasonNote.has_value());

    QWidget* message = window.findChild<QWidget*>("stayingMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->findChild<QLabel*>("stayingMessageText")->text(), "\"Table 4\" written off");
    // Events keep running during this wait, so a message on a timer would have had its chance to
    // close.
    processFor(4500);
    ASSERT_NE(window.findChild<QWidget*>("stayingMessage"), nullptr) << "it stays until dismissed";
    message->findChild<QPushButton*>("stayingMessageAction")->click();
    EXPECT_EQ(activePath(), BarTabsScreen::kWriteOffsPath);
}

TEST_F(BarTabsPage, InBarTabModeTransferToPosSaysTheDrinksWaitInTheTillCart)
{
    const DraftOrder opened = await(tabs().openTab(QString("Table 4")));
    await(tabs().addItem(opened.localId, gin, 3));
    await(tabs().settleTab(opened.localId));
    container->notifier(barTabModeProvider).set(true);
    BarTabsScreen* screen = open(900);
    await(screen->transferToPos(*tab(opened.localId)));
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(cart().state().items[0].quantity, 3);
    // The cart line keeps the bar as its source location even though it is now sold from the till.
    EXPECT_EQ(cart().state().items[0].sourceLocationId, bar);
    // Only messages visible at this moment are collected, so this has to follow the transfer
    // without a pause.
    const QStringList said = messages();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const QString& m) { return m.contains("waiting in the till cart"); }))
        << said.join(" | ").toStdString();
    // The tab goes once its drinks are in the cart, so they can't be charged in both places.
    EXPECT_FALSE(tab(opened.localId).has_value());
}

TEST_F(BarTabsPage, ABottleTransfersOutcomeIsSaidOnTheScreen)
{
    const QString bottleProduct = shop.addProduct("Kestrel Gin 70cl", {"30.00"});
    const QString barProduct = shop.addProduct("Brindle's Bar - Kestrel Gin 2.5cl", {"4.00"});
    // Builds the variant from the fake shop's own records, so its id, price and stock item match
    // what the transfer will find there.
    const auto variantOf = [&](const QString& product) {
        ProductVariant v;
        v.id = shop.product(product).variantIds[0];
        v.price = shop.variant(v.id).price;
        v.inventoryItemId = shop.variant(v.id).itemId;
        return v;
    };
    const ProductVariant bottle = variantOf(bottleProduct);
    const ProductVariant shot = variantOf(barProduct);
    const QString shelf = shop.addLocation("Shop");
    shop.stock(bottle.inventoryItemId, shelf, 4);
    shop.stock(shot.inventoryItemId, bar, 0);
    // The returned pointer isn't needed, but the screen must be open: the transfer is started on
    // the controller, and its outcome is expected as a message on the screen.
    open(900);
    BarTransferController& transfers = container->notifier(barTransferControllerProvider);

    // With no shop location the transfer fails on its settings. The same call is made again once
    // the location is set, so that setting is the only difference between the two.
    container->notifier(shopLocationIdProvider).set(std::nullopt);
    await(transfers.transfer(barProduct, shot, bottle, 1, 70));
    ASSERT_TRUE(processUntil([&] { return messages().contains("Bar transfer failed: Shop and Bar locations must be set in Settings first."); }))
        << messages().join(" | ").toStdString();

    container->notifier(shopLocationIdProvider).set(shelf);
    const std::optional<BarShotPricing> pricing = await(transfers.transfer(barProduct, shot, bottle, 1, 70));
    ASSERT_TRUE(pricing.has_value()) << container->read(barTransferControllerProvider).error().toStdString();
    // Built from the returned pricing rather than fixed figures, so this checks that the message
    // agrees with the result, not how the price is worked out.
    const QString said = QString("Bar transfer complete \u2014 %1 shots @ \u00A3%2 each.")
                             .arg(pricing->shotsPerBottle)
                             .arg(money::decimals(pricing->shotPricePence));
    EXPECT_TRUE(processUntil([&] { return messages().contains(said); })) << messages().join(" | ").toStdString();
    // Waits out a product load that may still be running, so the test doesn't end in the middle of
    // it.
    EXPECT_TRUE(processUntil([&] { return !container->read(productsProvider).isLoading(); }));
}

} // namespace
