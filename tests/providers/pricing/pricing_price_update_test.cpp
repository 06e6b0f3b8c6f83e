/*
 * Applies new prices to rows built from the downloaded products, then checks three results against
 * each other: the prices in the fake online store, the queue of label changes and the message of
 * the outcome. A connected test seeds its products first, since start() downloads what the store
 * holds at that moment, then sends rows() through apply() and reads queued(). The device's
 * documents pass through a RefusingStore, so the label queue can fail while the online store still
 * accepts prices. Faults injected into the online store cover the opposite case.
 */
#include "providers/pricing/pricing_price_update.h"

#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/auth_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/suppliers/catalogue_device.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "services/online_store/shopify_fixture.h"
#include "support/refusing_store.h"

#include <QTemporaryDir>

using namespace ravelin;
using namespace ravelin::pricing;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// One device of the shop on the embedded store, its catalogue downloaded from the fake
// online store.
struct PricingPriceUpdate : test::ShopifyFixture {
    // Declared before the store and the auth service because both take their file path from it
    // while the members are initialised in this order. Destruction runs in reverse, so the
    // directory is removed last.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    // Wraps the local store and is what the device is given, so a refusal armed here reaches the
    // device's own writes.
    std::shared_ptr<test::RefusingStore> refusing = std::make_shared<test::RefusingStore>(local);
    test::CatalogueDevice device;
    QDateTime now = QDateTime(QDate(2026, 4, 2), QTime(10, 30));
    std::shared_ptr<platform::EmbeddedAuthService> auth
        = std::make_shared<platform::EmbeddedAuthService>(dir.filePath("store.sqlite"), "device-a");
    // Lets the destructor tell whether there is a running container to wait for.
    bool started = false;

    PricingPriceUpdate() { platform::CrashLog::init(); }
    ~PricingPriceUpdate() override
    {
        // The destructor's body runs before the members are destroyed, so a product load still in
        // flight can end while the stores it may use exist.
        if (started)
            processUntil([&] { return !container().read(productsProvider).isLoading(); });
    }

    state::ProviderContainer& container() { return device.container(); }

    void start(bool connected = true)
    {
        started = true;
        // A null client is what makes the device unconnected. The clock override reads the
        // fixture's time at each call, so it follows a later change to it.
        device.start({refusing, QStringLiteral("store_a"), connected ? client : nullptr,
            {state::overrideWithValue(clockProvider, std::function<QDateTime()>([this] { return now; })),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider, auth)}});
        if (!connected)
            return;
        await(container().notifier(productsProvider).downloadAll());
        // A list that is still loading counts as empty here, so the wait ends when the provider
        // shows as many products as the fake store holds. rows() would otherwise be built from a
        // partial list.
        ASSERT_TRUE(processUntil([&] { return container().read(productsProvider).valueOr({}).size() == store.productIds().size(); }));
    }

    QList<PricingRow> rows() { return buildPricingRows(container().read(productsProvider).valueOr({})); }
    QList<PriceLabelChange> queued() { return await(container().read(priceLabelRepositoryProvider)->getAll()).records; }
    PricingUpdateOutcome apply(QList<PricedRow> priced) { return await(applyPricingPrices(container(), std::move(priced))); }
};

