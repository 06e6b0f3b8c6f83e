/*
 * Drives the actions that map a supplier's price list rows to shop products: accepting
 * suggestions, marking rows not stocked, mapping automatically or from a file, and backing up and
 * restoring. The device writes through a store that can be told to refuse, while the tests read
 * the wrapped store directly, so what the device holds in memory can be compared with what was
 * really saved. Mappings also go to the fake shop as backups, counted by its operations. One call
 * of refuse() covers a single write: the next write to the same collection succeeds again.
 */
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/catalogue_mapping_actions.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "support/refusing_store.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::catalogueRow;
using ravelin::test::processUntil;

namespace {

// Part of each stored row's path, and also the store id the device is started with, so both sides
// meet in one collection.
const QString kStore = QStringLiteral("store_a");
const QString kSupplier = QStringLiteral("S1");

// Holds three rows on two products: the two Hendricks rows compete for the gin variant, and the
// Kraken row belongs to the rum.
class CatalogueMappingActionsTest : public ::testing::Test {
protected:
    CatalogueMappingActionsTest()
    {
        // refusals() counts in this log.
        platform::CrashLog::init();
        gin = online.shop.addProduct("Hendricks Gin");
        rum = online.shop.addProduct("Kraken Spiced Rum");
        // The first variant of each product is the one matchOf() proposes, so the expected
        // mappings are taken from the same place.
        ginVariant = online.shop.product(gin).variantIds[0];
        rumVariant = online.shop.product(rum).variantIds[0];
        // Written to the inner store and awaited, so the rows are there before a device starts and
        // no refusal can touch them.
        for (const SupplierProduct& row : rows)
            await(local->set("stores/" + kStore + "/supplier_catalogue/" + row.id, row.toMap()));
    }

    // Starts on the shop products as the store holds them now.
    void start(std::shared_ptr<ShopifyClient> client)
    {
        // Fetched through the shop's own client even when the device is given none, so a test
        // without a client still has products.
        const Catalogue products = await(ShopifyCatalogueApi(online.client).getProducts({}));
        startOn(state::AsyncValue<Catalogue>::data(products), std::move(client));
    }
    // Takes the products as an async value, so that a test can also start on products that are
    // still loading. The device keeps its boxes between starts, so a second start may begin from
    // the cache.
    void startOn(state::AsyncValue<Catalogue> products, std::shared_ptr<ShopifyClient> client)
    {
        // The products are a fixed value for this container: backups written to the shop later are
        // not seen in them until another start.
        device.start({refusing, kStore, std::move(client),
            {state::overrideWithValue(allProductsCachedProvider, std::move(products))}});
        // These assertions leave just this helper when they fail; the test that called it goes on.
        ASSERT_TRUE(device.loadedFromStore());
        ASSERT_TRUE(processUntil([&] { return device.rows().size() == rows.size(); }));
    }
    // Each start replaces the container, so references taken from it, notifiers included, must not
    // be used after the next one.
    state::ProviderContainer& container() { return device.container(); }
    // Builds a high-confidence match on the product's first variant. It is empty when the products
    // are not loaded or lack the id.
    ProductMatch matchOf(const QString& productId)
    {
        const Catalogue products = container().read(allProductsCachedProvider).valueOr({});
        for (const ProductRecord& product : products)
            if (product->id == productId)
                return {product, product->variants[0], MatchConfidence::high, 90, QString()};
        return {};
    }
    // Reads past the refusing wrapper. The result is empty when the document does not exist, so
    // tests that dereference it rely on the rows saved by the constructor.
    std::optional<SupplierProduct> storedRow(const QString& id)
    {
        const auto doc = await(local->get("stores/" + kStore + "/supplier_catalogue/" + id));
        return doc.exists ? std::optional(SupplierProduct::fromMap(doc.data)) : std::nullopt;
    }
    // What the device holds in memory, which can be ahead of the store. An unmapped row and an
    // unknown id both give an empty result.
    std::optional<QString> mappedVariant(const QString& id)
    {
        for (const SupplierProduct& row : device.rows())
            if (row.id == id)
                return row.shopifyVariantId;
        return std::nullopt;
    }
    // The store writes refused so far, as the crash log names them.
    static int refusals()
    {
        // Counts over the whole log, so tests compare it with a count taken earlier instead of
        // with a fixed number.
        return int(platform::CrashLog::read().value_or(QString()).count(test::RefusingStore::kRefused));
    }
    // Counts calls and not products: one call that carries two products' backups adds 1.
    int backupWrites() { return int(online.shop.operations().count("MetafieldsSet")); }
    int backupSize(const QString& product)
    {
        // A product without a backup gives an empty text, which does not parse, and the array of
        // such a document is empty, so the size is 0.
        return int(QJsonDocument::fromJson(online.backupOf(product).toUtf8()).array().size());
    }

