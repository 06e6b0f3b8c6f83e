/*
 * Checks how counts are corrected for the sales made while a stock take was going on, run against
 * a fake store. A test stocks variants at one location, adds orders at chosen times, then passes
 * the items to reconcileWithSales through the fixture. The result holds, for each item in the
 * order passed, the count, the units sold since and the final quantity, and from it the stock
 * corrections are made. A variant has to exist before a sale of it, because the order line carries
 * its id.
 */
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/orders/shopify_orders_api.h"
#include "services/stock/stock_take_errors.h"
#include "services/stock/stock_take_reconciliation.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;

namespace {

// Counts made on 1 March 2026, London in winter: local time is UTC.
QDateTime at(int hour, int minute = 0) { return QDateTime(QDate(2026, 3, 1), QTime(hour, minute)); }

struct ReconciliationFixture : ravelin::test::ShopifyFixture {
    std::shared_ptr<ShopifyInventoryApi> inventory = std::make_shared<ShopifyInventoryApi>(client);
    std::shared_ptr<ShopifyOrdersApi> orders = std::make_shared<ShopifyOrdersApi>(client);
    QString shop = store.addLocation("Shop Floor");
    QString bar = store.addLocation("Bar");

    // Stock belongs to the inventory item and not to the variant, so the variant's itemId is
    // looked up before the quantity is set.
    QString variant(const QString& title, qint64 available)
    {
        const QString variant = store.product(store.addProduct(title)).variantIds[0];
        store.stock(store.variant(variant).itemId, shop, available);
        return variant;
    }
    // A sale of the variant at the location, at the local time given.
    void sell(const QString& variantId, qint64 quantity, const QDateTime& when, const QString& location = {})
    {
        FakeShopifyStore::Order order;
        // The text ends in a literal Z, so the local time has to be turned into UTC first or the
        // order would shift by the zone's offset.
        order.createdAt = when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        order.lines = {{{}, "Sold", variantId, quantity}};
        store.addOrder(order, location.isEmpty() ? shop : location);
    }
    // The status follows from the count alone: an item with a count but no time is still counted,
    // which is the case of a count that no sales can be matched to.
    static StockTakeItem counted(const QString& variantId, std::optional<qint64> count, std::optional<QDateTime> when)
    {
        StockTakeItem item;
        item.variantId = variantId;
        item.status = count ? StockTakeItemStatus::counted : StockTakeItemStatus::pending;
        item.countedQty = count;
        item.countedAt = when;
        return item;
    }
    StockTakeReconciliation reconcile(const QList<StockTakeItem>& items)
    {
        return await(reconcileWithSales(inventory, orders, items, shop));
    }
};

} // namespace

TEST_F(ReconciliationFixture, EachItemLosesTheSalesMadeAfterItsOwnCount)
{
    const QString gin = variant("Kestrel Gin", 8);
    const QString rum = variant("Harbour Rum", 0);
    const QString vodka = variant("Estuary Vodka", 4);
    const QString whisky = variant("Moor Whisky", 6);
    const QString port = variant("Old Port", 20);
    const QString brandy = variant("Cellar Brandy", 9);
    sell(gin, 2, at(9, 30));
    sell(gin, 1, at(8, 59)); // before the count
    sell(rum, 3, at(10, 0));
    sell(vodka, 1, at(9, 30)); // after the earliest count, before vodka's own
    sell(vodka, 1, at(11, 30));
    sell(whisky, 5, at(12, 0), bar); // from another location
    sell(brandy, 1, at(9, 45));
    // The minutes run from 09:01 to 09:50 and then from 09:01 to 09:10 again, so all 60 sales fall
    // after the 09:00 count and some share a time.
    for (int i = 0; i < 60; ++i)
        sell(port, 1, at(9, 1 + i % 50));

    // The final quantity is the count less the sales, kept between 0 and 99,999: 10 - 2 = 8, 1 - 3
    // gives 0, and 250,000 gives 99,999. Brandy has a sale at 09:45, but without a count time
    // nothing is subtracted and 7 stays 7.
    struct Row {
        const char* name;
        StockTakeItem item;
        qint64 sold;
        qint64 finalQty;
    } rows[] = {
        {"10 counted at 09:00, 2 sold since", counted(gin, 10, at(9)), 2, 8},
        {"1 counted, 3 sold since", counted(rum, 1, at(9)), 3, 0},
        {"250000 counted, none sold", counted(whisky, 250'000, at(9)), 0, 99'999},
        {"counted at 11:00, only its own later sales", counted(vodka, 5, at(11)), 1, 4},
        {"60 orders since the count, every one subtracted", counted(port, 70, at(9)), 60, 10},
        {"no count time, no sales", counted(brandy, 7, std::nullopt), 0, 7},
        {"not counted", counted(brandy, std::nullopt, std::nullopt), 0, 0},
    };
    QList<StockTakeItem> items;
    for (const Row& row : rows)
        items.append(row.item);
    const StockTakeReconciliation reconciliation = reconcile(items);
    // The loop below pairs results with rows by index, so a shorter result must stop the test
    // here.
    ASSERT_EQ(reconciliation.items.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(reconciliation.items[i].counted, rows[i].item.countedQty.value_or(0));
        EXPECT_EQ(reconciliation.items[i].sold, rows[i].sold);
        EXPECT_EQ(reconciliation.items[i].finalQty, rows[i].finalQty);
    }
    // One request of sales for every item, from the earliest count; the available
    // quantities, read first, are what the corrections expect.
    EXPECT_EQ(count("GetVariantSales"), 4); // 60 + 8 orders, 19 a page
    // 09:00 is the earliest count time. Vodka's 09:30 sale is therefore inside the search, and
    // only its own 11:00 count time keeps it from being subtracted.
    EXPECT_EQ(lastVariables("GetVariantSales").value("query"), "created_at:>2026-03-01T09:00:00Z");
    EXPECT_EQ(store.operations().first(), "GetVariantStock");
    // The quantity given for gin replaces its final 8, so its correction sets 7 and expects 8
    // available. Rum has none given and keeps its final 0.
    const QList<StockCorrection> corrections = reconciliation.corrections({{gin, 7}});
    EXPECT_EQ(corrections[0], (StockCorrection{gin, 7, 8}));
    EXPECT_EQ(corrections[1], (StockCorrection{rum, 0, 0}));
}

TEST_F(ReconciliationFixture, NoCountTimeAsksForNoSalesAndNoStoreFailsAtOnce)
{
    const QString gin = variant("Kestrel Gin", 8);
    const StockTakeReconciliation reconciliation = reconcile({counted(gin, 5, std::nullopt)});
    // The last figure is the 8 available in the store, which is read even when no sales are asked
    // for.
    EXPECT_EQ(reconciliation.items.value(0), (ReconciledItem{gin, 5, 0, 5, 8}));
    EXPECT_EQ(store.operations(), QStringList{"GetVariantStock"});

    try {
        await(reconcileWithSales(nullptr, orders, {counted(gin, 5, at(9))}, shop));
        ADD_FAILURE() << "expected a failure";
    } catch (...) {
        EXPECT_EQ(StockTakeError::textOf(std::current_exception()), "Exception: Shopify service not available");
    }
}
