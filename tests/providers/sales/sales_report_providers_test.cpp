/*
 * Checks how the sales report is built from the orders of a period, and how often those orders are
 * read from the store. A test places orders, calls startReport() to put the fixture's own orders
 * API in place, and waits in settledReport() for loading to end. The report and its filter options
 * both rest on the orders kept for the range, so counting requests shows whether a change read the
 * store again or used what was there.
 */
#include "providers/sales/sales_device.h"

#include "providers/accounting/accounting_period_provider.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/sales/sales_report_providers.h"
#include "services/orders/shopify_orders_api.h"

using namespace ravelin;
using namespace ravelin::test;
using Fault = fakes::FakeShopifyStore::Fault;

namespace {

// The sales report's reads on the fake online store, the device's clock on 10 June 2026.
struct SalesReportDevice : SalesDevice {
    QString gin = shopify.addProduct("Kestrel Gin", {"30.00"});
    // Needs gin to be set first; members are initialised in the order they are declared, so these
    // two can't be swapped.
    QString ginVariant = shopify.product(gin).variantIds[0];
    std::shared_ptr<ShopifyOrdersApi> orders = std::make_shared<ShopifyOrdersApi>(client);
    bool connected = true;

    void startReport()
    {
        using Factory = std::function<std::shared_ptr<ShopifyOrdersApi>(state::Ref&)>;
        // The flag is looked at when the provider is built, so a test has to clear connected
        // before the report is first read. A null API stands for a shop without a connection.
        start({state::overrideProvider(shopifyOrdersApiProvider, Factory([this](state::Ref&) {
            return connected ? orders : nullptr;
        }))});
    }

    // The price sold at is passed in apart from the product's own 30.00, so a test can tell the
    // two apart.
    fakes::FakeShopifyStore::OrderLine ginLine(qint64 quantity, const QString& soldAt)
    {
        fakes::FakeShopifyStore::OrderLine line;
        line.title = QStringLiteral("Kestrel Gin");
        line.variantId = ginVariant;
        line.quantity = quantity;
        line.price = soldAt;
        return line;
    }

    // The result refers to the member report, and the next call overwrites it, so finish with one
    // result before asking for another. If loading never ends, a failure is recorded and the value
    // is returned as it stands.
    const state::AsyncValue<SalesReport>& settledReport()
    {
        EXPECT_TRUE(processUntil([&] { return !container->read(salesReportProvider).isLoading(); }));
        report = container->read(salesReportProvider);
        return report;
    }
    qsizetype requests(const QString& operation) const { return shopify.operations().count(operation); }

