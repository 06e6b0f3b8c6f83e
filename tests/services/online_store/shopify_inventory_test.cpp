/*
 * Drives the inventory API against a fake online store and checks both the requests sent and the
 * stock left behind. Moves and adjustments first read the quantity at each location and then send
 * one write that names those quantities, so a change in between makes the store refuse it. Setting
 * stock skips the read and overwrites. The store's log of operations shows which requests were
 * made, and the tests clear it where earlier calls would blur the count.
 */
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using Fault = FakeShopifyStore::Fault;

namespace {

// The order of the members matters, as each initialiser uses those before it: the variant is
// looked up from the product and the item from the variant. The gin starts with 5 at the shop and
// 12 in the warehouse. It has no level at the bar, which the tests of unstocked locations rely on.
struct InventoryFixture : ravelin::test::ShopifyFixture {
    ShopifyInventoryApi inventory{client};
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Bar");
    QString warehouse = store.addLocation("Warehouse");
    QString gin = store.addProduct("Kestrel Gin");
    QString variant = store.product(gin).variantIds[0];
    QString item = store.variant(variant).itemId;

    InventoryFixture()
    {
        store.stock(item, shop, 5);
        store.stock(item, warehouse, 12);
    }
    // Looks into the store's own state and sends no request, so it adds nothing to the log of
    // operations.
    qint64 available(const QString& location) { return store.item(item).levels.value(location).available; }
};

TEST_F(InventoryFixture, AMoveReadsEachStartingQuantityAndMovesBothSidesInOneWrite)
{
    await(inventory.moveInventory({{item, warehouse, shop, 3}}, "Restock 01/02/2026"));
    // There is one read for each location, then a single write for both sides, so stock cannot
    // leave the warehouse without reaching the shop.
    EXPECT_EQ(store.operations(), (QStringList{"GetInventoryLevels", "GetInventoryLevels", "MoveInventory"}));
    EXPECT_EQ(store.graphqlBodies()[0].value("variables").toObject(),
        (QJsonObject{{"ids", QJsonArray{item}}, {"locationId", warehouse}}));
    const QJsonObject input = lastVariables("MoveInventory").value("input").toObject();
    EXPECT_EQ(input.value("reason").toString(), "movement_created");
    EXPECT_EQ(input.value("name").toString(), "available");
    // The slashes of the date are encoded as well, otherwise they would split the reference into
    // further path segments.
    EXPECT_EQ(input.value("referenceDocumentUri").toString(), "logistics://transfer/Restock%2001%2F02%2F2026");
    // The side that gives comes first. Each change carries the quantity just read, 12 and 5, for
    // the store to compare before it applies -3 and +3, which gives 9 and 8.
    EXPECT_EQ(input.value("changes").toArray(),
        (QJsonArray{QJsonObject{{"inventoryItemId", item}, {"locationId", warehouse}, {"delta", -3}, {"changeFromQuantity", 12}},
            QJsonObject{{"inventoryItemId", item}, {"locationId", shop}, {"delta", 3}, {"changeFromQuantity", 5}}}));
    EXPECT_EQ(available(warehouse), 9);
    EXPECT_EQ(available(shop), 8);
}

TEST(ShopifyReferences, ReferencesArePercentEncodedByteByByte)
{
    EXPECT_EQ(ShopifyInventoryApi::encodeUriComponent("Restock 01/02/2026"), "Restock%2001%2F02%2F2026");
    // Characters outside ASCII are encoded as their UTF-8 bytes: the arrow U+2192 becomes the
    // three bytes E2 86 92. Letters, digits and the marks at the end of the text stay as they are.
    EXPECT_EQ(ShopifyInventoryApi::encodeUriComponent("Bottle\u2192bar \u2014 A-Z_a.z!~*'()"),
        "Bottle%E2%86%92bar%20%E2%80%94%20A-Z_a.z!~*'()");
}

TEST_F(InventoryFixture, AConcurrentSaleMakesTheAdjustmentFailAndChangesNothing)
{
    // A till sells a bottle at the shop between the client's read and its write.
    store.onAnswered([&](const QString& operation) {
        // The hook runs after each answer, and there are two reads. Asking for exactly 5 makes the
        // sale happen once, after the first read, because available is 4 from then on. The shop's
        // line stands first in the adjustment so that its 5 has been read by then.
        if (operation == "GetInventoryLevels" && available(shop) == 5)
            store.createOrder(item, shop, 1);
    });
    EXPECT_EQ(failureOf(inventory.adjustInventoryDeltas({{-2, item, shop}, {2, item, warehouse}}, "correction", "Tasting: gin")),
        "Transfer failed: The compare quantity no longer matches the quantity in stock.");
    EXPECT_EQ(available(shop), 4); // the sale only
    // The warehouse side would have matched, but both sides are refused together.
    EXPECT_EQ(available(warehouse), 12);
    // An order that is not yet fulfilled moves a bottle from available to committed and leaves on
    // hand alone: 4 and 1 still make 5.
    EXPECT_EQ(store.item(item).levels.value(shop).onHand, 5);
    EXPECT_EQ(store.item(item).levels.value(shop).committed, 1);
    store.onAnswered({});
    // Fulfilling takes the bottle off on hand, from 5 to 4. Available fell when the order was made
    // and does not fall again.
    store.fulfilOrder(item, shop, 1);
    EXPECT_EQ(store.item(item).levels.value(shop).onHand, 4);

    // An item not stocked at its location is refused before anything is written, with
    // the lines the store does not stock.
    store.clearLog();
    try {
        // The shop's line could be carried out alone, but the bar has no level, so the whole
        // adjustment is refused. The exception lists only the line at fault.
        await(inventory.adjustInventoryDeltas({{-1, item, shop}, {1, item, bar}}, "received", "Received from Ward"));
        ADD_FAILURE() << "an adjustment at a location that does not stock the item went through";
    } catch (const InventoryNotStockedException& e) {
        EXPECT_EQ(e.message(), "Transfer failed: an item is not stocked at the location it is moved to or from.");
        ASSERT_EQ(e.notStocked().size(), 1);
        EXPECT_EQ(e.notStocked()[0].inventoryItemId, item);
        EXPECT_EQ(e.notStocked()[0].locationId, bar);
    }
    // Both locations were read and no MoveInventory followed, so the refusal comes from the client
    // and not from the store.
    EXPECT_EQ(store.operations(), (QStringList{"GetInventoryLevels", "GetInventoryLevels"}));
    EXPECT_EQ(available(shop), 4);

    // An item the store does not know fails before anything is written.
    store.clearLog();
    EXPECT_EQ(failureOf(inventory.adjustInventoryDeltas({{1, "gid://shopify/InventoryItem/404", shop}}, "received", "x")),
        "Transfer failed: the online store does not know the inventory item gid://shopify/InventoryItem/404");
    // The first line's read already shows that the item is unknown.
    EXPECT_EQ(store.operations(), QStringList{"GetInventoryLevels"});
}

TEST_F(InventoryFixture, SettingStockOverwritesWithoutComparing)
{
    // An empty list succeeds without a request.
    await(inventory.setInventoryLevels({}));
    EXPECT_TRUE(store.operations().isEmpty());
    // Fifty levels for one place go out in a single request and are applied in order, so the last
    // one, 49, is what remains.
    QList<StockLevelToSet> levels;
    for (int i = 0; i < 50; ++i)
        levels.append({item, shop, i});
    await(inventory.setInventoryLevels(levels));
    EXPECT_EQ(store.operations(), QStringList{"SetInventory"});
    const QJsonObject input = lastVariables("SetInventory").value("input").toObject();
    EXPECT_EQ(input.value("reason").toString(), "correction");
    // A null changeFromQuantity takes the place of the quantity read before a move, so the store
    // overwrites whatever it holds.
    EXPECT_EQ(input.value("quantities").toArray()[0].toObject(),
        (QJsonObject{{"inventoryItemId", item}, {"locationId", shop}, {"quantity", 0}, {"changeFromQuantity", QJsonValue::Null}}));
    EXPECT_EQ(available(shop), 49);
    EXPECT_EQ(failureOf(inventory.setInventoryLevels({{item, bar, 1}})),
        "Stock correction failed: The specified inventory item is not stocked at the location.");
}

TEST_F(InventoryFixture, ASetTellsItsLevelsOnceLeavingOutThoseOfALaterFailedRequest)
{
    QList<QList<StockLevelToSet>> told;
    // This API has its own callback, which is told the levels that the store has accepted.
    ShopifyInventoryApi telling(client, [&](const QList<StockLevelToSet>& levels) { told.append(levels); });
    QList<StockLevelToSet> levels;
    for (int i = 0; i < 300; ++i)
        levels.append({item, shop, i});
    await(telling.setInventoryLevels(levels));
    // 300 levels take more than one request, yet the callback is called once with all of them in
    // their order.
    EXPECT_EQ(told, QList<QList<StockLevelToSet>>{levels});

    // The second request names a location that does not stock the item.
    told.clear();
    // A request holds 250 levels, so index 260 falls in the second one. The first has been written
    // by then and is not undone, which is why its 250 levels are still told although the call
    // fails.
    levels[260] = {item, bar, 1};
    EXPECT_EQ(failureOf(telling.setInventoryLevels(levels)),
        "Stock correction failed: The specified inventory item is not stocked at the location.");
    EXPECT_EQ(told, QList<QList<StockLevelToSet>>{levels.first(250)});
    EXPECT_EQ(failureOf(telling.setInventoryLevels({{item, bar, 1}})),
        "Stock correction failed: The specified inventory item is not stocked at the location.");
    // When the first request fails nothing was written, and the callback is not called at all.
    EXPECT_EQ(told.size(), 1);
}

TEST_F(InventoryFixture, ActivationAndDeactivationFollowTheirRules)
{
    const std::optional<QString> levelId = await(inventory.activateInventoryAtLocation(item, bar));
    ASSERT_TRUE(levelId.has_value());
    EXPECT_EQ(await(inventory.getInventoryLevelId(item, bar)), levelId);
    // Activating a level that is already there is no failure: the call succeeds without an id.
    EXPECT_EQ(await(inventory.activateInventoryAtLocation(item, bar)), std::nullopt);

    Fault refused;
    refused.kind = Fault::Kind::UserErrors;
    refused.match = "ActivateInventory";
    // An "already stocked" error does not excuse the other one. With both in the answer the call
    // fails, with the message of the first.
    refused.messages = {"The location couldn't be found.", "The item is already stocked"};
    store.inject(refused);
    EXPECT_EQ(failureOf(inventory.activateInventoryAtLocation(item, "gid://shopify/Location/x")),
        "Inventory activation failed: The location couldn't be found.");

    await(inventory.deactivateInventoryLevel(*levelId));
    // After deactivation the look-up finds no id, just as for a level that was never made.
    EXPECT_EQ(await(inventory.getInventoryLevelId(item, bar)), std::nullopt);
    EXPECT_EQ(failureOf(inventory.deactivateInventoryLevel("gid://shopify/InventoryLevel/none")),
        "Inventory deactivation failed: Inventory level does not exist");
}

TEST_F(InventoryFixture, RestrictingKeepsOneLocationAndEveryLevelThatHoldsStock)
{
    const QString cellar = store.addLocation("Cellar");
    const QString van = store.addLocation("Van");
    // These quantities replace the 5 and 12 from the constructor. Together they cover zero,
    // positive and negative stock, with the location to keep at zero too.
    store.stock(item, shop, 0);
    store.stock(item, bar, 5);
    store.stock(item, warehouse, -2);
    store.stock(item, cellar, 0);
    store.stock(item, van, 0);
    await(inventory.restrictInventoryToLocation(item, van));
    const auto& levels = store.item(item).levels;
    EXPECT_FALSE(levels.value(shop).active);
    EXPECT_FALSE(levels.value(cellar).active);
    EXPECT_TRUE(levels.value(bar).active);
    // Negative stock counts as stock: only a level at exactly 0 is given up, and the van is kept
    // at 0 because it is the one asked for.
    EXPECT_TRUE(levels.value(warehouse).active);
    EXPECT_TRUE(levels.value(van).active);
    // The shop and the cellar, with one request each.
    EXPECT_EQ(count("DeactivateInventory"), 2);
}

TEST_F(InventoryFixture, LookUpsReadStockAndIdsInOneRequestEach)
{
    const VariantLocationStock stock = await(inventory.getVariantLocationStock(variant));
    EXPECT_EQ(stock.inventoryItemId, item);
    EXPECT_EQ(stock.locations, (QList<LocationQuantity>{{shop, "Shop", 5}, {warehouse, "Warehouse", 12}}));

    const QString rum = store.addProduct("Harbour Rum");
    const QString rumVariant = store.product(rum).variantIds[0];
    store.clearLog();
    // Empty lists are answered without a request, so the log below holds just the two look-ups
    // that follow.
    EXPECT_TRUE(await(inventory.getVariantStockAtLocation({}, shop)).isEmpty());
    EXPECT_TRUE(await(inventory.getVariantInventoryItemIds({})).isEmpty());
    EXPECT_TRUE(store.operations().isEmpty());
    // The rum has no level at the shop and the third id is unknown, and both are missing from the
    // map. A caller must not take a missing entry for a stock of 0. The item ids below do include
    // the rum, since an item needs no level to have an id.
    EXPECT_EQ(await(inventory.getVariantStockAtLocation({variant, rumVariant, "gid://shopify/ProductVariant/none"}, shop)),
        (QMap<QString, qint64>{{variant, 5}}));
    EXPECT_EQ(await(inventory.getVariantInventoryItemIds({variant, rumVariant, "gid://shopify/ProductVariant/none"})),
        (QMap<QString, QString>{{variant, item}, {rumVariant, store.variant(rumVariant).itemId}}));
    EXPECT_EQ(store.operations(), (QStringList{"GetVariantStock", "GetInventoryItemIds"}));

    // Index 1 is the bar, the second location the fixture added.
    store.locations()[1].isActive = false;
    const QList<ShopifyLocation> locations = await(inventory.getLocations());
    EXPECT_EQ(locations, (QList<ShopifyLocation>{{shop, "Shop", true}, {warehouse, "Warehouse", true}}));
}

} // namespace
