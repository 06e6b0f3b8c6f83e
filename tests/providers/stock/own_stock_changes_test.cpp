/*
 * Checks that a till's catalogue follows the stock this till itself sells, moves or corrects, and
 * that a stock count goes by the shop's figures instead. Sales enter through the paid sale feed,
 * transfers and corrections through the inventory API, and cached() reads back the result. The
 * stored copy can lag behind the one in memory, so tests wait for it.
 */
#include "providers/stock/stock_take_fixture.h"

#include "models/pos/paid_sale.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/pos/paid_sale_feed.h"
#include "services/online_store/catalogue_cache.h"
#include "services/online_store/shopify_inventory_api.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

// What this device sells, moves and corrects shows in its cached catalogue at once, and
// a count starts from the store's stock, so an exact count after a sale is no shortage.
struct OwnStockChanges : StockTakeShop {
    // The variants are added before the device exists, so that its first catalogue holds them: gin
    // 8 in the shop, rum 6 in the shop and 3 in the bar.
    void SetUp() override
    {
        gin = addVariant("Kestrel Dry Gin", 8);
        rum = addVariant("Harrier Rum", 6, "12.00", 3);
        here = device("till-1");
        // Both locations are set before any sale, as a bar tab's lines name none and are taken
        // from the bar.
        here->container->notifier(shopLocationIdProvider).set(shop);
        here->container->notifier(barLocationIdProvider).set(bar);
        keep = here->container->listen(productsProvider, [](const auto&, const auto&) {});
        ASSERT_TRUE(processUntil([&] { return here->container->read(productsProvider).hasValue(); }));
    }
    // The available stock of the variant at the location, as this device's catalogue
    // holds it in memory and in its cache.
    std::pair<qint64, qint64> cached(const QString& variantId, const QString& locationId)
    {
        // Returns -1 when the variant or the location is not found, which keeps a missing entry
        // apart from a stock of 0.
        const auto availableIn = [&](const Catalogue& catalogue) -> qint64 {
            for (const ProductRecord& product : catalogue)
                for (const ProductVariant& variant : product->variants)
                    if (variant.id == variantId)
                        for (const InventoryLevel& level : variant.inventoryLevels)
                            if (level.locationId == locationId)
                                return level.available;
            return -1;
        };
        const qint64 shown = availableIn(here->container->read(productsProvider).valueOr({}));
        // Reads the box through a cache object of its own, so the second number is what was really
        // written.
        const CachedCatalogue kept = await(CatalogueCache(here->boxes.box("products_cache")).read());
        return {shown, availableIn(kept.all)};
    }
    // Every sale made here has the same key, so a test that publishes a second, different sale
    // must give it another.
    PaidSale saleOf(const QList<std::pair<QString, qint64>>& lines, bool barTab = false)
    {
        PaidSale sale;
        sale.saleKey = QStringLiteral("sale-1");
        sale.barTab = barTab;
        for (const auto& [variantId, quantity] : lines)
            sale.lines.append(PaidSaleLine{.title = "line", .quantity = quantity, .variantId = variantId,
                .locationId = barTab ? std::nullopt : std::optional<QString>(shop)});
        return sale;
    }

    QString gin;
    QString rum;
    std::unique_ptr<StockTakeDevice> here;
    // Declared after the device, so it is destroyed first and never outlives the container it
    // listens to.
    state::Subscription keep;
};

TEST_P(OwnStockChanges, APaidSaleLowersTheCachedStockOnceAtItsLocations)
{
    PaidSaleFeed& feed = *here->container->read(paidSaleFeedProvider);
    PaidSale sale = saleOf({{gin, 1}, {rum, 2}});
    // This line and the next have no variant id, so there is no stock to lower for them.
    sale.lines.append(PaidSaleLine{.title = "Kestrel Gift Card", .quantity = 1, .giftCard = true});
    sale.lines.append(PaidSaleLine{.title = "Custom", .quantity = 1});
    feed.publish(sale);
    // Gin goes from 8 to 7 and rum from 6 to 4, at once in memory.
    EXPECT_EQ(cached(gin, shop).first, 7);
    EXPECT_EQ(cached(rum, shop).first, 4);
    EXPECT_EQ(cached(rum, bar).first, 3) << "only where it was sold from";
    ASSERT_TRUE(processUntil([&] { return cached(gin, shop).second == 7 && cached(rum, shop).second == 4; }));
    feed.publish(sale);
    EXPECT_EQ(cached(gin, shop).first, 7) << "a sale published again is not taken twice";

    // A bar tab's lines without a location come from the bar.
    PaidSale tab = saleOf({{rum, 1}}, true);
    tab.saleKey = QStringLiteral("tab-1");
    feed.publish(tab);
    EXPECT_EQ(cached(rum, bar).first, 2);
}

TEST_P(OwnStockChanges, TransfersAndCorrectionsSentFromThisDeviceShowAtOnce)
{
    const std::shared_ptr<ShopifyInventoryApi> api = here->container->read(shopifyInventoryApiProvider);
    ASSERT_TRUE(api);
    // Moving 2 takes the shop from 6 to 4 and the bar from 3 to 5.
    await(api->moveInventory({{itemOf(rum), shop, bar, 2}}, "Restock 02/06/2025"));
    EXPECT_TRUE(processUntil([&] { return cached(rum, shop).first == 4 && cached(rum, bar).first == 5; }));
    // A correction sets the level and does not add to it: 11 replaces 8.
    await(api->setInventoryLevels({{itemOf(gin), shop, 11, std::nullopt}}));
    EXPECT_TRUE(processUntil([&] { return cached(gin, shop).first == 11; }));
    EXPECT_TRUE(processUntil([&] { return cached(gin, shop).second == 11 && cached(rum, bar).second == 5; }));
}

TEST_P(OwnStockChanges, ACountStartsFromTheStoresStockWhateverTheCacheSays)
{
    // Sold on another till since this one last downloaded: its cache still says 8 and 6.
    store.stock(itemOf(gin), shop, 7);
    // Changed in the store directly, so this till is not told.
    store.stock(itemOf(rum), shop, 5);
    ASSERT_EQ(cached(gin, shop).first, 8);
    const QString id = await(here->engine().createSession({}, shop, "Shop Floor", StockTakeType::full, 20, false));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(here->item(gin).expectedQty, 7);
    EXPECT_EQ(here->item(rum).expectedQty, 5);
    EXPECT_EQ(here->item(rum).onHandQty, 5) << "on hand moves with it";

    // An exact count is no discrepancy.
    await(here->engine().updateCount(gin, 7));
    // Measured against the cached 8, this count of 7 would have shown one bottle short.
    EXPECT_FALSE(here->item(gin).hasDiscrepancy());
}

// The tests take their backend from here, and the local one is the only one given.
INSTANTIATE_TEST_SUITE_P(Backends, OwnStockChanges, ::testing::Values(Backend::Local), backendName);

} // namespace
