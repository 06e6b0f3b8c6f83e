#include "providers/sales/sales_device.h"

#include "providers/area_registry.h"
#include "providers/full_data_sync.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/sales/sale_news.h"
#include "providers/sales/sales_history_provider.h"
#include "providers/sales/sales_logic.h"
#include "providers/sales/sales_report_providers.h"
#include "providers/sales/today_sales_provider.h"
#include "services/orders/shopify_orders_api.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

// A shop's day on the fake online store: a sale, the figures read, a second sale, and the
// news of it. Today is the machine's date (the today's takings search by it) and the
// device's clock is its noon.
struct SalesFollowNews : SalesDevice {
    std::shared_ptr<ShopifyOrdersApi> orders = std::make_shared<ShopifyOrdersApi>(client);
    QString gin = shopify.addProduct("Kestrel Gin", {"29.00"});
    QString ginVariant = shopify.product(gin).variantIds[0];

    void SetUp() override
    {
        SalesDevice::SetUp();
        now = QDateTime(QDate::currentDate(), QTime(12, 0));
    }
    void startShop()
    {
        using Sales = std::function<std::shared_ptr<ShopifySalesApi>(state::Ref&)>;
        using Orders = std::function<std::shared_ptr<ShopifyOrdersApi>(state::Ref&)>;
        // The sales area's own logic: what "Sync all data" runs of it.
        auto areas = std::make_shared<AreaRegistry>();
        registerSalesLogic(*areas);
        start({state::overrideProvider(shopifySalesApiProvider, Sales([this](state::Ref&) { return api; })),
            state::overrideProvider(shopifyOrdersApiProvider, Orders([this](state::Ref&) { return orders; })),
            state::overrideWithValue<std::shared_ptr<const AreaRegistry>>(areaRegistryProvider, std::move(areas))});
    }
    // A paid till sale of one gin at the price, a minute ago (today, however early).
    void sellGin(const QString& price)
    {
        fakes::FakeShopifyStore::OrderLine line;
        line.title = QStringLiteral("Kestrel Gin");
        line.variantId = ginVariant;
        line.quantity = 1;
        line.price = price;
        const QDateTime at = std::max(QDateTime(QDate::currentDate(), QTime(0, 0)), QDateTime::currentDateTime().addSecs(-60));
        order(at.toUTC().toString(Qt::ISODate), price, {line});
    }
    qint64 reportRevenue()
    {
        const state::AsyncValue<SalesReport> report = container->read(salesReportProvider);
        return report.isData() && report.valueOrNull() ? report.valueOrNull()->totals.revenuePence : -1;
    }
    qint64 todayTakings()
    {
        const state::AsyncValue<TodaySalesSummary> today = container->read(todaySalesProvider);
        return today.isData() && today.valueOrNull() ? today.valueOrNull()->totalValue() : -1;
    }
    qint64 historyToday()
    {
        const state::AsyncValue<SalesHistory> history = container->read(salesHistoryProvider);
        if (!history.isData() || !history.valueOrNull())
            return -1;
        return pence::fromPounds(history.valueOrNull()->value(QDateTime(QDate::currentDate(), QTime(0, 0))));
    }
    qsizetype requests() const { return shopify.operations().size(); }
};

} // namespace

TEST_F(SalesFollowNews, ASecondSaleReachesTheReportHistoryAndTodayWithoutARestart)
{
    sellGin("34.00");
    startShop();
    ASSERT_TRUE(processUntil([&] { return reportRevenue() == 3400 && todayTakings() == 3400 && historyToday() == 3400; }, 30'000))
        << reportRevenue() << " " << todayTakings() << " " << historyToday();
    const qsizetype before = requests();

    // The second sale, and its news (a till's sale, another device's or the monitor's).
    sellGin("29.00");
    container->read(saleNewsProvider)->announceNow();
    bool shownLoading = false;
    ASSERT_TRUE(processUntil([&] {
        shownLoading = shownLoading || container->read(todaySalesProvider).isLoading()
            || container->read(salesHistoryProvider).isLoading();
        return reportRevenue() == 6300 && todayTakings() == 6300 && historyToday() == 6300;
    }, 30'000)) << reportRevenue() << " " << todayTakings() << " " << historyToday();
    EXPECT_FALSE(shownLoading) << "the figures shown stay until the new ones land";
    // Only what a sale today changes is read again: today's orders, one read a figure.
    EXPECT_LE(requests() - before, 6) << shopify.operations().mid(before).join(", ").toStdString();
}

TEST_F(SalesFollowNews, SyncAllDataTellsTheFiguresAndSaysNothingOfItsOwn)
{
    sellGin("34.00");
    startShop();
    ASSERT_TRUE(processUntil([&] { return reportRevenue() == 3400 && todayTakings() == 3400; }, 30'000));
    sellGin("29.00");
    const FullSyncOutcome outcome = await(syncAllData(*container));
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_FALSE(outcome.message.contains(", ,")) << outcome.message.toStdString();
    EXPECT_TRUE(processUntil([&] { return reportRevenue() == 6300 && todayTakings() == 6300; }, 30'000))
        << reportRevenue() << " " << todayTakings();
}
