/*
 * Runs the whole program's bar in its shell while a second provider container works on the same
 * store. The first device acts through the notifier or through real clicks and keys, and the tests
 * then compare three places: its screen, the fake shop's orders and drafts, and the tab list of
 * the second device. Changes reach the other device with a delay, so checks across devices poll
 * with processUntil, and settleTab is awaited where a test needs a tab's changes to be in the shop
 * first.
 */
#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "fakes/fake_shopify_store.h"
#include "models/pos/pos_settlement.h"
#include "navigation/router.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/bar/bar_repositories.h"
#include "providers/pos/pos_settings.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "screens/bar/bar_tab_line_tile.h"
#include "screens/bar/new_tab_dialog.h"
#include "screens/bar/quick_add_bar.h"
#include "screens/bar/write_off_dialog.h"
#include "screens/pos/bar_tab_bottom_bar.h"
#include "screens/pos/bar_tab_detail_screen.h"
#include "screens/pos/bar_tabs_screen.h"
#include "screens/pos/pos_payment_screen.h"
#include "screens/pos/receipt_screen.h"
#include "widgets/form_field.h"
#include "screens/pos/till_fixture.h"
#include "screens/shell/content_area.h"
#include "screens/shell/shell_screen.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The whole program's bar on the fake online store, in its shell, with a second device
// of the shop reading the same store's tabs.
class BarTabTwoDevices : public test::TillShellFixture {
protected:
    void SetUp() override
    {
        // The steps run in this order so that the products and the location exist before the
        // container starts, and the bar is set before the shell shows its first page.
        TillFixture::SetUp();
        bar = shop.addLocation("Brindle's Bar");
        gin = shop.product(shop.addProduct("Brindle's Bar - Gin 2.5cl", {"4.35"})).variantIds[0];
        rum = shop.product(shop.addProduct("Brindle's Bar - Rum", {"3.50"})).variantIds[0];
        startOnStore();
        container->notifier(barLocationIdProvider).set(bar);
        showShell();
    }
    void TearDown() override
    {
        // The second device uses this fixture's store, client and clock, so it stops before the
        // base tears down.
        other.stop();
        TillShellFixture::TearDown();
    }
    state::ProviderContainer& secondDevice()
    {
        // The clock is a lambda that reads now through this fixture at each call, so both devices
        // see the same time even when a test moves it.
        return other.start({store, kStoreId, [this] { return now; }, client, {BarTabsNotifier::kBox}, {}});
    }
    static QStringList tabNames(state::ProviderContainer& device)
    {
        QStringList out;
        // A tab without a name adds an empty string, which keeps the list's size equal to the
        // number of tabs.
        for (const DraftOrder& tab : device.read(barTabsProvider).valueOr({}))
            out.append(tab.tabName.value_or(QString()));
        return out;
    }
    // Encoding the id turns characters such as a slash into escapes, so it stays one segment of
    // the path.
    static QString tabPath(const QString& localId) { return "/bar-tabs/" + QString::fromUtf8(QUrl::toPercentEncoding(localId)); }
    template <typename S>
    S* activeScreen()
    {
        S* found = nullptr;
        // The active tab id is read anew on each poll, because navigation may still be switching
        // tabs. The result is null when no visible screen of type S turns up in time, so callers
        // assert on it. Here tabs() is the shell's tab state, not the bar tabs.
        processUntil([&] {
            found = qobject_cast<S*>(root->shell()->contentArea()->screen(tabs().activeTabId));
            return found && found->isVisible();
        });
        return found;
    }

    QString bar;
    QString gin;
    QString rum;
    test::SecondDevice other;
};

