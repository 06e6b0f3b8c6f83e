#include "services/online_store/shopify_fixture.h"
#include "services/orders/shopify_orders_api.h"
#include "services/stock/restock_sales.h"

#include <QTimeZone>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;

namespace {

struct RestockSalesTest : ravelin::test::ShopifyFixture {
    std::shared_ptr<ShopifyOrdersApi> api = std::make_shared<ShopifyOrdersApi>(client);
    QString shop = store.addLocation("Shop");
    QString gin = store.product(store.addProduct("Kestrel Gin", {"30.00"})).variantIds[0];
    QString rum = store.product(store.addProduct("Spiced Rum", {"28.00"})).variantIds[0];

    void addOrder(const QString& createdAt, QList<FakeShopifyStore::OrderLine> lines)
    {
        FakeShopifyStore::Order order;
        order.createdAt = createdAt;
        order.lines = std::move(lines);
        store.addOrder(order, shop);
    }
};

} // namespace

TEST_F(RestockSalesTest, TheOrdersSinceTheUtcDayAreTalliedFromTheirLines)
{
    store.variant(gin).sku = "KG";
    addOrder("2025-06-09T23:40:00Z", {{{}, "Kestrel Gin", gin, 2, "30.00", {}, false, {}}});
    addOrder("2025-06-10T10:00:00Z", {{{}, "Kestrel Gin", gin, 1, "30.00", {}, false, {}}, {{}, "Spiced Rum", rum, 4, "28.00", {}, false, {}}});
    // 00:30 in summer time is 23:30 UTC the day before: the search asks for orders after
    // that UTC day, as the store reads "created_at:>" with a day.
    const QDateTime since(QDate(2025, 6, 10), QTime(0, 30), QTimeZone("Europe/London"));
    const SoldTally tally = await(restock::soldSince(api, since));
    EXPECT_EQ(lastVariables("GetOrderLines").value("query"), "created_at:>2025-06-09");
    EXPECT_EQ(lastVariables("GetOrderLines").value("first"), 9);
    EXPECT_EQ(count("GetOrders"), 0);
    EXPECT_EQ(tally.soldOf(QStringLiteral("KG"), rum), 1);
    EXPECT_EQ(tally.soldOf(std::nullopt, gin), 1);
    EXPECT_EQ(tally.soldOf(QStringLiteral("RUM"), rum), 4);
    // Counted by the keys the lines were read with, none by text.
    EXPECT_TRUE(tally.keys);
    EXPECT_TRUE(tally.bySku.isEmpty() && tally.byVariantId.isEmpty());
}
