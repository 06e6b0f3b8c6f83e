/*
 * Checks which inventory source a stock setting gives and what reaches the store through it. The
 * first test calls the source and reads the outcome from the store's own state and its last
 * request. The others cover the setting that throws, a null client and the providers built on top,
 * where overriding the client provider switches between connected and offline.
 */
#include "providers/config_provider.h"
#include "providers/inventory_providers.h"
#include "services/inventory_source.h"
#include "services/shopify_fixture.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

using InventorySourceTest = ravelin::test::ShopifyFixture;

TEST_F(InventorySourceTest, TheStoreSourcePassesEachCallOn)
{
    const QString shop = store.addLocation("Shop");
    const QString gin = store.addProduct("Kestrel Gin");
    const QString variant = store.product(gin).variantIds[0];
    const QString item = store.variant(variant).itemId;
    store.stock(item, shop, 4);
    const std::shared_ptr<InventorySource> source = makeInventorySource(StockSource::shopify, service);
    await(source->adjustDeltas({{-1, item, shop}}, "Gift set: advent"));
    // This call named no reason, so the request has to carry the default; the next call gives its
    // own.
    EXPECT_EQ(lastVariables("MoveInventory").value("input").toObject().value("reason").toString(), "movement_created");
    await(source->adjustDeltas({{-1, item, shop}}, "Tasting: gin", "correction"));
    // Both adjustments count: 4 - 1 - 1 = 2.
    EXPECT_EQ(store.item(item).levels.value(shop).available, 2);
    await(source->updateVariantPrices({{gin, variant, QString("19.99"), std::nullopt, false}}));
    await(source->updateItemCost(item, 7.25));
    EXPECT_EQ(store.variant(variant).price, "19.99");
    EXPECT_EQ(store.item(item).cost, "7.25");
}

TEST_F(InventorySourceTest, AppManagedStockFailsWhetherOrNotTheStoreIsConnected)
{
    // The null client must throw as well, so the setting has to be judged before the client is.
    for (const auto& client : {service, std::shared_ptr<ShopifyService>()}) {
        try {
            makeInventorySource(StockSource::appManaged, client);
            ADD_FAILURE() << "expected a failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "App-managed stock is not yet available. Set stock source to Shopify.");
        }
    }
    // With the Shopify setting a null client gives a null source, not an error.
    EXPECT_EQ(makeInventorySource(StockSource::shopify, nullptr), nullptr);

    state::ProviderContainer appManaged({state::overrideWithValue(stockSourceProvider, StockSource::appManaged),
        state::overrideWithValue(shopifyServiceProvider, std::shared_ptr<ShopifyService>())});
    EXPECT_THROW(appManaged.read(inventorySourceProvider), Error);
}

TEST_F(InventorySourceTest, LocationsFollowTheClient)
{
    store.addLocation("Shop");
    store.addLocation("Old store", false);
    state::ProviderContainer connected({state::overrideWithValue(shopifyServiceProvider, service)});
    ASSERT_TRUE(processUntil([&] { return connected.read(locationsProvider).isData(); }));
    // The location added with false is left out, so one of the two remains.
    EXPECT_EQ(connected.read(locationsProvider).valueOrNull()->size(), 1);
    EXPECT_NE(connected.read(inventorySourceProvider), nullptr);
    state::ProviderContainer offline({state::overrideWithValue(shopifyServiceProvider, std::shared_ptr<ShopifyService>())});
    ASSERT_TRUE(processUntil([&] { return offline.read(locationsProvider).isData(); }));
    // Offline the list arrives as empty data, so a reader is not left loading or shown an error.
    EXPECT_TRUE(offline.read(locationsProvider).valueOrNull()->isEmpty());
}

} // namespace