TEST_F(BarTabTwoDevices, TwoDevicesOnOneStoreSeeEachOthersPaymentsAndLines)
{
    BarTabsNotifier& barTabs = container->notifier(barTabsProvider);
    // This local hides the fixture member of the same name; from here on, other is the second
    // device's container.
    state::ProviderContainer& other = secondDevice();
    // Set here, unlike in the two tests below, because this second device changes tabs as well as
    // reading them.
    other.notifier(barLocationIdProvider).set(bar);
    BarTabsNotifier& otherTabs = other.notifier(barTabsProvider);
    const DraftOrder paid = await(barTabs.openTab(QString("Table 4")));
    await(barTabs.addItem(paid.localId, gin));
    const DraftOrder written = await(barTabs.openTab(QString("Table 5")));
    await(barTabs.addItem(written.localId, gin));
    await(barTabs.settleTab(written.localId));
    ASSERT_TRUE(processUntil([&] { return tabNames(other).size() == 2; }, 10000));
    // Finds a tab by name and returns the local id the second device holds for it, so the test
    // doesn't assume that both devices use the same one. An unknown name gives an empty string.
    const auto onB = [&](const QString& name) {
        for (const DraftOrder& tab : other.read(barTabsProvider).valueOr({})) {
            if (tab.tabName == name)
                return tab.localId;
        }
        return QString();
    };

    // B pays the tab A has open in its shell: A's shell tab closes.
    root->router().go(tabPath(paid.localId));
    ASSERT_NE(activeScreen<BarTabDetailScreen>(), nullptr);
    // Noted before the payment, because once the shell tab closes another one may be active.
    const QString shellTab = tabs().activeTabId;
    EXPECT_FALSE(await(otherTabs.completeWithPayment(onB("Table 4"))).isEmpty());
    EXPECT_TRUE(processUntil([&] { return tabs().tab(shellTab) == nullptr; }, 10000));

    // B's rum lands on a tab A then writes off from its screen: the record and the order hold both.
    await(otherTabs.addItem(onB("Table 5"), rum));
    await(otherTabs.settleTab(onB("Table 5")));
    root->router().go(tabPath(written.localId));
    auto* detail = activeScreen<BarTabDetailScreen>();
    ASSERT_NE(detail, nullptr);
    // Table 4's payment may already have added an order, so the write-off is measured as one more
    // than this count.
    const std::size_t ordersBefore = shop.data().orders.size();
    // The write-off waits for its dialog, so it is kept here and awaited only after the button is
    // clicked.
    auto writing = detail->writeOff();
    bar::WriteOffDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil([&] {
        dialog = mainWindow->findChild<bar::WriteOffDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->writeOffButton()->click();
    await(std::move(writing));
    const QList<BarTabWriteOff> records = await(container->read(barTabWriteOffRepositoryProvider)->getAll());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].lineItems.size(), 2);
    // Gin at 4.35 and rum at 3.50 make 7.85. No step waits for the rum to show on the first
    // device, so the record must not be built from a stale list.
    EXPECT_DOUBLE_EQ(records[0].totalPrice, 7.85);
    ASSERT_EQ(shop.data().orders.size(), ordersBefore + 1);
    // The zero total tells the written-off order from Table 4's paid one; its two lines are still
    // there although nothing was charged.
    const auto writtenOff = std::find_if(shop.data().orders.cbegin(), shop.data().orders.cend(),
        [](const fakes::FakeShopifyData::Order& order) { return order.totalPrice == "0.00"; });
    ASSERT_NE(writtenOff, shop.data().orders.cend());
    EXPECT_EQ(writtenOff->lines.size(), 2);
}