    // Members are destroyed in reverse order, so the directory goes last, after the device and the
    // stores that use files in it. It has to stay above them.
    QTemporaryDir dir;
    std::shared_ptr<platform::DocumentStore> local
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    // The device is given this wrapper, while storedRow() uses the inner store.
    std::shared_ptr<test::RefusingStore> refusing = std::make_shared<test::RefusingStore>(local);
    test::CatalogueShop online;
    test::CatalogueDevice device;
    QString gin, rum, ginVariant, rumVariant;
    const SupplierProduct hendricks = catalogueRow(kSupplier, QString("H1"), "Hendricks Gin");
    const SupplierProduct hendricksPromo = catalogueRow(kSupplier, QString("H1P"), "Hendricks Gin Promo");
    const SupplierProduct kraken = catalogueRow(kSupplier, QString("K1"), "Kraken Spiced Rum");
    // Built from the three rows above, so it has to be declared after them. The ids are fixed once
    // here and used throughout a test.
    const QList<SupplierProduct> rows{hendricks, hendricksPromo, kraken};
};

TEST_F(CatalogueMappingActionsTest, AcceptingAsksAboutASecondRowOnOneVariantAndSavesOneBatch)
{
    start(online.client);
    // Both Hendricks rows are suggested for the same variant, which makes the second one a
    // duplicate as soon as the first is accepted.
    const QHash<QString, ProductMatch> suggestions{
        {hendricks.id, matchOf(gin)}, {hendricksPromo.id, matchOf(gin)}, {kraken.id, matchOf(rum)}};
    QList<QPair<QString, QString>> asked;
    // A coroutine lambda reaches its captures through the lambda object, so it is kept in a named
    // variable that outlives the awaited call.
    auto cancel = [&](const SupplierProduct& duplicate, const QString& title) -> QCoro::Task<DuplicateAnswer> {
        asked.append({duplicate.id, title});
        co_return DuplicateAnswer::skip;
    };
    const int writesBefore = backupWrites();
    // Hendricks is accepted, the id without a suggestion is passed over uncounted, the promo row
    // raises the question and is skipped, and Kraken is accepted: 2 accepted and 1 skipped.
    const AcceptedSuggestions accepted = await(acceptSuggestions(
        container(), kSupplier, {hendricks.id, "no-suggestion", hendricksPromo.id, kraken.id}, suggestions, cancel));
    EXPECT_EQ(accepted, (AcceptedSuggestions{2, 1}));
    EXPECT_EQ(acceptedMessage(accepted), "2 mappings confirmed · 1 skipped");
    // The question names the row that already holds the variant, not the one being accepted.
    EXPECT_EQ(asked, (QList<QPair<QString, QString>>{{hendricks.id, "Hendricks Gin"}}));
    EXPECT_EQ(mappedVariant(hendricks.id), ginVariant);
    EXPECT_EQ(mappedVariant(hendricksPromo.id), std::nullopt);
    // Memory is updated ahead of the store, so the stored row is waited for. Once Kraken is there,
    // Hendricks can be checked without a wait, since both were in the same batch.
    ASSERT_TRUE(processUntil([&] { return storedRow(kraken.id)->shopifyVariantId == rumVariant; }));
    EXPECT_EQ(storedRow(hendricks.id)->shopifyVariantId, ginVariant);
    // Both products' backups go in one call.
    ASSERT_TRUE(processUntil([&] { return backupSize(gin) == 1 && backupSize(rum) == 1; }));
    EXPECT_EQ(backupWrites(), writesBefore + 1);

    // "Map anyway" maps the second row too; a refused store write changes no stored row,
    // as every row goes in the one batch, says so in words and writes no backup.
    refusing->refuse("supplier_catalogue");
    auto mapAnyway = [](const SupplierProduct&, const QString&) -> QCoro::Task<DuplicateAnswer> {
        co_return DuplicateAnswer::mapAnyway;
    };
    const int writesBeforeRefusal = backupWrites();
    try {
        // Kraken is moved from the rum to the gin variant here, so the stored rum mapping can show
        // afterwards whether the refused batch left anything behind.
        await(acceptSuggestions(container(), kSupplier, {hendricksPromo.id, kraken.id},
            {{hendricksPromo.id, matchOf(gin)}, {kraken.id, matchOf(gin)}}, mapAnyway));
        ADD_FAILURE() << "a refused write reported as accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Accept failed: ")) << e.message().toStdString();
    }
    // The refusal does not undo the change in memory: the device now says gin while the store
    // still says rum.
    EXPECT_EQ(mappedVariant(kraken.id), ginVariant);
    // Leaves time for a backup that should not be sent.
    test::processFor(200);
    EXPECT_EQ(backupWrites(), writesBeforeRefusal);
    EXPECT_EQ(backupSize(rum), 1);
    EXPECT_EQ(storedRow(kraken.id)->shopifyVariantId, rumVariant);
    EXPECT_EQ(storedRow(hendricksPromo.id)->shopifyVariantId, std::nullopt);

    // The tab going stops the run; what was accepted before is saved.
    auto stop = [](const SupplierProduct&, const QString&) -> QCoro::Task<DuplicateAnswer> { co_return DuplicateAnswer::stop; };
    // Memory is ahead of the store after the refusal. Clearing both rows frees them, so that
    // Kraken can take the rum without a question while the promo row still meets Hendricks on the
    // gin.
    container().notifier(supplierCatalogueProvider).clearMapping(hendricksPromo.id);
    container().notifier(supplierCatalogueProvider).clearMapping(kraken.id);
    const AcceptedSuggestions stopped = await(acceptSuggestions(container(), kSupplier, {kraken.id, hendricksPromo.id},
        {{kraken.id, matchOf(rum)}, {hendricksPromo.id, matchOf(gin)}}, stop));
    // Kraken was accepted before the question came up. The row that was stopped on counts neither
    // as accepted nor as skipped.
    EXPECT_EQ(stopped, (AcceptedSuggestions{1, 0}));
    EXPECT_EQ(mappedVariant(kraken.id), rumVariant);
    ASSERT_TRUE(processUntil([&] { return storedRow(kraken.id)->shopifyVariantId == rumVariant && backupSize(rum) == 1; }));
}

