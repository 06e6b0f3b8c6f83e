/*
 * Checks which stock source is made for each setting and that its calls reach the online store.
 * The first tests call makeInventorySource directly, with the two APIs or with null ones. Others
 * read the same things through provider containers, overriding the client, the stock source or the
 * deployment settings. The last two check the address a client is given by the deployment and the
 * seed data of the fake store.
 */
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/platform_providers.h"
#include "services/online_store/inventory_source.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/shopify_shop_api.h"
#include "state/provider_container.h"
#include "support/source_tree.h"

#include <QFile>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Both APIs use the fixture's client, which exists by now because base classes are initialised
// first. Their requests therefore reach one store and one log.
struct InventorySourceTest : ravelin::test::ShopifyFixture {
    std::shared_ptr<ShopifyInventoryApi> inventory = std::make_shared<ShopifyInventoryApi>(client);
    std::shared_ptr<ShopifyCatalogueApi> catalogue = std::make_shared<ShopifyCatalogueApi>(client);
};

TEST_F(InventorySourceTest, TheStoreSourcePassesEachCallOn)
{
    const QString shop = store.addLocation("Shop");
    const QString gin = store.addProduct("Kestrel Gin");
    const QString variant = store.product(gin).variantIds[0];
    const QString item = store.variant(variant).itemId;
    store.stock(item, shop, 4);
    const std::shared_ptr<InventorySource> source = makeInventorySource(StockSource::shopify, inventory, catalogue);
    // No reason is given here, so the request carries the default one, checked on the next line.
    // That check has to come before the second adjustment, since lastVariables finds the latest
    // request of that name.
    await(source->adjustDeltas({{-1, item, shop}}, "Gift set: advent"));
    EXPECT_EQ(lastVariables("MoveInventory").value("input").toObject().value("reason").toString(), "movement_created");
    await(source->adjustDeltas({{-1, item, shop}}, "Tasting: gin", "correction"));
    // Two adjustments of -1 from the 4 stocked above leave 2.
    EXPECT_EQ(store.item(item).levels.value(shop).available, 2);
    await(source->updateVariantPrices({{gin, variant, QString("19.99"), std::nullopt, false}}));
    // The cost goes in as a number and the store holds it as text, while the price is text all the
    // way.
    await(source->updateItemCost(item, 7.25));
    EXPECT_EQ(store.variant(variant).price, "19.99");
    EXPECT_EQ(store.item(item).cost, "7.25");
}

TEST_F(InventorySourceTest, AppManagedStockFailsWhetherOrNotTheStoreIsConnected)
{
    // The same message is expected with and without the APIs, so the setting decides before the
    // connection is looked at.
    for (const bool connected : {true, false}) {
        try {
            makeInventorySource(StockSource::appManaged, connected ? inventory : nullptr, connected ? catalogue : nullptr);
            ADD_FAILURE() << "expected a failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "App-managed stock is not yet available. Set stock source to Shopify.");
        }
    }
    // A store that is not connected is no error under the Shopify setting: the caller gets a null
    // source and has to check for it.
    EXPECT_EQ(makeInventorySource(StockSource::shopify, nullptr, nullptr), nullptr);

    state::ProviderContainer appManaged({state::overrideWithValue(stockSourceProvider, StockSource::appManaged),
        state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    // Reading the provider passes the factory's error on to the reader.
    EXPECT_THROW(appManaged.read(inventorySourceProvider), Error);
}

TEST_F(InventorySourceTest, LocationsFollowTheClient)
{
    store.addLocation("Shop");
    store.addLocation("Old store", false);
    // The stock source comes from the store's accounting settings, which this container
    // has no store for.
    state::ProviderContainer connected({state::overrideWithValue(shopifyClientProvider, client),
        state::overrideWithValue(stockSourceProvider, StockSource::shopify)});
    // The locations are loaded asynchronously, so events are processed until the provider holds
    // data.
    ASSERT_TRUE(processUntil([&] { return connected.read(locationsProvider).isData(); }));
    // Two locations were added, but the inactive one is left out.
    EXPECT_EQ(connected.read(locationsProvider).valueOrNull()->size(), 1);
    EXPECT_NE(connected.read(inventorySourceProvider), nullptr);
    // Without a client the provider still ends in data, with an empty list, so a reader waiting
    // for isData does not wait for ever.
    state::ProviderContainer offline({state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    ASSERT_TRUE(processUntil([&] { return offline.read(locationsProvider).isData(); }));
    EXPECT_TRUE(offline.read(locationsProvider).valueOrNull()->isEmpty());
}

TEST_F(InventorySourceTest, TheDeploymentsBaseAddressReplacesTheStoresHttpsAddress)
{
    platform::DeploymentSettings deployment;
    deployment.shopifyBaseUrl = store.baseUrl().toString();
    state::ProviderContainer walked({state::overrideWithValue(deploymentSettingsProvider, deployment)});
    // The client is given the store's own domain, yet its endpoint starts with the base address
    // from the transport. Only the part before the path is replaced; the version still comes from
    // kApiVersion.
    const auto deployed = std::make_shared<ShopifyClient>(
        store.domain(), store.accessToken(), ShopifyClient::kApiVersion, walked.read(shopifyTransportProvider));
    EXPECT_EQ(deployed->endpoint().toString(), store.baseUrl().toString() + "/admin/api/2026-04/graphql.json");
    ShopifyShopApi shop(deployed);
    EXPECT_EQ(await(shop.testConnection()), "Kestrel Spirits");
    EXPECT_EQ(await(shop.getShopAddress()), "12 Harbour Street\nWhitby\nNorth Yorkshire\nYO21 3AA");

    // Default deployment settings give the transport no base address.
    state::ProviderContainer application({state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings{})});
    EXPECT_TRUE(application.read(shopifyTransportProvider).baseUrl.isEmpty());
}

TEST_F(InventorySourceTest, TheSeedCatalogueOfTheStandAloneStoreLoads)
{
    QFile seed(test::sourcePath(QStringLiteral("tests/fakes/data/fake_shopify_seed.json")));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    store.loadSeed(QJsonDocument::fromJson(seed.readAll()).object());
    // makeClient reads the domain and the access token from the store when it is called, so the
    // client is made again once the seed has been loaded.
    client = makeClient();
    const Catalogue products = await(ShopifyCatalogueApi(client).getProducts());
    ASSERT_EQ(products.size(), 4);
    EXPECT_EQ(products[0]->suppliers, "Ward Wines");
    // Prices are compared as text, but the unit cost on the next line is a number.
    EXPECT_EQ(products[0]->variants[1].compareAtPrice, "38.00");
    EXPECT_EQ(products[0]->variants[1].unitCost, 17.4);
    EXPECT_EQ(products[0]->variants[1].inventoryLevels.size(), 2);
    EXPECT_EQ(products[3]->status, "DRAFT");
    EXPECT_EQ(await(ShopifyInventoryApi(client).getLocations()).size(), 3);
}

} // namespace