TEST_F(BarTabTwoDevices, ATabOpenedOnTheBarTabsScreenAndPaidInCashBecomesOneOrderFromTheBar)
{
    // Started before the tab exists, so the test sees the tab both arrive on the second device and
    // leave it.
    state::ProviderContainer& other = secondDevice();
    container->notifier(tipPromptEnabledProvider).set(false);
    root->router().go(BarTabDetailScreen::kBarTabsPath);
    auto* list = activeScreen<BarTabsScreen>();
    ASSERT_NE(list, nullptr);
    // Kept unawaited while the dialog is found, filled in and submitted.
    auto opening = list->newTab();
    bar::NewTabDialog* named = nullptr;
    ASSERT_TRUE(processUntil([&] {
        named = mainWindow->findChild<bar::NewTabDialog*>();
        return named && named->isVisible();
    }));
    named->name()->setText("Table 9");
    named->submit();
    await(std::move(opening));
    auto* detail = activeScreen<BarTabDetailScreen>();
    ASSERT_NE(detail, nullptr);

    // Two drinks by quick add: typed, then the one suggestion tapped.
    for (const char* query : {"gin", "rum"}) {
        bar::QuickAddBar* quick = detail->quickAdd();
        QTest::keyClicks(quick->field(), query);
        QListView* suggestions = quick->suggestions();
        // Exactly one row must be left before the click, or index 0 could be another product from
        // a list still being narrowed.
        ASSERT_TRUE(processUntil([&] { return suggestions->isVisible() && suggestions->model()->rowCount() == 1; }));
        QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
            suggestions->visualRect(suggestions->model()->index(0, 0)).center());
        // The field empties once the tap has been taken. Typing the next query sooner would join
        // the two into "ginrum", which matches neither drink.
        ASSERT_TRUE(processUntil([&] { return quick->field()->text().isEmpty(); })) << query;
    }
    BarTabBottomBar* bottom = detail->bottomBar();
    ASSERT_TRUE(processUntil([&] { return bottom->count()->text() == "2 items" && bottom->total()->text() == "\u00A37.85"; }));
    // Seeing the tab arrive here gives the last check its meaning: a tab that never reached the
    // second device would also count as gone.
    ASSERT_TRUE(processUntil([&] { return tabNames(other).contains("Table 9"); }, 10000));

    // Take Payment, tips off: the payment page with the tab's total.
    bottom->payButton()->click();
    ASSERT_TRUE(reaches("/pos/payment"));
    auto* payment = qobject_cast<PosPaymentScreen*>(root->currentPage());
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->args().subtotalPence, 785);

    // The store refuses the first completion: the page says so, and paying again finishes it.
    shop.inject(fakes::FakeShopifyStore::Fault{fakes::FakeShopifyStore::Fault::Kind::HttpStatus, "CompleteDraftOrder", 503});
    // Typed once for both attempts: 10 pounds covers the 7.85 due, and the second press goes ahead
    // without typing it again.
    QTest::keyClicks(payment->tenderedField(), "10");
    payment->cashButton()->click();
    // This relies on the page turning busy within the click; otherwise the wait would end before
    // the store had answered.
    ASSERT_TRUE(processUntil([&] { return !payment->isBusy(); }, 20000));
    ASSERT_TRUE(payment->errorText().has_value());
    // The refused attempt must leave no order behind, or the second one would make two.
    EXPECT_TRUE(shop.data().orders.empty());
    payment->cashButton()->click();
    ASSERT_TRUE(processUntil([&] { return root->router().location() == "/pos/receipt"; }, 20000))
        << payment->errorText().value_or("").toStdString();
    ASSERT_NE(qobject_cast<PosReceiptScreen*>(root->currentPage()), nullptr);

    // One paid order, fulfilled from the bar; one cash line in the day's settlement.
    ASSERT_EQ(shop.data().orders.size(), 1);
    const fakes::FakeShopifyData::Order& order = *shop.data().orders.cbegin();
    EXPECT_EQ(order.financialStatus, "PAID");
    EXPECT_EQ(order.lines.size(), 2);
    EXPECT_EQ(shop.data().fulfillmentStatus(order), "FULFILLED");
    // Asserted first because the loop below would pass without checking anything if there were no
    // fulfilments.
    ASSERT_FALSE(order.fulfillments.isEmpty());
    for (const fakes::FakeShopifyData::Fulfillment& fulfilment : order.fulfillments)
        EXPECT_EQ(fulfilment.locationId, bar);
    // The settlement is stored under its day, so the fixture's clock has to stand on the day named
    // in this path.
    const PosSettlement day = PosSettlement::fromMap(await(store->get(collection("posSettlements/2025-06-02"))).data);
    ASSERT_EQ(day.transactions.size(), 1);
    EXPECT_EQ(day.transactions[0].shopifyOrderName, order.name);
    // The day counts the 785 pence due, not the 1000 handed over, since change goes back to the
    // customer.
    EXPECT_EQ(day.cashSalesPence, 785);

    // The tab is gone here and on the other device.
    EXPECT_TRUE(processUntil([&] { return !tabNames(*container).contains("Table 9"); }, 10000));
    EXPECT_TRUE(processUntil([&] { return !tabNames(other).contains("Table 9"); }, 10000));
}