TEST_F(CatalogueMappingActionsTest, MarkingNotStockedKeepsTheMappingAndWritesOneBatch)
{
    start(online.client);
    // Maps Kraken first, so there is a mapping that the marking could lose. The await covers the
    // store write, which is why the next line needs no wait.
    await(container().notifier(supplierCatalogueProvider).saveMappingBulk({{kraken.id, rum, rumVariant}}));
    EXPECT_EQ(storedRow(kraken.id)->shopifyVariantId, rumVariant);
    const int refusedBefore = refusals();
    refusing->refuse("supplier_catalogue");
    // The refused batch reaches the caller, which says so instead of a success.
    EXPECT_THROW(await(markRowsNotStocked(container(), {kraken.id, hendricks.id})), Error);
    EXPECT_EQ(markedNotStockedMessage(2), "2 products marked as not stocked");
    EXPECT_EQ(markedNotStockedMessage(1), "1 product marked as not stocked");
    // Both rows are marked in memory although their write was refused; the promo row was not in
    // the call.
    for (const SupplierProduct& row : device.rows())
        EXPECT_EQ(row.notStocked, row.id != hendricksPromo.id) << row.supplierName.toStdString();
    EXPECT_EQ(mappedVariant(kraken.id), rumVariant);
    // Two rows but one more refusal, so they went to the store in a single write.
    EXPECT_EQ(refusals(), refusedBefore + 1);
    // The refusal was used up by the batch before, so this write goes through and the number of
    // marked rows comes back.
    EXPECT_EQ(await(markRowsNotStocked(container(), {hendricksPromo.id})), 1);
    ASSERT_TRUE(processUntil([&] { return storedRow(hendricksPromo.id)->notStocked; }));
    EXPECT_FALSE(storedRow(kraken.id)->notStocked) << "one refused batch held both rows";
    EXPECT_FALSE(storedRow(hendricks.id)->notStocked);
}

