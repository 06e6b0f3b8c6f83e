/*
 * Runs bottle-to-bar transfers and tastings against a fake Shopify store held in memory by the
 * fixture, and checks both what the store received and what it ended up holding. A test makes one
 * or more devices, each with its own provider container, preferences and boxes, while the document
 * store file and the fake store are shared between them. A transfer reads stock levels, moves
 * stock in one adjustment, then sets the shot's cost and price; its outcome is left in the
 * controller's state. A tasting instead returns its shots or throws, and leaves that state alone.
 * Faults and hooks have to be set on the store before the call they are meant to disturb, and
 * background catalogue work has to finish before a device is torn down.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/accounting_config_provider.h"
#include "providers/bar/bar_transfer_controller.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_repository.h"
#include "services/online_store/shopify_fixture.h"
#include "shop_device_overrides.h"
#include "state/provider_container.h"

#include <QJsonArray>
#include <QTemporaryDir>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// A shop with a shop and a bar location, a bottle on the shop's shelf and the bar
// product that takes its shots, and the shop's devices on one document store.
struct BarTransfers : ravelin::test::ShopifyFixture {
    struct Device {
        std::shared_ptr<platform::Preferences> prefs;
        std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
        std::shared_ptr<platform::LocalDocumentStore> documents;
        // The container is given a raw pointer to these boxes, so they are declared before it:
        // members are destroyed in reverse order, and the container goes first.
        std::unique_ptr<platform::BoxStore> boxes = std::make_unique<platform::BoxStore>();
        std::unique_ptr<state::ProviderContainer> container;

        BarTransferController& controller() { return container->notifier(barTransferControllerProvider); }
        // The state is read afresh on each call. It holds either an optional pricing or an error
        // text, so valueOr(std::nullopt) is empty both after a failure and before any transfer has
        // finished.
        BarTransferController::State state() { return container->read(barTransferControllerProvider); }
    };

    // Declared before the devices, so the folder is removed after the containers that keep files
    // in it.
    QTemporaryDir dir;
    // The devices' clock returns this member through a captured pointer, so time stands still
    // during a test unless the test changes it.
    QDateTime now = QDateTime(QDate(2026, 3, 6), QTime(21, 0));
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Brindle's Bar");
    QString posChannel = store.addPublication("Point of Sale");
    QString onlineChannel = store.addPublication("Online Store");
    QString wholesale = store.addPublication("Wholesale");
    // The figures in the tests start from this price and the 70 passed as the bottle's size. The
    // repeated tag and the lower-case "bar" are there for the test that copies tags to a new
    // product.
    QString bottleId = store.addProduct("Glen Example 12 Year Old 70cl", {"54.99"}, "ACTIVE", {"Whisky", "bar", "Whisky"});
    QString barProductId = store.addProduct("Brindle's Bar - Glen Example 12 Year Old 2.5cl", {"4.00"}, "ACTIVE", {"Bar"});
    // Held by pointer so that a Device& given out by device() stays valid when the vector grows,
    // which the two-device test relies on.
    std::vector<std::unique_ptr<Device>> devices;

    BarTransfers()
    {
        platform::CrashLog::init();
        store.stock(itemOf(bottleId), shop, 10);
        store.stock(itemOf(barProductId), bar, 0);
        store.product(bottleId).descriptionHtml = "<p>Peat</p>";
        store.product(bottleId).vendor = "Glen Example";
    }
    // Settling comes before the reset because running catalogue work still uses the boxes.
    // Resetting here, in the derived destructor, also ends the containers while the fixture's
    // store is still there to answer them.
    ~BarTransfers() override
    {
        for (auto& device : devices) {
            settle(*device);
            device->container.reset();
        }
    }

    // Waits for the catalogue work a transfer leaves running (a download, the cache
    // write of a product it created), which goes on using the device's boxes.
    void settle(Device& d, bool createdProduct = false)
    {
        EXPECT_TRUE(processUntil([&] { return !d.container->read(productsProvider).isLoading(); }));
        if (createdProduct) {
            EXPECT_TRUE(processUntil([&] { return d.container->read(productsCachedAtProvider).has_value(); }));
        }
    }

    QString variantOf(const QString& product) { return store.product(product).variantIds[0]; }
    QString itemOf(const QString& product) { return store.variant(variantOf(product)).itemId; }
    // Reads the fake store directly, not through a device, so it shows what the store did even
    // when its answer never arrived.
    qint64 level(const QString& product, const QString& location) { return store.item(itemOf(product)).levels[location].available; }

    // The product as the catalogue holds it.
    ShopifyProduct product(const QString& id)
    {
        ShopifyProduct p;
        p.id = id;
        p.title = store.product(id).title;
        p.tags = store.product(id).tags;
        // An empty vendor or description is left unset, so the controller sees a missing value and
        // not an empty text.
        if (!store.product(id).vendor.isEmpty())
            p.vendor = store.product(id).vendor;
        if (!store.product(id).descriptionHtml.isEmpty())
            p.descriptionHtml = store.product(id).descriptionHtml;
        for (const QString& v : store.product(id).variantIds) {
            ProductVariant variant;
            variant.id = v;
            variant.price = store.variant(v).price;
            variant.inventoryItemId = store.variant(v).itemId;
            p.variants.append(variant);
        }
        return p;
    }
    ProductVariant variant(const QString& productId) { return product(productId).variants.first(); }

    // Makes a signed-out device ready for a transfer. Preferences, token and boxes are filled
    // before the container is built, because its providers read them. Passing false leaves that
    // location out of the preferences altogether, as on a device whose settings were never
    // completed.
    Device& device(bool shopSet = true, bool barSet = true)
    {
        auto d = std::make_unique<Device>();
        // The folder is named after the device's index, so preferences and boxes are separate for
        // each device. The SQLite file below sits one level up and is the same for all of them.
        const QString folder = dir.filePath(QString::number(devices.size()));
        QDir().mkpath(folder);
        d->prefs = std::make_shared<platform::Preferences>(folder + "/prefs.ini");
        d->prefs->setString("shopify_store_url", store.domain());
        if (shopSet)
            d->prefs->setString("shop_location_id", shop);
        if (barSet)
            d->prefs->setString("bar_location_id", bar);
        await(d->secrets->write("shopify_access_token", store.accessToken()));
        d->documents = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
        d->boxes->init(folder);
        await(d->boxes->open("products_cache"));
        await(d->boxes->open(OperationJournal::kBox));
        auto overrides =
            test::shopDeviceOverrides(d->prefs, d->secrets, d->documents, d->boxes.get(), store.baseUrl(), [this] { return now; });
        // The shelf-label queue follows the sign-in; no one signs in here.
        overrides.push_back(state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
            std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), folder)));
        // The pauses add up to 350 ms, which keeps the tests quick yet outlasts the 100 ms listing
        // lag that the last test sets.
        overrides.push_back(state::overrideWithValue(lostAnswerPausesProvider,
            LostAnswerPauses{{std::chrono::milliseconds(50), std::chrono::milliseconds(100), std::chrono::milliseconds(200)}}));
        d->container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        Device& made = *d;
        devices.push_back(std::move(d));
        // The client can be null at first, so a transfer started before this wait ends could find
        // no store to talk to.
        EXPECT_TRUE(processUntil([&] { return made.container->read(shopifyClientProvider) != nullptr; }));
        return made;
    }

    // Tests write settings and read labels through this path, so it has to apply the same store id
    // cleaning as the repositories; a raw domain would name a different document.
    QString storePath(const QString& relative) const
    {
        return "stores/" + FirestoreRepository::sanitiseStoreId(store.domain()) + "/" + relative;
    }

    // The inventory adjustments the store received: each one's input.
    QList<QJsonObject> adjustments() const
    {
        QList<QJsonObject> found;
        for (qsizetype i = 0; i < store.operations().size(); ++i) {
            if (store.operations()[i] == "MoveInventory")
                found.append(store.graphqlBodies()[i]["variables"].toObject()["input"].toObject());
        }
        return found;
    }
};

// Works the sums through: a 70cl bottle counts as 26 shots, so two bottles give 52. The cost is
// 54.99 / 26 = 2.1150, held as 21150 ten-thousandths; the price is 54.99 / 10 = 5.499, rounded to
// 550 pence. Cost and price are per shot and do not change with the number of bottles.
TEST_F(BarTransfers, BottlesBecomeShotsAtTheBarWithTheShotsCostAndPrice)
{
    Device& till = device();
    const std::optional<BarShotPricing> pricing =
        await(till.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 2, 70));
    ASSERT_EQ(pricing, (BarShotPricing{26, 550, 21150}));
    EXPECT_EQ(till.state().valueOr(std::nullopt), pricing);

    ASSERT_EQ(adjustments().size(), 1);
    const QJsonObject input = adjustments().first();
    EXPECT_EQ(input["reason"], "movement_created");
    // Percent-encoded form of "Bottle→bar transfer: 2 bottle(s) → 52 shots", the same wording the
    // error messages quote.
    EXPECT_EQ(input["referenceDocumentUri"], "logistics://transfer/Bottle%E2%86%92bar%20transfer%3A%202%20bottle(s)%20%E2%86%92%2052%20shots");
    const QJsonArray changes = input["changes"].toArray();
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0]["delta"].toInteger(), -2);
    EXPECT_EQ(changes[0]["locationId"], shop);
    // The level the device read before moving. The store compares it with the present level and
    // refuses the move if they differ, which is what stops two devices taking the same bottle.
    EXPECT_EQ(changes[0]["changeFromQuantity"].toInteger(), 10);
    EXPECT_EQ(changes[1]["delta"].toInteger(), 52);
    EXPECT_EQ(changes[1]["locationId"], bar);
    EXPECT_EQ(level(bottleId, shop), 8);
    EXPECT_EQ(level(barProductId, bar), 52);
    EXPECT_EQ(lastVariables("UpdateItemCost")["input"].toObject()["cost"], "2.1150");
    EXPECT_EQ(lastVariables("UpdateItemCost")["id"], itemOf(barProductId));
    EXPECT_EQ(store.variant(variantOf(barProductId)).price, "5.50");
}

// With the new-product flag set and no existing product passed, a product is created first and
// then filled by the ordinary transfer. One of the same title is already in the store and is not
// reused, so the checks look at the last product id.
TEST_F(BarTransfers, ANewBarProductIsMadeFromTheBottleStockedAtTheBarAloneAndLabelled)
{
    Device& till = device();
    await(till.controller().createAndTransfer(product(bottleId), variant(bottleId), 1, true, std::nullopt, std::nullopt, 70));
    ASSERT_TRUE(till.state().isData()) << till.state().error().toStdString();
    const QString made = store.productIds().last();
    const FakeShopifyStore::Product& created = store.product(made);
    // The bottle's "70cl" is dropped from the title before the bar's name and the shot size are
    // put round the rest.
    EXPECT_EQ(created.title, "Brindle's Bar - Glen Example 12 Year Old 2.5cl");
    // The repeated "Whisky" is kept once, and the bottle's own "bar" stays in its own case with no
    // "Bar" added beside it.
    EXPECT_EQ(created.tags, (QStringList{"Whisky", "bar"}));
    EXPECT_EQ(created.vendor, "Glen Example");
    EXPECT_EQ(created.productType, "Spirits");
    EXPECT_EQ(created.templateSuffix, "brindle-s-bar");
    EXPECT_EQ(created.descriptionHtml, "THIS IS ONLY AVAILABLE IN THE BAR<br><br><p>Peat</p>");
    EXPECT_EQ(created.status, "ACTIVE");
    // The comparison includes the order: online store first, although the fixture added the point
    // of sale first. The wholesale channel must not appear.
    EXPECT_EQ(created.publicationIds, (QStringList{onlineChannel, posChannel}));
    const FakeShopifyStore::Item& item = store.item(itemOf(made));
    QStringList stockedAt;
    // An item can hold a level entry that is not active, so only active ones count as stocked. The
    // shop must not be among them.
    for (auto level = item.levels.begin(); level != item.levels.end(); ++level) {
        if (level->active)
            stockedAt.append(level.key());
    }
    EXPECT_EQ(stockedAt, QStringList{bar});
    EXPECT_TRUE(item.tracked);
    // The cost is sent twice: once when the new item is set up and again by the transfer that
    // follows. Both must agree.
    EXPECT_EQ(lastVariables("InventoryItemUpdate")["input"].toObject()["cost"], "2.1150");
    EXPECT_EQ(lastVariables("UpdateItemCost")["input"].toObject()["cost"], "2.1150");
    EXPECT_EQ(store.variant(variantOf(made)).price, "5.50");
    EXPECT_EQ(level(made, bar), 26);
    EXPECT_EQ(level(bottleId, shop), 9);
    EXPECT_FALSE(lastVariables("InventoryItemUpdate")["input"].toObject().contains("measurement")) << "no weight for 2.5cl";

    const auto labels = await(till.documents->get(platform::Query(storePath("price_label_changes"))));
    ASSERT_EQ(labels.documents.size(), 1);
    const QVariantMap label = labels.documents.first().data;
    EXPECT_EQ(label["isNewProduct"], true);
    EXPECT_FALSE(label.contains("variantTitle"));
    EXPECT_EQ(label["supplierName"], "Brindle's Bar");
    EXPECT_EQ(label["supplierId"], "");
    // The label holds pounds, where BarShotPricing holds pence: 5.5 here is the 550 of the first
    // test.
    EXPECT_EQ(label["newPrice"], 5.5);
    EXPECT_EQ(label["shopifyVariantId"], variantOf(made));
    EXPECT_EQ(label["productName"], created.title);

    // The transfer's future can end before the cached catalogue has the product, so this is polled
    // and not checked once.
    EXPECT_TRUE(processUntil([&] {
        const Catalogue barProducts = till.container->read(barProductsProvider).valueOr({});
        return std::any_of(barProducts.begin(), barProducts.end(), [&](const ProductRecord& p) { return p->id == made; });
    })) << "the new product is in the cached catalogue";
}

// Runs each row on a new device against the same store. The rows separate refusals before the
// move, which leave the levels alone, from failures after it, where the error has to tell the user
// that stock has already gone and what is left undone.
TEST_F(BarTransfers, WhatCannotMoveMovesNothingAndWhatFailsAfterTheMoveSaysSo)
{
    // Rows are filled by position, and fields left out mean that nothing changed: 10 bottles in
    // the shop, no shots at the bar, price 4.00. The bar figures are those of the existing bar
    // product, so a row that makes a new one still expects 0 there although 26 shots went to the
    // new product.
    struct Row {
        const char* name;
        bool shopSet = true;
        bool barSet = true;
        bool newProduct = false;
        std::function<void(FakeShopifyStore&, BarTransfers&)> arrange = {};
        QString error;
        qint64 shopLeft = 10;
        qint64 barHas = 0;
        QString barPrice = "4.00";
    };
    const QString made = "Brindle's Bar - Glen Example 12 Year Old 2.5cl";
    const std::vector<Row> rows = {
        {"no bar location", true, false, false, {}, "Shop and Bar locations must be set in Settings first."},
        {"no bar location for a new product", true, false, true, {}, "The Bar location must be set in Settings first."},
        {"a price refused after the stock moved", true, true, false,
            [](FakeShopifyStore& s, BarTransfers&) {
                s.inject({.kind = Fault::Kind::UserErrors, .match = "BulkUpdatePrices", .messages = {"Price is locked"}});
            },
            "The stock moved (Bottle\u2192bar transfer: 1 bottle(s) \u2192 26 shots) and the shot's cost was set, but its "
            "price was not: Price update failed: Price is locked",
            9, 26},
        {"a price refused after a new product's stock moved", true, true, true,
            [](FakeShopifyStore& s, BarTransfers&) {
                s.inject({.kind = Fault::Kind::UserErrors, .match = "BulkUpdatePrices", .messages = {"Price is locked"}});
            },
            "The bar product \"" + made + "\" was created, but its transfer did not finish: The stock moved "
                                          "(Bottle\u2192bar transfer: 1 bottle(s) \u2192 26 shots) and the shot's cost "
                                          "was set, but its price was not: Price update failed: Price is locked",
            9},
        {"the shop's stock changed since it was read", true, true, false,
            [](FakeShopifyStore& s, BarTransfers& t) {
                // The hook runs after the levels have been read, so the device sends a move based
                // on 10 while the store now holds 4. The compare fails and the 4 are left as they
                // are.
                s.onOperation("GetInventoryLevels", FakeShopifyStore::Phase::After,
                    [&s, &t] { s.stock(t.itemOf(t.bottleId), t.shop, 4); });
            },
            "Transfer failed: The compare quantity no longer matches the quantity in stock.", 4, 0},
        {"no shop location after a new product", false, true, true, {},
            "The bar product \"" + made + "\" was created, but no stock moved: Shop and Bar locations must be set in "
                                          "Settings first."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The store outlives each row, so faults, log, levels and price are put back first;
        // otherwise one row's injected error or moved bottle would decide the next row's result.
        store.clearFaults();
        store.clearLog();
        store.stock(itemOf(bottleId), shop, 10);
        store.stock(itemOf(barProductId), bar, 0);
        store.variant(variantOf(barProductId)).price = "4.00";
        Device& till = device(row.shopSet, row.barSet);
        if (row.arrange)
            row.arrange(store, *this);
        await(till.controller().createAndTransfer(product(bottleId), variant(bottleId), 1, row.newProduct,
            product(barProductId), variant(barProductId), 70));
        // Without a bar location the product is never created, so there is no cache write to wait
        // for. Without a shop location it is created and only the move is refused, so the wait
        // applies.
        settle(till, row.newProduct && row.barSet);
        EXPECT_TRUE(till.state().hasError());
        EXPECT_EQ(till.state().error(), row.error) << till.state().error().toStdString();
        EXPECT_EQ(level(bottleId, shop), row.shopLeft);
        EXPECT_EQ(level(barProductId, bar), row.barHas);
        EXPECT_EQ(store.variant(variantOf(barProductId)).price, row.barPrice);
        if (!row.barSet) {
            // The log was cleared before the device was made, so this covers its start-up and
            // settling as well as the refused transfer.
            EXPECT_TRUE(store.operations().isEmpty()) << "nothing is asked of the store";
        }
    }
}

// Publishing is not a condition for the transfer: its failure goes to the crash log while the
// controller's state stays a success, and the product ends up on no channel with its 26 shots in
// place.
TEST_F(BarTransfers, AFailedPublicationIsLoggedAndTheProductIsStillMadeAndFilled)
{
    store.inject({.kind = Fault::Kind::UserErrors, .match = "publishablePublish", .messages = {"Channel closed"}});
    Device& till = device();
    await(till.controller().createAndTransfer(product(bottleId), variant(bottleId), 1, true, std::nullopt, std::nullopt, 70));
    EXPECT_TRUE(till.state().isData()) << till.state().error().toStdString();
    const QString made = store.productIds().last();
    EXPECT_TRUE(store.product(made).publicationIds.isEmpty());
    EXPECT_EQ(level(made, bar), 26);
    EXPECT_TRUE(platform::CrashLog::read().value_or(QString()).contains("it was not published: Failed to publish product"));
}

// A divisor stored as text makes the whole accounting document unreadable, and neither operation
// falls back to default figures. The transfer reports it by an empty result and an error state,
// the tasting by throwing.
TEST_F(BarTransfers, NothingMovesOnSettingsThatCouldNotBeRead)
{
    Device& till = device();
    await(till.documents->set(storePath("config/accounting"), {{"barPricing", QVariantMap{{"priceDivisor", "ten"}}}}));
    till.container->invalidate(accountingConfigProvider);
    EXPECT_EQ(await(till.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 1, 70)), std::nullopt);
    EXPECT_TRUE(till.state().error().startsWith("The accounting settings could not be read: barPricing: "))
        << till.state().error().toStdString();
    EXPECT_TRUE(adjustments().isEmpty());
    EXPECT_THROW(await(till.controller().recordTasting({variant(barProductId)}, 4)), Error);
    EXPECT_TRUE(adjustments().isEmpty());

    // No invalidate follows this write: the next transfer has to retry the failed read by itself.
    // The new divisor gives 54.99 / 12 = 4.5825, so 458 pence.
    await(till.documents->set(storePath("config/accounting"), {{"barPricing", QVariantMap{{"priceDivisor", qint64(12)}}}}));
    const std::optional<BarShotPricing> pricing =
        await(till.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 1, 70));
    ASSERT_TRUE(pricing) << "the settings are read again after a failed read";
    EXPECT_EQ(pricing->shotPricePence, 458);
}

TEST_F(BarTransfers, TheStockSourceIsTheOneTheStoredSettingsName)
{
    Device& till = device();
    await(till.documents->set(storePath("config/accounting"), {{"stockSource", "appManaged"}}));
    // Read again: until the load ends, the settings held are the defaults.
    till.container->invalidate(accountingConfigProvider);
    EXPECT_EQ(await(till.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 1, 70)), std::nullopt);
    EXPECT_EQ(till.state().error(), "App-managed stock is not yet available. Set stock source to Shopify.");
    // Puts the settings back to loading, so the tasting too has to wait for the stored source;
    // going by the defaults it would take stock from Shopify.
    till.container->invalidate(accountingConfigProvider);
    EXPECT_EQ(failureOf(till.controller().recordTasting({variant(barProductId)}, 4)),
        "App-managed stock is not yet available. Set stock source to Shopify.");
    EXPECT_TRUE(adjustments().isEmpty());
}

TEST_F(BarTransfers, OfTwoDevicesMovingTheSameBottleAtOnceOnlyOneMovesIt)
{
    Device& first = device();
    Device& second = device();
    // Neither device gets its levels until both have asked, so both plan from 10 bottles. Without
    // this the second could read 9 after the first had finished and rightly move another bottle.
    store.holdAnswersUntil("GetInventoryLevels", 2);
    // Both transfers are started before either is awaited; awaiting the first here would leave its
    // level request held, since the second would not have been sent.
    auto one = first.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 1, 70);
    auto two = second.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 1, 70);
    const std::optional<BarShotPricing> a = await(std::move(one));
    const std::optional<BarShotPricing> b = await(std::move(two));
    // Exactly one succeeds, but which one is not fixed, so the refused device is worked out from
    // the results. The single cost and price updates show that the loser stops at the refused
    // move.
    EXPECT_NE(a.has_value(), b.has_value());
    EXPECT_EQ(level(bottleId, shop), 9);
    EXPECT_EQ(level(barProductId, bar), 26);
    EXPECT_EQ(count("UpdateItemCost"), 1);
    EXPECT_EQ(count("BulkUpdatePrices"), 1);
    const Device& refused = a ? second : first;
    EXPECT_EQ(refused.container->read(barTransferControllerProvider).error(),
        "Transfer failed: The compare quantity no longer matches the quantity in stock.");
}

// Shots per bottle are people times the rate: 4 × 1.5 = 6, taking each level from 40 to 34. All
// bottles go in one adjustment, so a tasting cannot be recorded for some and not others.
TEST_F(BarTransfers, ATastingTakesItsShotsOffEveryBottleInOneAdjustment)
{
    const QString rum = store.addProduct("Brindle's Bar - Dark Rum 2.5cl", {"3.50"}, "ACTIVE", {});
    const QString gin = store.addProduct("Brindle's Bar - Gin 2.5cl", {"3.00"}, "ACTIVE", {});
    for (const QString& p : {barProductId, rum, gin})
        store.stock(itemOf(p), bar, 40);
    Device& till = device();
    EXPECT_EQ(await(till.controller().recordTasting({variant(barProductId), variant(rum), variant(gin)}, 4)), 6);
    ASSERT_EQ(adjustments().size(), 1);
    const QJsonObject input = adjustments().first();
    EXPECT_EQ(input["reason"], "correction");
    EXPECT_TRUE(input["referenceDocumentUri"].toString().endsWith(
        "Tasting%3A%204%20people%20%C3%97%201.5%20%3D%206%20shots%20per%20bottle"));
    EXPECT_EQ(input["changes"].toArray().size(), 3);
    for (const QString& p : {barProductId, rum, gin})
        EXPECT_EQ(level(p, bar), 34);

    // One item given twice is one change of both amounts against one level.
    EXPECT_EQ(await(till.controller().recordTasting({variant(gin), variant(gin)}, 2)), 3);
    const QJsonArray merged = adjustments().last()["changes"].toArray();
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0]["delta"].toInteger(), -6);
    EXPECT_EQ(level(gin, bar), 28);

    // A rate that pours nothing would take nothing, and one below 0 would add stock.
    await(till.documents->set(storePath("config/accounting"), {{"tastingShotsPerPerson", -1.5}}));
    till.container->invalidate(accountingConfigProvider);
    EXPECT_EQ(failureOf(till.controller().recordTasting({variant(gin)}, 4)),
        "Set the shots poured per person in the accounting settings first.");
    EXPECT_EQ(adjustments().size(), 2);

    // The stored rate is still -1.5 here, so these messages also show that an empty selection and
    // a head count of 0 are reported ahead of a bad rate.
    EXPECT_EQ(failureOf(till.controller().recordTasting({}, 4)), "Select at least one bottle.");
    EXPECT_EQ(failureOf(till.controller().recordTasting({variant(gin)}, 0)), "Enter the number of people tasting.");
    EXPECT_EQ(till.state().valueOr(std::nullopt), std::nullopt) << "a tasting leaves the transfer's outcome alone";
}

// The store applies the move and then drops the connection, so the device cannot tell whether it
// happened. The move is kept in the journal, and asking for the same transfer again resends it
// under its old key, which the store recognises and does not apply twice.
TEST_F(BarTransfers, ATransferWhoseAnswerWasLostIsSentAgainAsItWasAndMovesTheBottlesOnce)
{
    Device& till = device();
    store.hangUpAfter("MoveInventory");
    EXPECT_FALSE(await(till.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 2, 70)));
    EXPECT_TRUE(till.state().error().contains("answer to the stock move")) << till.state().error().toStdString();
    ASSERT_EQ(level(bottleId, shop), 8) << "the store did it";

    // Asked again: the journaled move, its key and its quantities, not a fresh one.
    const std::optional<BarShotPricing> pricing =
        await(till.controller().transfer(barProductId, variant(barProductId), variant(bottleId), 2, 70));
    ASSERT_TRUE(pricing) << till.state().error().toStdString();
    EXPECT_EQ(level(bottleId, shop), 8) << "moved once";
    EXPECT_EQ(level(barProductId, bar), 52);
    const QList<QJsonObject> sent = adjustments();
    ASSERT_EQ(sent.size(), 2);
    // The resent body still says 10 bottles although the shop now has 8. A move planned afresh
    // would have read 8 and taken two more, leaving 6.
    EXPECT_EQ(sent[0], sent[1]) << "the same body, changeFromQuantity included";
    qsizetype first = store.operations().indexOf("MoveInventory");
    // The key is part of the query text and not of the variables, so comparing the inputs alone
    // would miss a changed key.
    const QString document = store.graphqlBodies()[first]["query"].toString();
    EXPECT_EQ(store.graphqlBodies()[store.operations().lastIndexOf("MoveInventory")]["query"].toString(), document)
        << "under the same key";
    // The cost and price steps wait for a confirmed move, so the price is set by the second call.
    EXPECT_EQ(store.variant(variantOf(barProductId)).price, "5.50");
    const auto journal = till.container->read(operationJournalProvider);
    // One entry, not two: the repeat finished the entry of the first attempt.
    ASSERT_EQ(journal->entries().size(), 1);
    EXPECT_EQ(journal->entries()[0].state, OperationEntry::State::done);
}

// After a lost answer the controller looks for the product in the store instead of creating it
// again. Since the listing shows it 100 ms late, a single immediate look would miss it. The older
// product with the same title must not be taken for it either, and the transfer then carries on
// without an error.
TEST_F(BarTransfers, ABarProductWhoseCreationsAnswerWasLostIsFoundAndNotMadeAgain)
{
    store.data().listingLagMs = 100; // the store shows it only a little later
    Device& till = device();
    store.hangUpAfter("productCreate");
    await(till.controller().createAndTransfer(product(bottleId), variant(bottleId), 1, true, std::nullopt, std::nullopt, 70));
    settle(till, true);
    EXPECT_FALSE(till.state().hasError()) << till.state().error().toStdString();
    qsizetype made = 0;
    for (const QString& id : store.productIds())
        made += store.product(id).title == "Brindle's Bar - Glen Example 12 Year Old 2.5cl" ? 1 : 0;
    EXPECT_EQ(made, 2) << "the one there before and the one made now: no third";
    // The title count shows what the store holds; this shows that the creation was sent once, so
    // no second attempt was made and refused.
    EXPECT_EQ(store.operations().count("ProductCreate"), 1);
}

} // namespace
