// A bar tab's payment whose journal entry was lost or damaged after its order existed:
// the till killed at each call of the payment once the completion was sent (or the
// day's takings refused), its entry damaged or gone, and the till started again. The
// payment is found again from the copy the bar keeps: listed on the till and in Open
// Work, and finished with one order, fulfilled once, one settlement line at the amount
// charged, and the tab gone; or given up, writing nothing. A tab the store's terminal
// completed before the till's completion reached the store is never taken for the till's.
#include "fakes/fake_shopify_store.h"
#include "providers/area_registry.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/open_work.h"
#include "providers/pos/pos_sale_road.h"
#include "registry/application_areas.h"
#include "support/core/bar_till.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// Where the payment stopped once its order existed.
enum class PaymentStop { killedAfterCompletion, killedBeforeFulfilment, killedAfterFulfilment, takingsRefused };
// What became of its entry.
enum class EntryLoss { damaged, gone };

struct StopAndLoss {
    PaymentStop stop;
    EntryLoss loss;
    PosPaymentMethod method;
};

std::string stopAndLossName(const StopAndLoss& row)
{
    const char* stops[] = {
        "KilledAfterCompletion", "KilledBeforeFulfilment", "KilledAfterFulfilment", "TakingsRefused"};
    return std::string(stops[int(row.stop)]) + (row.loss == EntryLoss::damaged ? "_EntryDamaged" : "_EntryGone")
        + (row.method == PosPaymentMethod::cash ? "_Cash" : "_Card");
}

std::vector<StopAndLoss> everyStopAndLoss()
{
    std::vector<StopAndLoss> rows;
    for (const PaymentStop stop : {PaymentStop::killedAfterCompletion, PaymentStop::killedBeforeFulfilment,
             PaymentStop::killedAfterFulfilment, PaymentStop::takingsRefused}) {
        for (const EntryLoss loss : {EntryLoss::damaged, EntryLoss::gone}) {
            for (const PosPaymentMethod method : {PosPaymentMethod::cash, PosPaymentMethod::externalCard})
                rows.push_back({stop, loss, method});
        }
    }
    return rows;
}

class TabPaymentFoundAgain : public ::testing::Test {
protected:
    state::ProviderContainer& till() { return bar.till(); }
    PosSaleRoad& road() { return bar.road(); }
    fakes::FakeShopifyData& data() { return bar.data(); }

    PosSaleRoadHooks hooks()
    {
        PosSaleRoadHooks h;
        h.screen = &screen;
        h.completed = [this](const PaidSale& sale) { receipts.append(sale); };
        h.failed = [this](const QString& error) { failures.append(error); };
        return h;
    }

    // The one payment Open Work shows.
    OperationEntry listedInOpenWork()
    {
        const QList<OpenWork> open = openWorkOf(till());
        EXPECT_EQ(open.size(), 1);
        return open.value(0).entry;
    }

    // Stops the payment where the row says once its order exists, then loses its entry.
    DraftOrder stoppedAndLost(const StopAndLoss& row)
    {
        const DraftOrder tab = bar.openTab();
        test::ShopDevices& devices = bar.devices();
        switch (row.stop) {
        case PaymentStop::killedAfterCompletion: devices.killAt(QStringLiteral("CompleteDraftOrder"), true); break;
        case PaymentStop::killedBeforeFulfilment: devices.killAt(QStringLiteral("FulfillOrder"), false); break;
        case PaymentStop::killedAfterFulfilment: devices.killAt(QStringLiteral("FulfillOrder"), true); break;
        case PaymentStop::takingsRefused: devices.refuseStoreWrite(0, QStringLiteral("posSettlements")); break;
        }
        bar.pay(tab, row.method, hooks());
        EXPECT_EQ(data().orders.size(), 1) << "the order exists";
        bar.loseEntry(tab, row.loss == EntryLoss::damaged);
        return tab;
    }

    test::BarTill bar{{state::overrideWithValue(areaRegistryProvider, applicationLogic())}};
    QObject screen;
    QList<PaidSale> receipts;
    QStringList failures;
};

class TabPaymentFoundAgainAt : public TabPaymentFoundAgain, public ::testing::WithParamInterface<StopAndLoss> {};