TEST_F(CatalogueMappingActionsTest, AutoMapSavesTheHighMatchesInOneBatchAndFailsWithoutProducts)
{
    start(online.client);
    // The parsed variants become ready some time after the start; while they load, the fallback is
    // a null pointer.
    ASSERT_TRUE(processUntil([&] { return container().read(parsedShopifyVariantsProvider).valueOr(nullptr) != nullptr; }));
    // A refused batch is the action's failure, in words, with no backup written.
    refusing->refuse("supplier_catalogue");
    const int writesBefore = backupWrites();
    try {
        await(autoMapRows(container(), {hendricks, kraken}, {}));
        ADD_FAILURE() << "a refused write reported as auto-mapped";
    } catch (const Error& e) {
        // The action's own prefix followed by the store's reason.
        EXPECT_EQ(e.message(), "Auto-map failed: The disk refused the write.");
    }
    EXPECT_EQ(backupWrites(), writesBefore);
    EXPECT_EQ(storedRow(hendricks.id)->shopifyVariantId, std::nullopt) << "one refused batch held both rows";
    // The same call again, now accepted by the store: a refused run does not stop the rows from
    // being matched a second time.
    const QList<RowMatch> matches = await(autoMapRows(container(), {hendricks, kraken}, {}));
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(autoMappedMessage(int(matches.size())), "2 products auto-mapped");
    EXPECT_EQ(mappedVariant(hendricks.id), ginVariant);
    EXPECT_EQ(mappedVariant(kraken.id), rumVariant);
    ASSERT_TRUE(processUntil([&] { return backupSize(gin) == 1 && backupSize(rum) == 1; }));
    EXPECT_EQ(storedRow(hendricks.id)->shopifyVariantId, ginVariant);
    EXPECT_EQ(autoMappedMessage(1), "1 products auto-mapped");

    // A restart on products that are still loading. The rows are there, so the failure below comes
    // from the missing products alone.
    startOn(state::AsyncValue<Catalogue>::loading(), online.client);
    try {
        await(autoMapRows(container(), {hendricksPromo}, {}));
        ADD_FAILURE() << "auto-mapped without shop products";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Auto-map failed: No Shopify products are loaded yet.");
    }
}

TEST_F(CatalogueMappingActionsTest, AMappingFileSavesItsResolvedLinesAndCountsTheRest)
{
    start(online.client);
    // Three lines for three outcomes: H1 with a product the shop has, a code that no row carries,
    // and K1 with a product id the shop does not have.
    const QByteArray csv = ("supplier code,shopify_id\nH1," + gin + "\nNOPE," + rum + "\nK1,gid://shopify/Product/999\n").toUtf8();
    // The upper-case extension is accepted as CSV.
    const MappingCsvImportResult result = await(applyMappingFile(container(), "map.CSV", csv, rows));
    EXPECT_EQ(mappingFileMessage(result), "1 mapped, 1 need review, 1 unrecognised");
    EXPECT_EQ(mappedVariant(hendricks.id), ginVariant);
    ASSERT_TRUE(processUntil([&] { return storedRow(hendricks.id)->shopifyVariantId == ginVariant; }));
    // A file with a header and no lines is not an error, and the message leaves out the counts
    // that are zero.
    EXPECT_EQ(mappingFileMessage(await(applyMappingFile(container(), "one.csv", "code,sku\n", rows))), "0 mapped");

    try {
        await(applyMappingFile(container(), "damaged.xlsx", "not a workbook", rows));
        ADD_FAILURE() << "read a damaged workbook";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("Load mapping failed: ")) << e.message().toStdString();
        // Some reason must follow the prefix; its wording is left open.
        EXPECT_GT(e.message().size(), QString("Load mapping failed: ").size());
    }
}

