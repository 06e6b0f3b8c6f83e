/*
 * Runs RRP updates from supplier rows to their results and compares the shop's prices, the cached
 * catalogue, the label queue and the outcome message. Rows become update lines against the
 * downloaded products, and applying the lines sends one request per product, patches the cache and
 * queues labels. The products must be in the fake shop before start(), which downloads them;
 * faults are set after it, so that they hit the update and not the start.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/auth_provider.h"
#include "platform/document_store/local_document_store.h"
#include "providers/device_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/firestore_membership_repository.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/rrp_price_update.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "services/online_store/shopify_fixture.h"
#include "support/refusing_store.h"

#include <QTemporaryDir>

using namespace ravelin;
using namespace ravelin::suppliers;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// One device of the shop on the embedded store, its catalogue downloaded from the fake
// online store, signed in to the store when a test needs its supplier list.
struct RrpUpdate : test::ShopifyFixture {
    // The device, the membership and the signed-in session must all name this same store.
    static inline const QString kStore = QStringLiteral("store_a");

    QTemporaryDir dir;
    // The database file lies in the temporary directory, so the directory is declared first and
    // removed last.
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    // The device works through this wrapper, so a test can make one collection fail; the
    // membership is saved directly to the local store.
    std::shared_ptr<test::RefusingStore> refusing = std::make_shared<test::RefusingStore>(local);
    test::CatalogueDevice device;
    // The clock the device sees; a label's change time is compared with it exactly.
    QDateTime now = QDateTime(QDate(2026, 4, 2), QTime(10, 30));
    // Goes into the rows and the update call alike, so a test that uses a real supplier replaces
    // it before it makes its rows.
    QString supplierId = QStringLiteral("supplier-1");
    std::shared_ptr<platform::EmbeddedAuthService> auth
        = std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-a");

    RrpUpdate() { platform::CrashLog::init(); }
    ~RrpUpdate() override
    {
        // Lets a product load that is still running end before the members it works with are
        // destroyed. The container is asked only if start() was called.
        if (started)
            processUntil([&] { return !container().read(productsProvider).isLoading(); });
    }

    state::ProviderContainer& container() { return device.container(); }

    void start(bool connected = true)
    {
        // Set first, so the destructor waits even when a later step of the start fails.
        started = true;
        // The clock is passed as a function that reads the member at each call, so the device
        // follows the fixture's time. Without a connection the client is null.
        device.start({refusing, kStore, connected ? client : nullptr,
            {state::overrideWithValue(clockProvider, std::function<QDateTime()>([this] { return now; })),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth)}});
        if (!connected)
            return;
        await(container().notifier(productsProvider).downloadAll());
        // Waits until the cache holds as many products as the shop, since the update lines are
        // worked out against the cache.
        ASSERT_TRUE(processUntil([&] { return products().size() == store.productIds().size(); }));
    }

    // Signs in to the store and puts the supplier on its live list.
    void signInWithSupplier(const Supplier& supplier)
    {
        // The order matters: the account gives the user id under which the membership is saved,
        // the session is then refreshed to see that membership, and the supplier is added only
        // once the device listens to this store.
        const auto user = await(auth->registerAccount("ann@example.com", "correct horse"));
        await(FirestoreMembershipRepository(local).save(user.uid, {kStore, StoreMembership::kAdmin, "ann@example.com"}));
        container().notifier(authNotifierProvider).refresh();
        ASSERT_TRUE(processUntil([&] { return container().read(listenerStoreIdProvider) == kStore; }));
        await(container().notifier(suppliersProvider).add(supplier));
        ASSERT_TRUE(processUntil([&] { return container().read(suppliersProvider).size() == 1; }));
    }

    Catalogue products() { return container().read(allProductsCachedProvider).valueOr({}); }
    // Null when no cached product has the variant. The pointer leads into a product record, so ask
    // again after an update instead of keeping it.
    const ProductVariant* cached(const QString& variantId)
    {
        for (const ProductRecord& product : container().read(productsProvider).valueOr({})) {
            for (const ProductVariant& variant : product->variants) {
                if (variant.id == variantId)
                    return &variant;
            }
        }
        return nullptr;
    }
    QList<PriceLabelChange> queued()
    {
        return await(container().read(priceLabelRepositoryProvider)->getAll()).records;
    }

    // The name doubles as the row's id, so two rows of one test need different names even when
    // they share a variant.
    SupplierProduct row(const QString& name, const QString& productId, const QString& variantId, double rrp)
    {
        SupplierProduct made;
        made.id = name;
        made.supplierId = supplierId;
        made.supplierName = name;
        made.rrp = rrp;
        made.shopifyProductId = productId;
        made.shopifyVariantId = variantId;
        return made;
    }

    // The lines are worked out from the products cached at the moment of the call.
    RrpUpdateOutcome apply(const QList<SupplierProduct>& rows, PriceUpdateMode mode)
    {
        return await(applyRrpPrices(container(), supplierId, rrpUpdateLines(rows, products()), mode));
    }

    bool started = false;
};

TEST_F(RrpUpdate, SellAtRrpSetsThePricesPatchesTheCatalogueAndQueuesALabelPerVariant)
{
    const QString gin = store.addProduct("Gin 70cl", {"24.50"});
    const QString rum = store.addProduct("Rum", {"30.00", "55.00"});
    const QString ginVariant = store.product(gin).variantIds[0];
    const QString rumSmall = store.product(rum).variantIds[0];
    const QString rumLarge = store.product(rum).variantIds[1];
    // Selling at the RRP must clear this compare-at price, in the shop and in the cache.
    store.variant(ginVariant).compareAtPrice = "29.00";
    store.variant(rumSmall).title = "35cl";
    // A price that is not a number does not stop the update: the variant still goes to 32.00, and
    // its label gives the old price as 0.
    store.variant(rumSmall).price = "not a price";
    start();
    Supplier supplier = Supplier::create("Spirit Traders");
    // Set before the rows are made, because row() copies it; the label's supplier name is then
    // expected to be that of this listed supplier.
    supplierId = supplier.id;
    signInWithSupplier(supplier);

    // Only the first two of the six rows become lines. An RRP of 0 is dropped, and so is 0.004,
    // which is 0.00 in whole pennies; the last two name a product or a variant the catalogue does
    // not hold.
    const QList<SupplierProduct> rows{row("Gin", gin, ginVariant, 27.5), row("Rum 35cl", rum, rumSmall, 32),
        row("Rum 1L", rum, rumLarge, 0), row("Rum 1L under a penny", rum, rumLarge, 0.004), row("Vodka", "gid://shopify/Product/404", "gid://shopify/ProductVariant/404", 20),
        row("Rum other", rum, "gid://shopify/ProductVariant/404", 20)};
    ASSERT_EQ(rrpUpdateLines(rows, products()).size(), 2);
    const RrpUpdateOutcome outcome = apply(rows, PriceUpdateMode::sellAtRrp);

    EXPECT_EQ(outcome.failure, std::nullopt);
    EXPECT_EQ(outcome.message(), "2 prices updated. 2 labels queued.");
    EXPECT_EQ(count("BulkUpdatePrices"), 2);
    EXPECT_EQ(store.variant(ginVariant).price, "27.50");
    EXPECT_EQ(store.variant(ginVariant).compareAtPrice, std::nullopt);
    EXPECT_EQ(store.variant(rumSmall).price, "32.00");
    // Both rows of the large rum were dropped, so its price stays although its product was in a
    // request.
    EXPECT_EQ(store.variant(rumLarge).price, "55.00");
    EXPECT_EQ(cached(ginVariant)->price, "27.50");
    EXPECT_EQ(cached(ginVariant)->compareAtPrice, std::nullopt);
    EXPECT_EQ(cached(rumSmall)->price, "32.00");
    EXPECT_EQ(cached(rumLarge)->price, "55.00");

    QList<PriceLabelChange> labels = queued();
    ASSERT_EQ(labels.size(), 2);
    // Sorted by name so that the checks do not depend on the order in which the queue returns its
    // labels.
    std::sort(labels.begin(), labels.end(),
        [](const PriceLabelChange& a, const PriceLabelChange& b) { return a.productName < b.productName; });
    EXPECT_EQ(labels[0].productName, "Gin 70cl");
    EXPECT_EQ(labels[0].variantTitle, std::nullopt);
    EXPECT_EQ(labels[0].oldPrice, 24.5);
    EXPECT_EQ(labels[0].newPrice, 27.5);
    EXPECT_EQ(labels[0].supplierId, supplierId);
    EXPECT_EQ(labels[0].supplierName, "Spirit Traders");
    EXPECT_EQ(labels[0].priceMode, PriceUpdateMode::sellAtRrp);
    EXPECT_EQ(labels[0].changedAt, now);
    EXPECT_EQ(labels[1].productName, "Rum");
    EXPECT_EQ(labels[1].shopifyVariantId, rumSmall);
    EXPECT_EQ(labels[1].variantTitle, "35cl");
    EXPECT_EQ(labels[1].oldPrice, 0);
}

TEST_F(RrpUpdate, TwoRowsOnOneVariantMakeOneUpdateAndOneLabelAtTheLaterRrp)
{
    const QString gin = store.addProduct("Gin 70cl", {"24.50"});
    const QString ginVariant = store.product(gin).variantIds[0];
    start();

    // Both rows name one variant, so the RRP of 32 replaces the 30 before anything is sent.
    const QList<SupplierProduct> rows{row("Gin A", gin, ginVariant, 30), row("Gin B", gin, ginVariant, 32)};
    ASSERT_EQ(rrpUpdateLines(rows, products()).size(), 1);
    const RrpUpdateOutcome outcome = apply(rows, PriceUpdateMode::compareAtRrp);

    EXPECT_EQ(outcome.message(), "1 price updated. 1 label queued.");
    EXPECT_EQ(count("BulkUpdatePrices"), 1);
    EXPECT_EQ(lastVariables("BulkUpdatePrices").value("variants").toArray().size(), 1);
    // In this mode the selling price stays at 24.50 and only the compare-at price moves to 32.00.
    // The label still takes the RRP as its new price and the selling price as its old one.
    EXPECT_EQ(store.variant(ginVariant).price, "24.50");
    EXPECT_EQ(store.variant(ginVariant).compareAtPrice, "32.00");
    EXPECT_EQ(cached(ginVariant)->compareAtPrice, "32.00");
    EXPECT_EQ(cached(ginVariant)->price, "24.50");
    const QList<PriceLabelChange> labels = queued();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].newPrice, 32);
    EXPECT_EQ(labels[0].oldPrice, 24.5);
    EXPECT_EQ(labels[0].priceMode, PriceUpdateMode::compareAtRrp);
}

TEST_F(RrpUpdate, AStoreRefusingPartWayLabelsOnlyWhatItUpdatedAndSaysHowMany)
{
    const QString gin = store.addProduct("Gin", {"20.00", "40.00"});
    const QString rum = store.addProduct("Rum", {"30.00"});
    const QString vodka = store.addProduct("Vodka", {"18.00"});
    start();
    fakes::FakeShopifyStore::Fault refused;
    refused.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
    refused.match = "BulkUpdatePrices";
    refused.messages = {"Price is too big"};
    // The first request passes and the second is refused. The gin's two variants share the first,
    // the rum is the second, and the vodka's is not sent.
    refused.skip = 1;
    store.inject(refused);

    const QStringList ginVariants = store.product(gin).variantIds;
    const RrpUpdateOutcome outcome = apply({row("Gin 5cl", gin, ginVariants[0], 21), row("Gin 1L", gin, ginVariants[1], 42),
                                               row("Rum", rum, store.product(rum).variantIds[0], 33),
                                               row("Vodka", vodka, store.product(vodka).variantIds[0], 19)},
        PriceUpdateMode::sellAtRrp);

    EXPECT_EQ(outcome.pricesUpdated, 2);
    EXPECT_EQ(outcome.labelsQueued, 2);
    // The message gives the error first and then what was done before it: two prices from one
    // request, not one.
    EXPECT_EQ(outcome.message(),
        "Error updating prices: Price update failed: Price is too big (2 prices updated. 2 labels queued.)");
    EXPECT_EQ(count("BulkUpdatePrices"), 2);
    EXPECT_EQ(store.variant(ginVariants[1]).price, "42.00");
    EXPECT_EQ(cached(ginVariants[1])->price, "42.00");
    // The refused rum keeps its cached price, so the cache agrees with the shop after a partial
    // update.
    EXPECT_EQ(cached(store.product(rum).variantIds[0])->price, "30.00");
    EXPECT_EQ(store.variant(store.product(vodka).variantIds[0]).price, "18.00");
    const QList<PriceLabelChange> labels = queued();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].shopifyProductId, gin);
    EXPECT_EQ(labels[1].shopifyProductId, gin);
}

TEST_F(RrpUpdate, ALabelQueueRefusingAfterTheStoreSaysSoAndKeepsThePatch)
{
    const QString gin = store.addProduct("Gin", {"20.00"});
    const QString ginVariant = store.product(gin).variantIds[0];
    start();
    // Refused only after the start, so the price update itself goes through and the failure comes
    // at the label write.
    refusing->refuse("price_label_changes");

    const RrpUpdateOutcome outcome = apply({row("Gin", gin, ginVariant, 25)}, PriceUpdateMode::sellAtRrp);

    // The shop's new price is not taken back when the label cannot be queued, so the counts
    // differ: one price and no label.
    EXPECT_EQ(outcome.message(),
        "Error updating prices: " + test::RefusingStore::kRefused + " (1 price updated. 0 labels queued.)");
    EXPECT_EQ(store.variant(ginVariant).price, "25.00");
    EXPECT_EQ(cached(ginVariant)->price, "25.00");
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(RrpUpdate, WithoutAClientNothingIsSentOrWritten)
{
    start(false);
    ShopifyProduct gin;
    gin.id = "gid://shopify/Product/1";
    gin.title = "Gin";
    ProductVariant variant;
    variant.id = "gid://shopify/ProductVariant/1";
    variant.price = "20.00";
    gin.variants = {variant};
    // No download filled the cache, so the catalogue is built by hand. The check for one line
    // shows that the update fails for want of a client and not for want of work.
    const QList<RrpUpdateLine> lines
        = rrpUpdateLines({row("Gin", gin.id, variant.id, 25)}, Catalogue{makeProductRecord(gin)});
    ASSERT_EQ(lines.size(), 1);

    const RrpUpdateOutcome outcome
        = await(applyRrpPrices(container(), supplierId, lines, PriceUpdateMode::sellAtRrp));

    EXPECT_EQ(outcome.message(), "Error updating prices: Not connected to Shopify");
    EXPECT_TRUE(store.operations().isEmpty());
    EXPECT_TRUE(queued().isEmpty());
}

} // namespace