    state::AsyncValue<SalesReport> report;
};

TEST_F(SalesReportDevice, WithoutAStoreConnectionTheReportIsEmpty)
{
    order("2026-06-03T11:00:00Z", "30.00", {ginLine(1, "30.00")});
    connected = false;
    startReport();
    const state::AsyncValue<SalesReport>& shown = settledReport();
    ASSERT_TRUE(shown.isData());
    EXPECT_EQ(shown.valueOrNull()->totals.units, 0);
    EXPECT_EQ(shown.valueOrNull()->totals.revenuePence, 0);
    // The order above is in the store, yet not a single request is made: the empty report comes
    // from the missing connection and not from an empty answer.
    EXPECT_EQ(shopify.operations().size(), 0);
}

// This month's orders are read lean, ten lines with each order and the rest after; the
// revenue is what each line was sold at, not the variant's price today.
TEST_F(SalesReportDevice, TheMonthIsReadLeanWithLongOrdersFollowedUpAtTheirSoldPrices)
{
    QList<fakes::FakeShopifyStore::OrderLine> many;
    for (int n = 0; n < 23; ++n)
        many.append(ginLine(1, "25.00"));
    order("2026-06-03T11:00:00Z", "575.00", many);
    order("2026-06-04T11:00:00Z", "30.00", {ginLine(1, "30.00")}, {"staff:Ada"});
    // The two units at 30.00 count as 6000 pence although the order is given a total of 30.00, so
    // revenue is added up from the lines.
    order("2026-06-09T23:30:00Z", "30.00", {ginLine(2, "30.00")}); // 00:30 on 10 June in London
    order("2026-05-30T11:00:00Z", "30.00", {ginLine(5, "30.00")}); // last month
    startReport();
    const state::AsyncValue<SalesReport>& shown = settledReport();
    ASSERT_TRUE(shown.isData()) << shown.error().toStdString();
    const SalesReport& r = *shown.valueOrNull();
    EXPECT_EQ(r.totals.units, 23 + 1 + 2);
    // 57500 + 3000 + 6000 = 66500 pence. At the product's price of 30.00 the first order alone
    // would come to 69000.
    EXPECT_EQ(r.totals.revenuePence, 23 * 2500 + 3000 + 6000);
    EXPECT_EQ(r.totals.orderCount(), 3);
    ASSERT_FALSE(r.byBucket.isEmpty());
    EXPECT_EQ(r.byBucket.last().key, "2026-06-10") << "bucketed by the local date";
    EXPECT_EQ(requests("GetReportOrders"), 1);
    EXPECT_EQ(requests("ReportOrderLines"), 1) << "14 more lines in one page";
    EXPECT_EQ(requests("GetOrders"), 0) << "no whole-order read";

    // Read without waiting, since the options come from the same orders the settled report has
    // already loaded.
    const state::AsyncValue<SalesFilterOptions> options = container->read(salesFilterOptionsProvider);
    ASSERT_TRUE(options.isData());
    // Ada comes from the order's staff tag. Orders without such a tag are gathered under
    // Unattributed, so they can still be filtered for.
    EXPECT_EQ(options.valueOrNull()->salespeople, (QStringList{"Ada", "Unattributed"}));

    // A filter change builds again from the orders kept.
    container->notifier(salesReportFilterProvider).set(SalesReportFilter().copyWith({.salespeople = QStringList{"Ada"}}));
    EXPECT_EQ(settledReport().valueOrNull()->totals.units, 1);
    EXPECT_EQ(requests("GetReportOrders"), 1);
}

// A range that holds today is read again when shown 15 minutes later; a past range is
// kept, and going back to it reads nothing.
TEST_F(SalesReportDevice, TheCurrentRangeIsReadAgainWhenStaleAndPastRangesAreKept)
{
    order("2026-06-03T11:00:00Z", "30.00", {ginLine(1, "30.00")});
    startReport();
    ASSERT_TRUE(settledReport().isData());
    EXPECT_EQ(requests("GetReportOrders"), 1);

    order("2026-06-10T10:30:00Z", "30.00", {ginLine(2, "30.00")});
    now = now.addSecs(14 * 60);
    refreshStalePeriodOrders(*container);
    EXPECT_EQ(settledReport().valueOrNull()->totals.units, 1) << "fresh enough";
    // 14 minutes and these 60 seconds make exactly 15, the point at which the orders count as
    // stale.
    now = now.addSecs(60);
    refreshStalePeriodOrders(*container);
    // Waits for the new total of 1 + 2 = 3 itself, as the end of loading alone would not tell the
    // new report from the old one.
    EXPECT_TRUE(processUntil([&] { return container->read(salesReportProvider).valueOr({}).totals.units == 3; }));
    EXPECT_EQ(requests("GetReportOrders"), 2);

    container->notifier(accountingPeriodProvider).set(AccountingPeriod::lastMonth);
    ASSERT_TRUE(settledReport().isData());
    EXPECT_EQ(requests("GetReportOrders"), 3);
    now = now.addSecs(3600);
    // Last month is on show here and an hour has passed, but its range does not hold today, so its
    // age does not matter.
    refreshStalePeriodOrders(*container);
    // Nothing reads the report between the two changes, so the count below speaks for the return
    // to last month.
    container->notifier(accountingPeriodProvider).set(AccountingPeriod::thisMonth);
    container->notifier(accountingPeriodProvider).set(AccountingPeriod::lastMonth);
    ASSERT_TRUE(settledReport().isData());
    EXPECT_EQ(requests("GetReportOrders"), 3) << "last month is kept as read";
}

TEST_F(SalesReportDevice, AFailedReadIsTheReportsErrorUntilRetried)
{
    order("2026-06-03T11:00:00Z", "30.00", {ginLine(1, "30.00")});
    // The fault meets one request only, which lets the retry further down succeed.
    shopify.inject({.kind = Fault::Kind::GraphqlErrors, .match = "GetReportOrders", .messages = {"Internal error"}});
    startReport();
    const state::AsyncValue<SalesReport>& failed = settledReport();
    ASSERT_TRUE(failed.hasError());
    EXPECT_TRUE(container->read(salesFilterOptionsProvider).hasError());
    // The retry has to start at the orders of the range shown, where the error arose. The report
    // and the filter options only pass that error on.
    container->invalidate(periodOrdersProvider(container->read(salesReportRangeProvider)));
    EXPECT_TRUE(processUntil([&] { return container->read(salesReportProvider).isData(); }));
    EXPECT_EQ(container->read(salesReportProvider).valueOrNull()->totals.units, 1);
}

} // namespace
