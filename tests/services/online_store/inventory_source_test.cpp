#include "providers/config_provider.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/platform_providers.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "services/online_store/inventory_source.h"
#include "services/online_store/shopify_fixture.h"
#include "state/provider_container.h"

#include <QFile>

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
    EXPECT_EQ(lastVariables("MoveInventory").value("input").toObject().value("reason").toString(), "movement_created");
    await(source->adjustDeltas({{-1, item, shop}}, "Tasting: gin", "correction"));
    EXPECT_EQ(store.item(item).levels.value(shop).available, 2);
    await(source->updateVariantPrices({{gin, variant, QString("19.99"), std::nullopt, false}}));
    await(source->updateItemCost(item, 7.25));
    EXPECT_EQ(store.variant(variant).price, "19.99");
    EXPECT_EQ(store.item(item).cost, "7.25");
}

TEST_F(InventorySourceTest, AppManagedStockFailsWhetherOrNotTheStoreIsConnected)
{
    for (const auto& client : {service, std::shared_ptr<ShopifyService>()}) {
        try {
            makeInventorySource(StockSource::appManaged, client);
            ADD_FAILURE() << "expected a failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "App-managed stock is not yet available. Set stock source to Shopify.");
        }
    }
    EXPECT_EQ(makeInventorySource(StockSource::shopify, nullptr), nullptr);

    state::ProviderContainer appManaged({state::overrideWithValue(stockSourceProvider, StockSource::appManaged),
        state::overrideWithValue(shopifyServiceProvider, std::shared_ptr<ShopifyService>())});
    EXPECT_THROW(appManaged.read(inventorySourceProvider), Error);
}

TEST_F(InventorySourceTest, LocationsFollowTheClient)
{
    store.addLocation("Shop");
    store.addLocation("Old store", false);
    // The stock source comes from the store's accounting settings, which this container
    // has no store for.
    state::ProviderContainer connected({state::overrideWithValue(shopifyServiceProvider, service),
        state::overrideWithValue(stockSourceProvider, StockSource::shopify)});
    ASSERT_TRUE(processUntil([&] { return connected.read(locationsProvider).isData(); }));
    EXPECT_EQ(connected.read(locationsProvider).valueOrNull()->size(), 1);
    EXPECT_NE(connected.read(inventorySourceProvider), nullptr);
    state::ProviderContainer offline({state::overrideWithValue(shopifyServiceProvider, std::shared_ptr<ShopifyService>())});
    ASSERT_TRUE(processUntil([&] { return offline.read(locationsProvider).isData(); }));
    EXPECT_TRUE(offline.read(locationsProvider).valueOrNull()->isEmpty());
}

TEST_F(InventorySourceTest, TheDeploymentsBaseAddressReplacesTheStoresHttpsAddress)
{
    platform::DeploymentSettings deployment;
    deployment.shopifyBaseUrl = store.baseUrl().toString();
    state::ProviderContainer walked({state::overrideWithValue(deploymentSettingsProvider, deployment)});
    ShopifyService client(store.domain(), store.accessToken(), ShopifyService::kApiVersion, walked.read(shopifyTransportProvider));
    EXPECT_EQ(client.endpoint().toString(), store.baseUrl().toString() + "/admin/api/2026-04/graphql.json");
    EXPECT_EQ(await(client.testConnection()), "Kestrel Spirits");
    EXPECT_EQ(await(client.getShopAddress()), "12 Harbour Street\nWhitby\nNorth Yorkshire\nYO21 3AA");

    state::ProviderContainer application({state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings{})});
    EXPECT_TRUE(application.read(shopifyTransportProvider).baseUrl.isEmpty());
}

TEST_F(InventorySourceTest, TheSeedCatalogueOfTheStandAloneStoreLoads)
{
    QFile seed(QStringLiteral(RAVELIN_SOURCE_DIR) + "/tests/fakes/data/fake_shopify_seed.json");
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    store.loadSeed(QJsonDocument::fromJson(seed.readAll()).object());
    service = makeService();
    const Catalogue products = await(service->getProducts());
    ASSERT_EQ(products.size(), 4);
    EXPECT_EQ(products[0]->suppliers, "Ward Wines");
    EXPECT_EQ(products[0]->variants[1].compareAtPrice, "38.00");
    EXPECT_EQ(products[0]->variants[1].unitCost, 17.4);
    EXPECT_EQ(products[0]->variants[1].inventoryLevels.size(), 2);
    EXPECT_EQ(products[3]->status, "DRAFT");
    EXPECT_EQ(await(service->getLocations()).size(), 3);
}

} // namespace