TEST_P(TabPaymentFoundAgainAt, IsListedAndFinishedOnceFromOpenWork)
{
    const StopAndLoss row = GetParam();
    const DraftOrder tab = stoppedAndLost(row);

    const QList<JournaledSale> sales = road().sales();
    ASSERT_EQ(sales.size(), 1) << "the payment is listed on the till again";
    EXPECT_EQ(sales[0].state, OperationEntry::State::open);
    EXPECT_EQ(sales[0].id, tab.id);
    EXPECT_EQ(sales[0].method, row.method) << "as it was paid";
    ASSERT_TRUE(sales[0].problem);
    EXPECT_TRUE(sales[0].problem->contains("was lost")) << sales[0].problem->toStdString();
    const OperationEntry listed = listedInOpenWork();
    EXPECT_EQ(listed.id, tab.id);

    await(finishOpenWork(till(), listed));
    EXPECT_TRUE(openWorkOf(till()).isEmpty());
    ASSERT_EQ(data().orders.size(), 1) << "no second order";
    const auto& order = data().orders.constBegin().value();
    EXPECT_EQ(order.fulfillments.size(), 1) << "fulfilled once";
    EXPECT_EQ(bar.atBar(), 8);
    const QList<PosTransaction> lines = bar.takings();
    ASSERT_EQ(lines.size(), 1) << "one settlement line";
    EXPECT_EQ(lines[0].shopifyOrderName, order.name);
    EXPECT_EQ(lines[0].salePence, 900);
    EXPECT_FALSE(bar.keptByBar()) << "the bar's copy goes with the payment";
    for (const DraftOrder& listedTab : till().read(barTabsProvider).valueOr({}))
        EXPECT_NE(listedTab.id, tab.id) << "the tab is closed";

    // Started again and resumed: nothing is open, and nothing is written twice.
    bar.devices().restart(0);
    EXPECT_FALSE(road().resume(hooks()));
    EXPECT_EQ(bar.takings().size(), 1);
    EXPECT_EQ(data().orders.constBegin().value().fulfillments.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(EachStopAndLoss, TabPaymentFoundAgainAt, ::testing::ValuesIn(everyStopAndLoss()),
    [](const ::testing::TestParamInfo<StopAndLoss>& info) { return stopAndLossName(info.param); });

TEST_F(TabPaymentFoundAgain, GivenUpFromOpenWorkItWritesNothingAndStaysEnded)
{
    const DraftOrder tab =
        stoppedAndLost({PaymentStop::killedBeforeFulfilment, EntryLoss::damaged, PosPaymentMethod::cash});
    await(giveUpOpenWork(till(), listedInOpenWork(), QStringLiteral("taken on another till")));

    EXPECT_TRUE(openWorkOf(till()).isEmpty());
    EXPECT_TRUE(bar.takings().isEmpty()) << "nothing recorded for it";
    EXPECT_FALSE(bar.keptByBar());
    bar.devices().restart(0);
    const QList<JournaledSale> sales = road().sales();
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales[0].state, OperationEntry::State::givenUp) << "given up for good, not found again";
    EXPECT_EQ(sales[0].givenUpWhy, "taken on another till");
    EXPECT_FALSE(road().resume(hooks()));
}

TEST_F(TabPaymentFoundAgain, ATabCompletedOnTheStoresTerminalMeanwhileIsNotTakenForTheTills)
{
    const DraftOrder tab = bar.openTab();
    // The completion is sent and the till killed before the store does it; the tab is
    // then paid on the store's own terminal, and the till's entry is lost.
    bar.devices().killAt(QStringLiteral("CompleteDraftOrder"), false);
    bar.pay(tab, PosPaymentMethod::externalCard, hooks());
    ASSERT_TRUE(data().orders.isEmpty());
    data().completeDraftOrder(tab.id, false);
    bar.loseEntry(tab, false);

    ASSERT_TRUE(road().resume(hooks()));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 20'000));
    EXPECT_TRUE(receipts.isEmpty());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("completed elsewhere")) << failures[0].toStdString();
    EXPECT_TRUE(bar.takings().isEmpty()) << "the terminal's takings are not this till's";
    EXPECT_EQ(road().sales().value(0).state, OperationEntry::State::givenUp);
    EXPECT_FALSE(bar.keptByBar());
}

} // namespace