TEST_F(PricingPriceUpdate, WritesTwoDecimalPricesKeepsCompareAtAndQueuesALabelPerVariant)
{
    const QString gin = store.addProduct("Gin", {"20.00", "40.00"});
    const QString rum = store.addProduct("Rum", {"30.00"});
    const QStringList ginVariants = store.product(gin).variantIds;
    store.variant(ginVariants[0]).title = "70cl";
    store.variant(ginVariants[1]).compareAtPrice = "45.00";
    start();

    const QList<PricingRow> all = rows();
    ASSERT_EQ(all.size(), 3);
    // A single custom price, 19.5, goes to all three rows, whose old prices were 20, 40 and 30.
    // The store must hold it as the text "19.50", with both decimals.
    const PricingUpdateOutcome outcome = apply(customPricedRows(all, {true, 19.5}));

    EXPECT_EQ(outcome.message(), "3 prices updated");
    for (const PricingRow& row : all)
        EXPECT_EQ(store.variant(row.variantId).price, "19.50");
    EXPECT_EQ(store.variant(ginVariants[1]).compareAtPrice, std::optional<QString>("45.00"));
    // Three variants take two calls because prices are sent per product: one call for Gin's two
    // variants and one for Rum's.
    EXPECT_EQ(count("BulkUpdatePrices"), 2);
    const QList<PriceLabelChange> labels = queued();
    ASSERT_EQ(labels.size(), 3);
    // Keyed by variant so that the checks don't depend on the order in which the queue returns its
    // labels.
    QHash<QString, PriceLabelChange> byVariant;
    for (const PriceLabelChange& label : labels)
        byVariant.insert(label.shopifyVariantId, label);
    const PriceLabelChange first = byVariant.value(ginVariants[0]);
    EXPECT_EQ(first.newPrice, 19.5);
    EXPECT_EQ(first.oldPrice, 20.0);
    EXPECT_EQ(first.supplierName, "Cost Comparison");
    EXPECT_EQ(first.supplierId, "");
    EXPECT_EQ(first.variantTitle, std::optional<QString>("70cl"));
    EXPECT_EQ(first.priceMode, PriceUpdateMode::sellAtRrp);
    EXPECT_EQ(byVariant.value(store.product(rum).variantIds[0]).variantTitle, std::nullopt);
    // The device's own product list must follow the write as well. It may lag behind the outcome,
    // hence the wait, and it counts in pence: 19.50 is 1950.
    EXPECT_TRUE(processUntil([&] {
        const QList<PricingRow> shown = rows();
        return std::all_of(shown.begin(), shown.end(), [](const PricingRow& r) { return r.pricePence == 1950; });
    }));
}

TEST_F(PricingPriceUpdate, AStoreRefusingTheThirdOfFiveLabelsTheTwoWrittenAndSaysSo)
{
    QStringList ids;
    for (const char* name : {"Gin", "Rum", "Vodka", "Whisky", "Brandy"})
        ids.append(store.addProduct(name, {"20.00"}));
    start();
    // The fault matches the price update call and skips two matches, so with one variant per
    // product Gin and Rum are written and Vodka, the third, is refused.
    fakes::FakeShopifyStore::Fault refused;
    refused.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
    refused.match = "BulkUpdatePrices";
    refused.messages = {"Price is too big"};
    refused.skip = 2;
    store.inject(refused);

    const PricingUpdateOutcome outcome = apply(customPricedRows(rows(), {true, 25}));

    EXPECT_EQ(outcome.message(),
        "Update failed: Price update failed: Price is too big (2 of 5 prices updated, their labels queued)");
    // Products are written in the order they were added. Rum, the second, has the new price, while
    // Vodka and the last one, Brandy, keep 20.00.
    EXPECT_EQ(store.variant(store.product(ids[1]).variantIds[0]).price, "25.00");
    EXPECT_EQ(store.variant(store.product(ids[2]).variantIds[0]).price, "20.00");
    EXPECT_EQ(store.variant(store.product(ids[4]).variantIds[0]).price, "20.00");
    const QList<PriceLabelChange> labels = queued();
    ASSERT_EQ(labels.size(), 2);
    for (const PriceLabelChange& label : labels)
        EXPECT_TRUE(label.shopifyProductId == ids[0] || label.shopifyProductId == ids[1]) << label.shopifyProductId.toStdString();
}

TEST_F(PricingPriceUpdate, ALabelQueueRefusingSaysTheLabelsWereNotQueued)
{
    const QString gin = store.addProduct("Gin", {"20.00"});
    start();
    // Refused after start(), so the download is already done. The price is written before its
    // label is queued, which is why the store ends at 25.00 although the outcome reports a
    // failure.
    refusing->refuse("price_label_changes");

    const PricingUpdateOutcome outcome = apply(customPricedRows(rows(), {true, 25}));

    EXPECT_EQ(outcome.message(), "Update failed: " + test::RefusingStore::kRefused + " (1 of 1 prices updated, no labels queued)");
    EXPECT_EQ(store.variant(store.product(gin).variantIds[0]).price, "25.00");
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(PricingPriceUpdate, WithoutAClientNothingIsWritten)
{
    start(false);
    // Built by hand because an unconnected device downloads nothing, so rows() would have no row
    // to price.
    PricingRow row;
    row.productId = "gid://shopify/Product/1";
    row.variantId = "gid://shopify/ProductVariant/1";
    row.title = "Gin";
    row.pricePence = 2000;

    const PricingUpdateOutcome outcome = apply({{row, 2500}});

    EXPECT_EQ(outcome.message(), "Update failed: Not connected to Shopify");
    EXPECT_TRUE(queued().isEmpty());
    // No call of any kind reached the online store, so the missing client is noticed before a
    // request is made.
    EXPECT_EQ(store.operations().size(), 0);
}

} // namespace
