// The open-work list's bar tab payments: a tab paid on the till, the till killed once
// its order existed and the payment's journal entry then damaged, is listed on the next
// start, saying it was found again; Finish fulfils and records it once and the tab closes.
#include "fakes/fake_shopify_store.h"
#include "models/pos/pos_settlement.h"
#include "models/pos/sale_journal.h"
#include "platform/box_store.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/area_registry.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/store_id_provider.h"
#include "registry/application_areas.h"
#include "screens/shell/open_work_screen.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// Takes one card payment on a single till, stops the till part-way, breaks what it had journalled
// and starts it again, then works the open-work screen by its buttons and labels. The steps keep a
// fixed order: the kill is set before the payment, and the damage is done between two restarts.
// The outcome is read from the fake store and the shared documents, not from the till's own state.
// The fixture holds the screen and the subscriptions and ends both before the devices they depend
// on.
class OpenWorkTabPayment : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.devices = 1;
        options.boxes = {PosCartNotifier::kBox, ParkedCartsNotifier::kBox, BarTabsNotifier::kBox};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId),
            state::overrideWithValue(areaRegistryProvider, applicationLogic())};
        // The callback reads bar when it runs, not when it is made. Until the shop has its
        // location bar is empty, so SetUp sets the id once more at its end.
        options.prepare = [this](state::ProviderContainer& till) {
            till.notifier(barLocationIdProvider).set(bar);
            kept.push_back(till.listen(barTabsProvider, [](const auto&, const auto&) {}));
        };
        options.flush = [](state::ProviderContainer& till) { till.notifier(barTabsProvider).waitForSaves(); };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        bar = shop.addLocation(QStringLiteral("Brindle's Bar"));
        // Two measures at 4.50 make 9.00, the 900 pence looked for in the takings.
        barGin = shop.product(shop.addProduct(QStringLiteral("Brindle's Bar Gin 25ml"), {"4.50"})).variantIds[0];
        shop.stock(shop.variant(barGin).itemId, bar, 10);
        till().notifier(barLocationIdProvider).set(bar);
    }
    // The screen is built on the till's container and the subscriptions listen to it, so both go
    // before the devices. A test that stopped before making the screen leaves a null pointer,
    // which delete accepts.
    void TearDown() override
    {
        delete screen;
        kept.clear();
        devices.reset();
    }

    state::ProviderContainer& till() { return devices->device(0); }
    QList<QFrame*> rows() const
    {
        QList<QFrame*> shown;
        for (QFrame* card : screen->findChildren<QFrame*>(QStringLiteral("openWorkRow"))) {
            if (card->isVisibleTo(screen))
                shown.append(card);
        }
        return shown;
    }
    static QString textOf(QFrame* card, const char* name) { return card->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // Having no rows is not enough: the label must exist and be shown too, so a list that has not
    // drawn its empty state does not pass as finished.
    bool emptyShown() const
    {
        const QLabel* empty = screen->findChild<QLabel*>(QStringLiteral("openWorkEmpty"));
        return empty && empty->isVisibleTo(screen) && rows().isEmpty();
    }

    std::unique_ptr<test::ShopDevices> devices;
    // Each run of prepare adds one, and they are held until TearDown.
    std::vector<state::Subscription> kept;
    QString bar, barGin;
    QObject paymentScreen;
    OpenWorkScreen* screen = nullptr;
};

TEST_F(OpenWorkTabPayment, APaymentWhoseEntryWasDamagedAfterItsOrderIsFinishedFromTheList)
{
    ASSERT_TRUE(processUntil([&] { return !till().read(barTabsProvider).isLoading(); }));
    BarTabsNotifier& tabs = till().notifier(barTabsProvider);
    const DraftOrder opened = await(tabs.openTab(QStringLiteral("Table 4")));
    await(tabs.addItem(opened.localId, barGin, 2));
    const DraftOrder tab = await(tabs.settleTab(opened.localId));
    // Set only once the tab is settled, so that it meets the payment. False stops the till before
    // the store fulfils, which leaves an order with no fulfilment for Finish to complete.
    devices->killAt(QStringLiteral("FulfillOrder"), false);
    PosSaleRoadHooks hooks;
    hooks.screen = &paymentScreen;
    ASSERT_TRUE(till().read(posSaleRoadProvider)->pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::externalCard, 0, hooks));
    ASSERT_TRUE(processUntil([&] { return devices->killed(); }, 20'000));
    // The fault is cleared before the restart, as Finish has to make the same call and must get
    // through.
    devices->clearFaults();
    devices->restart(0);
    // The text is JSON cut short, so it cannot be parsed. It goes under the key of this tab's
    // payment, in place of the good entry, and the second restart makes the till start from it.
    till().read(boxStoreProvider)->box(OperationJournal::kBox).put(
        OperationEntry::keyOf(SaleJournal::kTabSaleKind, tab.id), QStringLiteral("{\"kind\":7"));
    devices->restart(0);

    screen = new OpenWorkScreen(till());
    screen->resize(800, 600);
    screen->show();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(textOf(rows()[0], "openWorkRowTitle"), "Bar tab payment: Tab Table 4");
    EXPECT_TRUE(textOf(rows()[0], "openWorkRowProblem").contains("was lost"));
    rows()[0]->findChild<QPushButton*>(QStringLiteral("openWorkFinish"))->click();
    ASSERT_TRUE(processUntil([&] { return emptyShown(); }, 20'000));

    const auto& order = devices->shop().data().orders.constBegin().value();
    EXPECT_EQ(devices->shop().data().orders.size(), 1);
    EXPECT_EQ(order.fulfillments.size(), 1);
    // The day's settlement is fetched from the shared documents, so a payment held only on the
    // till would not count. One transaction in it shows that Finish did not record the sale twice.
    const platform::DocumentSnapshot day = await(devices->documents().get(devices->collection("posSettlements/2025-06-02")));
    ASSERT_TRUE(day.exists);
    const QList<PosTransaction> lines = PosSettlement::fromMap(day.data).transactions;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].shopifyOrderName, order.name);
    EXPECT_EQ(lines[0].salePence, 900);
}

} // namespace
