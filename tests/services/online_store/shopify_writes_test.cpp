/*
 * Drives the catalogue client's writes (prices, costs, metafields, product creation, publishing
 * and deletion) against a fake Shopify store. A test awaits a call and then looks at two things:
 * the request log, for how the work was split and what was sent, and the store's own records, for
 * what took effect. Refusals are provoked with unknown ids or injected faults and compared as
 * message text. The log grows until clearLog, so a test clears it before counting the requests of
 * its next step, while products and variants keep their earlier values.
 */
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/shopify_inventory_api.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using Fault = FakeShopifyStore::Fault;

namespace {

// Members are initialised in the order they are declared, so the products must stand before the
// variant ids read from them. Gin has two variants, which lets a test put several changes under
// one product.
struct WritesFixture : ravelin::test::ShopifyFixture {
    ShopifyCatalogueApi catalogue{client};
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Bar");
    QString gin = store.addProduct("Kestrel Gin", {"20.00", "35.00"});
    QString rum = store.addProduct("Harbour Rum", {"30.00"});
    QString ginSmall = store.product(gin).variantIds[0];
    QString ginLarge = store.product(gin).variantIds[1];
    QString rumBottle = store.product(rum).variantIds[0];
};

TEST_F(WritesFixture, PricesGoOneRequestPerProductWithTheLaterUpdateOfAVariant)
{
    // The small gin comes twice, at 21.00 and then 22.00, and rum stands between the gin entries.
    // Grouping by product must still give two requests, gin first because it is named first, with
    // the small gin in its first place but at 22.00.
    await(catalogue.updateVariantPrices({
        {gin, ginSmall, QString("21.00"), std::nullopt, false},
        {rum, rumBottle, std::nullopt, std::nullopt, true},
        {gin, ginLarge, std::nullopt, QString("40.00"), true},
        {gin, ginSmall, QString("22.00"), std::nullopt, false},
    }));
    ASSERT_EQ(count("BulkUpdatePrices"), 2);
    const QJsonObject first = store.graphqlBodies()[0].value("variables").toObject();
    EXPECT_EQ(first.value("productId").toString(), gin);
    const QJsonArray variants = first.value("variants").toArray();
    ASSERT_EQ(variants.size(), 2);
    EXPECT_EQ(variants[0].toObject(), (QJsonObject{{"id", ginSmall}, {"price", "22.00"}}));
    // The flag was true for this variant, yet a compare-at price was given with it, so the value
    // is sent and not a null. The price was not given and is left out.
    EXPECT_EQ(variants[1].toObject(), (QJsonObject{{"id", ginLarge}, {"compareAtPrice", "40.00"}}));
    // Rum has the flag set and no compare-at price, which must send an explicit null. Leaving the
    // key out, as for the small gin, is how an unchanged value is sent.
    const QJsonObject rumVariant = store.graphqlBodies()[1].value("variables").toObject().value("variants").toArray()[0].toObject();
    EXPECT_TRUE(rumVariant.contains("compareAtPrice") && rumVariant.value("compareAtPrice").isNull());
    EXPECT_EQ(store.variant(ginSmall).price, "22.00");
    EXPECT_EQ(store.variant(ginLarge).compareAtPrice, "40.00");

    store.clearLog();
    await(catalogue.updateVariantPrices({}));
    EXPECT_TRUE(store.operations().isEmpty());

    // The first refusal stops the rest; products before it stay updated.
    EXPECT_EQ(failureOf(catalogue.updateVariantPrices({{rum, rumBottle, QString("31.00"), {}, false},
                  {gin, "gid://shopify/ProductVariant/missing", QString("1.00"), {}, false},
                  {"gid://shopify/Product/later", "v", QString("1.00"), {}, false}})),
        "Price update failed: Product variant does not exist");
    EXPECT_EQ(store.variant(rumBottle).price, "31.00");
    EXPECT_EQ(count("BulkUpdatePrices"), 2);
}

TEST_F(WritesFixture, ManyProductsPricesGoInOneRequestEachUnderItsAlias)
{
    // Gin's two entries are again parted by rum, but are gathered under product0 and variants0,
    // with rum as product1. The number in a variable's name is the product's place by first
    // mention.
    await(catalogue.updateManyVariantPrices({
        {gin, ginSmall, QString("21.00"), std::nullopt, false},
        {rum, rumBottle, QString("31.00"), std::nullopt, true},
        {gin, ginLarge, std::nullopt, QString("40.00"), false},
    }));
    ASSERT_EQ(count("BulkUpdateProductPrices"), 1);
    const QJsonObject variables = lastVariables("BulkUpdateProductPrices");
    EXPECT_EQ(variables.value("product0").toString(), gin);
    EXPECT_EQ(variables.value("variants0").toArray().size(), 2);
    EXPECT_EQ(variables.value("product1").toString(), rum);
    EXPECT_EQ(store.variant(ginSmall).price, "21.00");
    EXPECT_EQ(store.variant(ginLarge).compareAtPrice, "40.00");
    EXPECT_EQ(store.variant(rumBottle).price, "31.00");

    EXPECT_EQ(failureOf(catalogue.updateManyVariantPrices({{gin, "gid://shopify/ProductVariant/missing", QString("1.00"), {}, false},
                  {rum, rumBottle, QString("32.00"), {}, false}})),
        "Price update failed: Product variant does not exist");
    EXPECT_EQ(store.variant(rumBottle).price, "32.00") << "the rest of the request was done";
}

TEST_F(WritesFixture, CostsGoTwentyFiveARequestAndARefusedItemStopsTheLaterRequests)
{
    QList<UnitCostChange> costs;
    // Even entries go to the rum bottle and odd ones to the small gin, at 10, 10.125, 10.25 and so
    // on. Later entries overwrite earlier ones, so the final costs show how far the writing got:
    // entry 29 leaves 13.625 on the gin and entry 28 leaves 13.5 on the rum.
    for (int i = 0; i < 30; ++i)
        costs.append({store.variant(i % 2 ? ginSmall : rumBottle).itemId, 10 + i * 0.125});
    store.inject({.kind = Fault::Kind::Throttled, .match = "UpdateItemCosts"});
    await(catalogue.updateInventoryItemCosts(costs));
    std::vector<qsizetype> sizes;
    // A cost takes two variables in the request, so half the number of variables is the number of
    // costs in it.
    for (const QJsonObject& body : store.graphqlBodies())
        sizes.push_back(body.value("variables").toObject().size() / 2);
    EXPECT_EQ(sizes, (std::vector<qsizetype>{25, 25, 5})) << "the throttled request sent again";
    EXPECT_EQ(sleptMs(), (std::vector<qint64>{1000}));
    // The second request holds entries 25 to 29, so input4 is entry 29: 10 + 29 × 0.125 = 13.625,
    // sent with four decimals.
    EXPECT_EQ(lastVariables("UpdateItemCosts").value("input4").toObject().value("cost").toString(), "13.6250");
    EXPECT_EQ(store.item(store.variant(ginSmall).itemId).cost, "13.625");
    EXPECT_EQ(store.item(store.variant(rumBottle).itemId).cost, "13.5");

    store.clearLog();
    // Entries 3 and 7 both fall in the first request and are refused together, hence two messages
    // in one failure. Entry 29 belongs to the second request, and its 99 would show up on the gin
    // if that were sent.
    costs[3].inventoryItemId = "gid://shopify/InventoryItem/none";
    costs[7].inventoryItemId = "gid://shopify/InventoryItem/gone";
    costs[29].cost = 99;
    EXPECT_EQ(failureOf(catalogue.updateInventoryItemCosts(costs)),
        "Cost update failed: Inventory item does not exist; Inventory item does not exist");
    EXPECT_EQ(count("UpdateItemCosts"), 1);
    // Entry 23 is the last gin entry of the first request, 10 + 23 × 0.125 = 12.875; for rum it is
    // entry 24, at 13. Both differ from what the earlier run left, so they prove a fresh write.
    EXPECT_EQ(store.item(store.variant(ginSmall).itemId).cost, "12.875") << "the rest of the first request was done";
    EXPECT_EQ(store.item(store.variant(rumBottle).itemId).cost, "13") << "the second request was never sent";
}

TEST(ShopifyDecimals, PricesTakeTwoDecimalsAndCostsFourWithTiesUp)
{
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    // 0.125 is exact in binary and a true tie, so it goes up to 0.13. The double nearest to 1.005
    // lies slightly below it, so it is no tie and gives 1.00. 9.999 carries into the whole part.
    const Row rows[] = {{24.5, 2, "24.50"}, {12.5, 4, "12.5000"}, {0.125, 2, "0.13"}, {1.005, 2, "1.00"},
        {9.999, 2, "10.00"}, {0, 2, "0.00"}, {-2.5, 2, "-2.50"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ShopifyClient::decimalText(row.value, row.decimals), row.text);
    }
    // Outer spaces and letter case do not matter. A size with a fraction, such as 2.5cl, gives no
    // weight, just as an absent size does.
    EXPECT_EQ(ShopifyCatalogueApi::weightKgFromUnitSize(QString(" 70 CL ")), 1.8);
    EXPECT_EQ(ShopifyCatalogueApi::weightKgFromUnitSize(QString("50ml")), 0.15);
    EXPECT_EQ(ShopifyCatalogueApi::weightKgFromUnitSize(QString("2.5cl")), std::nullopt);
    EXPECT_EQ(ShopifyCatalogueApi::weightKgFromUnitSize(std::nullopt), std::nullopt);
}

TEST_F(WritesFixture, CostsAndStockLevelMetafieldsAreWrittenInChunksOfTwentyFive)
{
    const QString item = store.variant(ginSmall).itemId;
    await(catalogue.updateInventoryItemCost(item, 12.5));
    EXPECT_EQ(lastVariables("UpdateItemCost").value("input").toObject().value("cost").toString(), "12.5000");
    EXPECT_EQ(store.item(item).cost, "12.5");
    EXPECT_EQ(failureOf(catalogue.updateInventoryItemCost("gid://shopify/InventoryItem/none", 1)),
        "Cost update failed: Inventory item does not exist");

    struct Row {
        int updates;
        int withValidated;
        std::vector<qsizetype> chunks;
    };
    // An update writes three metafields, or four when its validated flag is given. Seven with four
    // flags make 7 × 3 + 4 = 25, which just fits; eight make 24; nine make 27, so the ninth
    // update's metafields are divided between two requests.
    for (const Row& row : {Row{7, 4, {25}}, Row{8, 0, {24}}, Row{9, 0, {25, 2}}}) {
        SCOPED_TRACE(row.updates);
        store.clearLog();
        QList<StockLevelUpdate> updates;
        for (int i = 0; i < row.updates; ++i)
            updates.append({gin, 6, 12, 2, i < row.withValidated ? std::optional<bool>(true) : std::nullopt});
        await(catalogue.saveMaxStockLevels(updates));
        std::vector<qsizetype> chunks;
        for (const QJsonObject& body : store.graphqlBodies())
            chunks.push_back(body.value("variables").toObject().value("metafields").toArray().size());
        EXPECT_EQ(chunks, row.chunks);
    }
    const QJsonObject first = store.graphqlBodies()[0].value("variables").toObject().value("metafields").toArray()[0].toObject();
    EXPECT_EQ(first, (QJsonObject{{"ownerId", gin}, {"namespace", "custom"}, {"key", "MaxStockShop"}, {"value", "6"},
                         {"type", "number_integer"}}));
    EXPECT_EQ(store.product(gin).metafields.value("custom.MaxStockShopDecember").value, "12");

    await(catalogue.saveMinStockForProduct(rum, 3));
    EXPECT_EQ(store.product(rum).metafields.value("custom.MinStock").value, "3");
    // The mappings are compared as text, so the order of the keys counts. The second mapping has
    // an empty code and name, and both keys are left out.
    await(catalogue.saveSupplierMappings({{gin, {{"sup-1", "WG70", ginSmall, "WARD GIN 70CL"}, {"sup-2", "", ginLarge, ""}}}}));
    EXPECT_EQ(store.product(gin).metafields.value("custom.supplierMappings").value,
        QString(R"([{"s":"sup-1","code":"WG70","v":"%1","n":"WARD GIN 70CL"},{"s":"sup-2","v":"%2"}])").arg(ginSmall, ginLarge));
    // What the download reads back.
    const Catalogue all = await(catalogue.getProducts());
    EXPECT_EQ(all[0]->supplierMappings().size(), 2);
    EXPECT_EQ(all[0]->maxStockShop, 6);
    // The flag was written by the row of seven alone; the two later rows leave it out, which does
    // not clear it.
    EXPECT_EQ(all[0]->stockValidated, true);
    EXPECT_EQ(all[1]->minStock, 3);

    Fault refused;
    refused.kind = Fault::Kind::UserErrors;
    refused.match = "MetafieldsSet";
    refused.messages = {"Value must be an integer.", "Owner does not exist"};
    store.inject(refused);
    EXPECT_EQ(failureOf(catalogue.saveMinStockForProduct(rum, 4)),
        "Failed to save MinStock: Value must be an integer.; Owner does not exist");
}

TEST_F(WritesFixture, CreatingAProductRunsEachStepAndPassesOverAnExistingActivation)
{
    const QString wholesale = store.addPublication("Online Store");
    const ShopifyProduct created = await(catalogue.createProduct(8.5, {shop, bar}, 24.5, "Gin", "DRAFT", "Ward Gin",
        QString("70 cl"), "Ward", {QString("<p>New</p>"), QString("WG70"), QStringList{"import"}, QString("brindle-s-bar")}));
    EXPECT_EQ(created.title, "Ward Gin");
    EXPECT_EQ(created.status, "DRAFT");
    ASSERT_EQ(created.variants.size(), 1);
    EXPECT_EQ(created.variants[0].price, "0.00"); // as the store gave it at creation
    // There is one activation for each of the two locations, after the item update. The sale price
    // goes out in VariantUpdate, too late to show in the product returned.
    EXPECT_EQ(store.operations(),
        (QStringList{"ProductCreate", "VariantUpdate", "InventoryItemUpdate", "InventoryActivate", "InventoryActivate"}));
    const FakeShopifyStore::Item& item = store.item(created.variants[0].inventoryItemId);
    EXPECT_TRUE(item.tracked);
    EXPECT_EQ(item.sku, "WG70");
    EXPECT_EQ(item.cost, "8.5");
    EXPECT_EQ(item.weightKg, 1.8);
    EXPECT_EQ(item.levels.size(), 2);
    EXPECT_EQ(store.variant(created.variants[0].id).price, "24.50");
    EXPECT_EQ(store.product(created.id).templateSuffix, "brindle-s-bar");

    // Without a price, a size or locations: no variant update, no weight, no activation.
    store.clearLog();
    const ShopifyProduct plain = await(catalogue.createProduct(std::nullopt, {}, std::nullopt, "Rum", "ACTIVE",
        "Plain Rum", QString("2.5cl"), "Harbour", {std::nullopt, QString(""), std::nullopt, std::nullopt}));
    EXPECT_EQ(store.operations(), (QStringList{"ProductCreate", "InventoryItemUpdate"}));
    // The empty SKU is left out like an absent one, and 2.5cl gives no weight, so tracking is what
    // remains.
    EXPECT_EQ(lastVariables("InventoryItemUpdate").value("input").toObject(), (QJsonObject{{"tracked", true}}));
    EXPECT_FALSE(lastVariables("ProductCreate").value("input").toObject().contains("tags"));

    // A second activation at the same place answers "already", which passes.
    store.clearLog();
    await(catalogue.createProduct(std::nullopt, {shop}, std::nullopt, "Rum", "DRAFT", "Twice", std::nullopt, "Harbour"));
    const QString itemId = store.item(store.variant(store.product(store.productIds().last()).variantIds[0]).itemId).id;
    // createProduct has already activated this item at the shop, so this is the second time. No
    // value returned means no error to report.
    EXPECT_EQ(await(ShopifyInventoryApi(client).activateInventoryAtLocation(itemId, shop)), std::nullopt);
    EXPECT_EQ(failureOf(catalogue.createProduct(std::nullopt, {"gid://shopify/Location/gone"}, std::nullopt, "Rum", "DRAFT",
                  "Nowhere", std::nullopt, "Harbour")),
        "inventoryActivate at gid://shopify/Location/gone: The location couldn't be found.");
    // The product was made before the location failed: the failure carries it.
    try {
        // The call is made again under another title, because failureOf gives the message alone
        // and the product must be read from the exception itself.
        await(catalogue.createProduct(std::nullopt, {"gid://shopify/Location/gone"}, std::nullopt, "Rum", "DRAFT", "Orphan",
            std::nullopt, "Harbour"));
        ADD_FAILURE() << "the location should have failed";
    } catch (const ProductMadeButIncomplete& e) {
        EXPECT_EQ(e.product().id, store.productIds().last());
        EXPECT_EQ(store.product(e.product().id).title, "Orphan");
    }
    EXPECT_EQ(failureOf(catalogue.createProduct(std::nullopt, {}, std::nullopt, "Rum", "DRAFT", " ", std::nullopt, "H")),
        "Failed to create product: Title can't be blank");

    // Publications: empty names are dropped; publishing nothing sends nothing.
    store.addPublication("");
    const auto publications = await(catalogue.getPublications());
    EXPECT_EQ(publications, (QMap<QString, QString>{{"Online Store", wholesale}}));
    EXPECT_TRUE(lastVariables("publications").isEmpty());
    store.clearLog();
    await(catalogue.publishProduct(plain.id, {}));
    EXPECT_TRUE(store.operations().isEmpty());
    await(catalogue.publishProduct(plain.id, {wholesale}));
    EXPECT_EQ(store.product(plain.id).publicationIds, QStringList{wholesale});
    await(catalogue.deleteProduct(plain.id));
    EXPECT_FALSE(store.productIds().contains(plain.id));
    EXPECT_EQ(failureOf(catalogue.deleteProduct(plain.id)), "Failed to delete product: Product does not exist");
}

} // namespace
