/*
 * Checks two sets of dashboard figures on one device: today's takings, read from the store's
 * orders, and this period's sales against last year's. Orders are put into the fake store first,
 * then startWithOrders starts the device with the orders API given, or with none. Today's figures
 * are fetched and refreshed through their notifier, while the comparison is worked from a history
 * the device keeps, so changing its period needs no wait. Money is compared in whole pence.
 */
#include "providers/sales/sales_device.h"

#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/sales/sales_comparison_provider.h"
#include "providers/sales/today_sales_provider.h"
#include "services/orders/shopify_orders_api.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

// A device whose online store's orders are read for today's takings and for the
// comparison with last year.
struct DashboardSalesDevice : SalesDevice {
    std::shared_ptr<ShopifyOrdersApi> orders = std::make_shared<ShopifyOrdersApi>(client);

    // A null pointer stands for a device without a store. The sales API comes from a factory that
    // reads the member when the provider is built; it is written this->api because the parameter
    // has the same name.
    void startWithOrders(std::shared_ptr<ShopifyOrdersApi> api)
    {
        using Factory = std::function<std::shared_ptr<ShopifySalesApi>(state::Ref&)>;
        start({state::overrideProvider(shopifySalesApiProvider, Factory([this](state::Ref&) { return this->api; })),
            state::overrideWithValue(shopifyOrdersApiProvider, std::move(api))});
    }

    // An order of today's local date by the device's clock, a minute before now.
    void sellToday(const QString& total, const QString& financial, bool online)
    {
        // The time is taken from the device's clock and stored in UTC, as the fake store's other
        // orders are.
        const QDateTime at = now.addSecs(-60);
        fakes::FakeShopifyStore::Order o;
        o.createdAt = at.toUTC().toString(Qt::ISODate);
        o.totalPrice = total;
        o.financialStatus = financial;
        o.channelInformation = QJsonObject{{"channelDefinition",
            QJsonObject{{"handle", online ? QStringLiteral("online_store") : QStringLiteral("point_of_sale")}}}};
        shopify.addOrder(o, shop);
    }

    const TodaySalesSummary& figures()
    {
        // A reference is returned, so the fallback is static and outlives the call. Tests copy the
        // result before a refresh can change it.
        const state::AsyncValue<TodaySalesSummary>& value = settled(todaySalesProvider);
        EXPECT_TRUE(value.isData()) << value.error().toStdString();
        static const TodaySalesSummary none;
        return value.valueOrNull() ? *value.valueOrNull() : none;
    }
};

} // namespace

// The paid 25.00 counts online as 2500 and the partly refunded 10.50 counts in the shop at its
// full total of 1050, giving 3550. The voided 8.00 is left out of both the values and the counts.
TEST_F(DashboardSalesDevice, TodaysTakingsSplitOnlineAndInShopAndReadEveryPageOfToday)
{
    sellToday("25.00", "PAID", true);
    sellToday("10.50", "PARTIALLY_REFUNDED", false);
    sellToday("8.00", "VOIDED", false);
    startWithOrders(orders);
    TodaySalesSummary first = figures();
    EXPECT_EQ(first.onlineOrders, 1);
    EXPECT_EQ(first.onlineValue, 2500);
    EXPECT_EQ(first.inShopOrders, 1);
    EXPECT_EQ(first.inShopValue, 1050);
    EXPECT_EQ(first.totalValue(), 3550);
    EXPECT_EQ(first.fetchedAt, now);
    // Operations and request bodies are logged in step, so the position of the query's name also
    // finds its variables. The check for 0 or more guards the lookup, as indexOf gives -1 when
    // nothing matches.
    const qsizetype asked = shopify.operations().indexOf("GetTodaysSales");
    ASSERT_GE(asked, 0);
    EXPECT_EQ(shopify.graphqlBodies()[asked].value("variables").toObject().value("query").toString(),
        "created_at:>=2026-06-10")
        << "today by the program's clock, whatever the machine's says";

    // A busy day: more orders than one page holds, every one counted.
    for (int i = 0; i < 300; ++i)
        sellToday("1.00", "PAID", false);
    // The store now holds 303 orders of today, the voided one included, which at 142 a page take
    // three requests (142, 142 and 19). In the shop that makes 1 + 300 orders and 1050 + 300 × 100
    // = 31050 pence.
    await(container->notifier(todaySalesProvider).refresh());
    const TodaySalesSummary busy = figures();
    EXPECT_EQ(busy.inShopOrders, 301);
    EXPECT_EQ(busy.inShopValue, 31050);
    EXPECT_GE(windowStarts("GetTodaysSales").size(), 3) << "pages of 142";
}

// An order exists in the fake store, so the zeros come from the absent API. The result is still
// data and carries the time it was worked out.
TEST_F(DashboardSalesDevice, WithoutAStoreTodaysTakingsAreZero)
{
    sellToday("25.00", "PAID", true);
    startWithOrders(nullptr);
    EXPECT_EQ(figures(), (TodaySalesSummary{0, 0, 0, 0, now}));
}

TEST_F(DashboardSalesDevice, TheComparisonIsWorkedFromTheKeptHistoryAndFollowsThePeriod)
{
    // 10 June 2026: this month is 1–10 June, last year by weekday 2–11 June 2025.
    order("2026-06-03T09:00:00Z", "25.00");
    // Outside 1–10 June, so the month leaves it out, but inside the three months: 2500 + 4000 =
    // 6500 further down.
    order("2026-05-20T09:00:00Z", "40.00");
    order("2025-06-04T09:00:00Z", "20.00");
    order("2025-06-01T09:00:00Z", "99.00"); // before last year's range
    order("2025-06-11T22:30:00Z", "7.00"); // 23:30 BST on the 11th: inside it
    startWithOrders(orders);
    // The history has to be loaded before there is a comparison at all; until then the provider
    // gives an empty optional.
    ASSERT_TRUE(processUntil([&] { return container->read(salesComparisonProvider).has_value(); }, 60'000));
    SalesComparison month = *container->read(salesComparisonProvider);
    EXPECT_EQ(month.current.totalPence, 2500);
    EXPECT_EQ(month.current.recordedDays, 1);
    // Last year's range is shifted by 364 days, not by date, so that weekdays line up: 1 June 2026
    // and 2 June 2025 are both Mondays. The 20.00 and the 7.00 fall inside it, hence 2700.
    EXPECT_EQ(month.prior.range, (DayRange{QDate(2025, 6, 2), QDate(2025, 6, 11)}));
    EXPECT_EQ(month.prior.totalPence, 2700);
    ASSERT_TRUE(month.change());
    EXPECT_NEAR(*month.change(), 2500.0 / 2700 - 1, 1e-9);

    container->notifier(salesComparisonPeriodProvider).set(SalesPeriod::months3);
    ASSERT_TRUE(container->read(salesComparisonProvider).has_value()) << "the kept history holds every period's days";
    const SalesComparison quarter = *container->read(salesComparisonProvider);
    EXPECT_EQ(quarter.current.range.start, QDate(2026, 3, 11));
    EXPECT_EQ(quarter.current.totalPence, 6500);
    // The longer range also takes in the 99.00 of 1 June 2025: 2000 + 9900 + 700 = 12600.
    EXPECT_EQ(quarter.prior.totalPence, 12600);
}