TEST_F(BarTabTwoDevices, FastPlusTapsWithSlowAnswersEachCountAndARefusedOneLeavesScreenAndStoreAgreeing)
{
    BarTabsNotifier& barTabs = container->notifier(barTabsProvider);
    state::ProviderContainer& other = secondDevice();
    const DraftOrder opened = await(barTabs.openTab(QString("Table 4")));
    await(barTabs.addItem(opened.localId, gin));
    await(barTabs.settleTab(opened.localId));
    // The id is read after settleTab because it serves as the key of the draft order in the shop,
    // which must exist by then.
    const QString storeId = barTabs.state().valueOr({}).first().id;
    root->router().go(tabPath(opened.localId));
    auto* detail = activeScreen<BarTabDetailScreen>();
    ASSERT_NE(detail, nullptr);
    // Anything but exactly one line gives an empty string, so a line lost or doubled by a redraw
    // fails the comparison instead of showing one tile's number.
    const auto shownQuantity = [&] {
        const auto tiles = detail->lines()->findChildren<bar::BarTabLineTile*>();
        return tiles.size() == 1 ? tiles[0]->findChild<QLabel*>("qtyValue")->text() : QString();
    };
    const auto storedQuantity = [&] { return shop.data().draftOrders.value(storeId).lines.value(0).quantity; };
    const auto otherQuantity = [&] {
        for (const DraftOrder& tab : other.read(barTabsProvider).valueOr({}))
            if (tab.id == storeId && !tab.lineItems.isEmpty())
                return tab.lineItems[0].quantity;
        return qint64(0);
    };
    // The count of reads marks how far the queued changes have got. Two more than before means
    // that the second change has begun while its delayed answer is still to come.
    const auto reads = [&] { return shop.operations().count("GetBarTab"); };

    struct Case {
        const char* name;
        bool refuseSecond;
        qint64 from;
    };
    // Both cases run on the same tab and the second continues from the first: 1 plus three taps is
    // 4, which is where it starts. Changing the order or the number of taps means changing from as
    // well.
    for (const Case& c : {Case{"all answered", false, 1}, Case{"the second refused", true, 4}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(shownQuantity(), QString::number(c.from));
        // Every change answered half a second late, the refusal too.
        shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::Slow, .match = "UpdateBarTab", .delayMs = 500, .times = 3});
        // Skipping one match lets the first tap's update through and refuses the second. The
        // expected end is still 4 + 3 = 7, because the third tap counts from the 6 on the screen
        // and so makes up for the refused step.
        if (c.refuseSecond)
            shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "UpdateBarTab",
                .messages = {"Line items are locked"}, .skip = 1});
        const int readsBefore = reads();
        // Two taps at once; the third once the first answer is in and the second is on its way.
        QToolButton* plus = detail->lines()->findChild<QToolButton*>("qtyPlus");
        QTest::mouseClick(plus, Qt::LeftButton);
        QTest::mouseClick(plus, Qt::LeftButton);
        ASSERT_TRUE(processUntil([&] { return reads() == readsBefore + 2; }, 10000));
        // The third click uses the pointer found before the first two, so the tile must not have
        // been rebuilt in between. Comparing the pointers doesn't touch the old one.
        ASSERT_EQ(detail->lines()->findChild<QToolButton*>("qtyPlus"), plus) << "the line keeps its control";
        QTest::mouseClick(plus, Qt::LeftButton);
        EXPECT_TRUE(processUntil([&] { return shownQuantity() == QString::number(c.from + 3); }));
        // Settled before the faults are cleared, so that the delays and the refusal apply to all
        // three taps and not just to those already sent.
        await(barTabs.settleTab(opened.localId));
        shop.clearFaults();
        EXPECT_EQ(shownQuantity(), QString::number(storedQuantity()));
        EXPECT_EQ(storedQuantity(), c.from + 3) << "each tap counts from the quantity shown";
        EXPECT_TRUE(processUntil([&] { return otherQuantity() == storedQuantity(); }, 10000));
    }
}

} // namespace