TEST_F(CatalogueMappingActionsTest, BackupAndRestoreGiveTheirTexts)
{
    // The device has products but no client, so the backup can fail for the missing client alone.
    start(nullptr);
    try {
        await(backupMappings(container()));
        ADD_FAILURE() << "backed up without a client";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Backup failed: Shopify is not configured — cannot back up mappings.");
    }
    startOn(state::AsyncValue<Catalogue>::loading(), online.client);
    // Without loaded products a restore gives an empty result instead of throwing, unlike the
    // backup above.
    EXPECT_FALSE(await(restoreMappings(container())).has_value());

    start(online.client);
    // Belongs to the container just started, and is last used before the restart further down.
    auto& catalogue = container().notifier(supplierCatalogueProvider);
    await(catalogue.saveMappingBulk({{hendricks.id, gin, ginVariant}, {kraken.id, rum, rumVariant}}));
    const int products = await(backupMappings(container()));
    EXPECT_EQ(backedUpMessage(products), "Backed up mappings for 2 products to Shopify.");
    EXPECT_EQ(backedUpMessage(1), "Backed up mappings for 1 product to Shopify.");
    // Both backups must have reached the shop before the products are downloaded, or the download
    // would lack the entries to restore from.
    ASSERT_TRUE(processUntil([&] { return backupSize(gin) == 1 && backupSize(rum) == 1; }));

    // The downloaded products still hold the backup of the mapping cleared after it.
    const Catalogue downloaded = await(ShopifyCatalogueApi(online.client).getProducts({}));
    catalogue.clearMapping(hendricks.id);
    ASSERT_TRUE(processUntil([&] { return storedRow(hendricks.id)->shopifyVariantId == std::nullopt; }));
    // Restarts on the earlier download, so the restore works from the entries as they were before
    // the clearing.
    startOn(state::AsyncValue<Catalogue>::data(downloaded), online.client);
    const std::optional<MappingRestoreResult> restored = await(restoreMappings(container()));
    ASSERT_TRUE(restored);
    // Hendricks was cleared and comes back from its entry; Kraken kept its mapping and is left as
    // it was.
    EXPECT_EQ(restoredLines(*restored), (QStringList{"1 mapping restored.", "1 already mapped (left unchanged).",
                                            "0 backup entries could not be matched."}));
    EXPECT_EQ(mappedVariant(hendricks.id), ginVariant);
    ASSERT_TRUE(processUntil([&] { return storedRow(hendricks.id)->shopifyVariantId == ginVariant; }));
    // The fourth count is left at zero here, and then no line about review is added.
    EXPECT_EQ(restoredLines({{{"a", "p", "v"}, {"b", "p", "w"}}, 0, 1}),
        (QStringList{"2 mappings restored.", "0 already mapped (left unchanged).", "1 backup entry could not be matched."}));
    EXPECT_EQ(restoredLines({{}, 0, 0, 2}).last(),
        "2 backup entries left for review: rows of the same name differ in size and the size did not tell which. Map "
        "them from the suggestions.");
}

TEST(CatalogueMappingVendorHints, TheSuppliersVendorsNameAndBrandsEachOnce)
{
    Supplier supplier = Supplier::create("Atlantic Spirits");
    supplier.id = kSupplier;
    supplier.shopifyVendors = {"Kraken", "", "Atlantic Spirits"};
    supplier.brands = {"Kraken", "Hendricks"};
    // Vendors come first, then the name, then the brands. The empty vendor is dropped, "Atlantic
    // Spirits" is not repeated as the name, and "Kraken" is not repeated as a brand.
    EXPECT_EQ(vendorHintsOf({supplier}, kSupplier), (QStringList{"Kraken", "Atlantic Spirits", "Hendricks"}));
    // A supplier id that is not in the list gives no hints.
    EXPECT_EQ(vendorHintsOf({supplier}, "other"), QStringList());
}

} // namespace
