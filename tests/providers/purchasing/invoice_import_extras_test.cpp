// The late steps of an invoice import read from a PDF (draft products on the fake online
// store, the payables invoice on the embedded store and file storage) and rolling an
// import back.
#include "models/payables/invoice_payment.h"
#include "platform/document_store/document_store.h"
#include "platform/file_storage/local_file_storage.h"
#include "platform/ids.h"
#include "providers/area_registry.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "registry/application_areas.h"
#include "repositories/payables/invoice_storage_service.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// The embedded file storage, refusing uploads while told to.
class RefusableFiles : public platform::LocalFileStorage {
public:
    using LocalFileStorage::LocalFileStorage;
    // While this holds a text, every upload fails with it; setting it between SetUp and the commit
    // makes storage fail for that test alone.
    std::optional<QString> refusal;
    // This is a plain function returning a task, not a coroutine, so a refusal is thrown by the
    // call itself, before there is a task to await.
    QCoro::Task<QString> upload(QString path, QByteArray bytes, QString type, QString disposition) override
    {
        if (refusal)
            throw Error(*refusal);
        return LocalFileStorage::upload(std::move(path), std::move(bytes), std::move(type), std::move(disposition));
    }
};

// A shop with three locations, two sales channels and one gin, whose devices share one store and
// one file storage. commit() returns the plan with its `done` part filled in, and that record is
// what rollBack() works from. A rollback test therefore commits first, changes something if it
// needs to, and passes the returned plan on.
class InvoiceImportExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        files = std::make_shared<RefusableFiles>(filesDir.path());
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("supplier_catalogue")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider, files),
            state::overrideWithValue(areaRegistryProvider, applicationLogic()),
            state::overrideProvider(shopifyCatalogueApiProvider,
                std::function<std::shared_ptr<ShopifyCatalogueApi>(state::Ref&)>(
                    [connected = storeConnected](state::Ref& ref) -> std::shared_ptr<ShopifyCatalogueApi> {
                        // The flag is read each time this provider is built, but it is not
                        // watched. Changing storeConnected has no effect on a device that already
                        // has its client until the test invalidates the provider there.
                        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
                        return *connected && client ? std::make_shared<ShopifyCatalogueApi>(std::move(client)) : nullptr;
                    }))};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        shopLocation = shop.addLocation(QStringLiteral("Shop"));
        back = shop.addLocation(QStringLiteral("Warehouse"));
        bar = shop.addLocation(QStringLiteral("Bar"));
        web = shop.addPublication(QStringLiteral("Online Store"));
        pos = shop.addPublication(QStringLiteral("Point of Sale"));
        gin = shop.product(shop.addProduct(QStringLiteral("Hedgerow Gin 70cl"), {QStringLiteral("20.00")})).variantIds[0];
        // Only the shop has gin, 2 bottles, so an allocation of 6 brings it to 8 and a rollback
        // has to come back to 2.
        shop.stock(itemOf(gin), shopLocation, 2);
        for (int i = 0; i < devices->count(); ++i) {
            state::ProviderContainer& device = devices->device(i);
            await(device.notifier(productsProvider).downloadAll());
            // Plans and commits read products and locations from the device, so both lists must
            // have arrived before a test begins.
            ASSERT_TRUE(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 1; }));
            ASSERT_TRUE(processUntil([&] { return device.read(locationsProvider).valueOr({}).size() == 3; }));
        }
        SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("s1"), .priceListId = QStringLiteral("pl1"),
            .supplierName = QStringLiteral("Hedgerow Gin"), .supplierCode = QStringLiteral("HG1"), .price = 60, .packSize = 6});
        row.shopifyVariantId = gin;
        // Kept so that the ask can name the very row that was stored, with its id, as the gin
        // line's catalogue match.
        ginRow = row;
        await(device(0).notifier(supplierCatalogueProvider).addProducts({row}));
        // The setup's own requests are dropped from the log, so that counts and positions of
        // operations concern the test alone.
        shop.clearLog();
    }
    state::ProviderContainer& device(int i) { return devices->device(i); }
    QString itemOf(const QString& variant) { return devices->shop().variant(variant).itemId; }
    qsizetype calls(const char* operation) { return devices->shop().operations().count(QString::fromLatin1(operation)); }
    QList<platform::DocumentSnapshot> stored(const QString& collection)
    {
        return await(devices->documents().get(platform::Query(devices->collection(collection)))).documents;
    }
    // A line with no catalogue match, which makes it a candidate for a new product. Name, unit
    // size and strength together give the draft its title: Kelpie Rum, 70cl and 40.0 become
    // "Kelpie Rum 70cl 40%". One case of 6 at 72 is 12.00 a bottle.
    static InvoiceLine unlinked(const QString& name, const QString& code, double casePrice)
    {
        InvoiceLine line{.productName = name, .supplierCode = code, .casePrice = casePrice, .caseQty = 1, .packSize = 6,
            .unitSize = QStringLiteral("70cl"), .abv = 40.0};
        line.receiveStock = true;
        return line;
    }
    // A PDF invoice: the gin's price goes to 22.50, and two unlinked lines, the second
    // cleared on the Lines Needing Action step.
    InvoiceCommitAsk pdfAsk()
    {
        InvoiceCommitAsk ask;
        // A new id for every ask, so two calls of pdfAsk() are two separate operations even though
        // the invoice number is the same.
        ask.operationId = platform::uuidV4();
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Speyside Traders");
        ask.fileName = QStringLiteral("march.pdf");
        InvoiceLine linked{.productName = QStringLiteral("Hedgerow Gin"), .casePrice = 66, .caseQty = 1,
            .catalogueMatch = ginRow, .referenceCaseCost = 60, .currentSellPrice = 20};
        linked.updateSellPrice = true;
        linked.overrideSellPrice = 22.5;
        ask.lines = {linked, unlinked(QStringLiteral("Kelpie Rum"), QStringLiteral("KR1"), 72),
            unlinked(QStringLiteral("Brine Vodka"), QStringLiteral("BV1"), 60)};
        // Matched to the lines by position: nothing for the gin, 4 and 2 for the rum, 6 for the
        // vodka. The gin is not marked for receiving either, so tests that want its stock moved
        // set both.
        ask.allocations = {{}, {{shopLocation, 4}, {back, 2}}, {{shopLocation, 6}}};
        // Only a line that was cleared needs an entry here. The rum has none and still becomes a
        // product, and a test that empties this map gets the vodka as well.
        ask.addToCatalogue = {{QStringLiteral("Brine Vodka"), false}};
        ask.isPdf = true;
        // Says that bytes will be there; the bytes themselves are handed to the run by commit()
        // and are not part of the plan.
        ask.hasPdfBytes = true;
        InvoiceExtractResult read;
        read.invoiceNumber = QStringLiteral("INV-1001");
        read.invoiceDate = QDate(2025, 5, 30);
        read.totalGross = 150;
        ask.extraction = read;
        ask.now = devices->now();
        return ask;
    }
    InvoiceCommitPlan planOf(const InvoiceCommitAsk& asked)
    {
        return planInvoiceCommit(asked, device(0).read(supplierCatalogueProvider),
            device(0).read(allProductsUnfilteredProvider).valueOr({}), [] { return platform::uuidV4(); });
    }
    // Runs the plan on device 0 and returns it with what was done. Progress texts are collected
    // only when a list is passed. A failure that stops the commit leaves this method as an
    // exception, whereas the late steps report theirs in the returned record.
    InvoiceCommitPlan commit(const InvoiceCommitPlan& plan, QStringList* statuses = nullptr)
    {
        InvoiceImportCommit committing(device(0));
        const InvoiceImportCommit::Progress progress = [statuses](const QString& status) {
            if (statuses)
                statuses->append(status);
        };
        return await(committing.run(plan, progress, QByteArray("%PDF-1.4 invoice")));
    }
    // Takes the record that a commit returned, not the plan made before it, because only the
    // record names the products, rows and invoice to be taken back.
    InvoiceRollbackResult rollBack(const InvoiceCommitPlan& record, int on = 0)
    {
        InvoiceImportRollback rollback(device(on));
        return await(rollback.run(record, {}));
    }
    // Gives the failure's text, or an empty string when the rollback went through. What the
    // rollback passed over is not visible here; for that a test calls rollBack() itself.
    QString rollbackFailure(const InvoiceCommitPlan& record)
    {
        try {
            rollBack(record);
        } catch (...) {
            return failureText(std::current_exception());
        }
        return {};
    }
    // Looks a product up by its exact title and gives a copy, or nothing. Tests use the empty
    // result to show that a draft has been deleted.
    std::optional<fakes::FakeShopifyData::Product> productTitled(const QString& title)
    {
        for (const QString& id : devices->shop().productIds()) {
            if (devices->shop().product(id).title == title)
                return devices->shop().product(id);
        }
        return std::nullopt;
    }
    // Takes the inventory item's id, not the variant's; itemOf() turns one into the other.
    qint64 available(const QString& item, const QString& location) { return devices->shop().item(item).levels[location].available; }

    QTemporaryDir filesDir;
    std::shared_ptr<RefusableFiles> files;
    // While false, every device's catalogue client is gone, as without a store connection.
    std::shared_ptr<bool> storeConnected = std::make_shared<bool>(true);
    std::unique_ptr<test::ShopDevices> devices;
    QString shopLocation, back, bar, web, pos, gin;
    SupplierProduct ginRow;
};

TEST_F(InvoiceImportExtras, ATickedUnlinkedLineBecomesOnePublishedStockedLabelledDraft)
{
    const InvoiceCommitPlan done = commit(planOf(pdfAsk()));
    // Two lines are unlinked, but the vodka was cleared, so a single product is made.
    EXPECT_EQ(calls("ProductCreate"), 1) << "the cleared line makes nothing";
    const std::optional<fakes::FakeShopifyData::Product> rum = productTitled(QStringLiteral("Kelpie Rum 70cl 40%"));
    ASSERT_TRUE(rum);
    EXPECT_EQ(rum->status, "DRAFT");
    EXPECT_EQ(rum->vendor, "Speyside Traders");
    EXPECT_EQ(QSet<QString>(rum->publicationIds.begin(), rum->publicationIds.end()), (QSet<QString>{web, pos}));
    const QString rumItem = devices->shop().variant(rum->variantIds[0]).itemId;
    // The rum's rows of 4 and 2 go to their own locations on the newly made item.
    EXPECT_EQ(available(rumItem, shopLocation), 4);
    EXPECT_EQ(available(rumItem, back), 2);
    EXPECT_EQ(devices->shop().variant(rum->variantIds[0]).price, "20.50") << "30 % on 12.00, rounded";

    ASSERT_EQ(done.done.createdCatalogueIds.size(), 1);
    const QList<SupplierProduct> rows = device(0).read(supplierCatalogueProvider);
    // The row is found by the id in the record, because the catalogue also holds the gin's row and
    // its order is not relied on.
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const SupplierProduct& r) { return r.id == done.done.createdCatalogueIds[0]; });
    ASSERT_NE(row, rows.cend());
    EXPECT_EQ(row->priceListId, "invoice_import");
    EXPECT_EQ(row->shopifyVariantId, rum->variantIds[0]);
    EXPECT_EQ(done.done.draftsCreated, 1);
    EXPECT_EQ(done.done.receipts.size(), 1);
    EXPECT_EQ(done.linesReceived, 0) << "new products' lines are not counted as lines received";
    // One label is for the gin's new price and one for the new product.
    EXPECT_EQ(stored("price_label_changes").size(), 2);
    EXPECT_TRUE(done.summary().contains(QStringLiteral(" \u00b7 1 Shopify draft created \u00b7 finance invoice created")));
}

TEST_F(InvoiceImportExtras, DraftPricesAndLabelsFollowTheRrpOrNothing)
{
    InvoiceCommitAsk ask = pdfAsk();
    // A recommended price on the invoice takes the place of the price worked out from the cost, so
    // the draft is sold at 27.99 instead of 20.50.
    ask.lines[1].invoiceRrp = 27.99;
    // With no cost there is nothing to work a price out from. The draft and its label are still
    // made, at a price of 0.
    ask.lines[2].casePrice = 0;
    ask.addToCatalogue.clear();
    const InvoiceCommitPlan done = commit(planOf(ask));
    EXPECT_EQ(devices->shop().variant(productTitled(QStringLiteral("Kelpie Rum 70cl 40%"))->variantIds[0]).price, "27.99");
    QHash<QString, double> labelPrices;
    for (const platform::DocumentSnapshot& label : stored("price_label_changes"))
        labelPrices.insert(label.data.value("productName").toString(), label.data.value("newPrice").toDouble());
    EXPECT_EQ(labelPrices.value("Kelpie Rum 70cl 40%"), 27.99);
    // The fallback of -1 keeps a missing label apart from a label whose price is really 0.
    EXPECT_EQ(labelPrices.value("Brine Vodka 70cl 40%", -1), 0);
    EXPECT_EQ(done.done.draftsCreated, 2);
}

TEST_F(InvoiceImportExtras, FailuresOfTheLateStepsAreListedAndTheCommitGoesOn)
{
    // The channels cannot be read; the rum's draft is refused; the vodka's stock fails
    // at two of its three locations.
    fakes::FakeShopifyStore& shop = devices->shop();
    shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::GraphqlErrors, .match = "publications", .messages = {"No access"}});
    // Lines are worked through in order, so the first creation, the rum's, meets this refusal and
    // the vodka's goes through.
    shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "ProductCreate", .messages = {"Title taken"}});
    InvoiceCommitAsk ask = pdfAsk();
    ask.addToCatalogue.clear();
    // Three rows of 2 bottles make three separate adjustments, which lets some fail while another
    // succeeds.
    ask.allocations[2] = {{shopLocation, 2}, {back, 2}, {bar, 2}};
    InvoiceCommitPlan plan = planOf(ask);
    // The vodka's rows: the first two adjustments are refused.
    shop.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors, .match = "MoveInventory", .messages = {"Busy"}, .times = 2});
    const InvoiceCommitPlan done = commit(plan);
    // Publishing needs the channels' ids. As they could not be read, it is not tried at all, and
    // the products are still made.
    EXPECT_EQ(calls("Publish"), 0);
    EXPECT_EQ(done.done.failedDrafts, QStringList{"Kelpie Rum"});
    EXPECT_EQ(done.done.catalogueAdded, 2) << "the refused draft's line still gets its row";
    const QList<SupplierProduct> rows = device(0).read(supplierCatalogueProvider);
    for (const SupplierProduct& row : rows) {
        if (row.supplierName == "Kelpie Rum") {
            // The rum's row is there but points to no product, since none was made for it.
            EXPECT_FALSE(row.shopifyVariantId);
        }
    }
    // One adjustment of three went through. The vodka is still named among the products without
    // stock, and once only, although two of its rows failed.
    EXPECT_EQ(done.done.deltas.size(), 1);
    EXPECT_EQ(done.done.stockNotSet, QStringList{"Brine Vodka"});
    EXPECT_TRUE(done.summary().endsWith(
        QStringLiteral("\n\u26a0 Stock not set for 1 new product \u2014 set it manually: Brine Vodka")));
}

TEST_F(InvoiceImportExtras, AProductMadeButNotFinishedIsRecordedAndRolledBack)
{
    // This request comes after the product has been created, so the refusal leaves a product in
    // the shop that is not completely set up.
    devices->refuse(QStringLiteral("InventoryItemUpdate"), QStringLiteral("Item locked"));
    const InvoiceCommitPlan done = commit(planOf(pdfAsk()));
    const std::optional<fakes::FakeShopifyData::Product> orphan = productTitled(QStringLiteral("Kelpie Rum 70cl 40%"));
    ASSERT_TRUE(orphan);
    ASSERT_EQ(done.done.createdProducts.size(), 1);
    // The id has to be recorded although the draft counts as failed. Without it a rollback would
    // have nothing to delete by, and the product would stay behind.
    EXPECT_EQ(done.done.createdProducts[0].productId, orphan->id);
    EXPECT_EQ(done.done.failedDrafts, QStringList{"Kelpie Rum"});
    EXPECT_EQ(done.done.draftsCreated, 0);
    rollBack(done);
    EXPECT_FALSE(productTitled(QStringLiteral("Kelpie Rum 70cl 40%")));
}

TEST_F(InvoiceImportExtras, ACsvInvoiceMakesNoDraftAndNoInvoice)
{
    InvoiceCommitAsk ask = pdfAsk();
    // Only this flag differs from the PDF case; the file's bytes are still passed to the run, and
    // they alone bring about neither a draft nor an invoice.
    ask.isPdf = false;
    const InvoiceCommitPlan done = commit(planOf(ask));
    EXPECT_EQ(calls("ProductCreate"), 0);
    EXPECT_TRUE(stored("invoices").isEmpty());
    EXPECT_FALSE(done.done.financeInvoiceId);
}

TEST_F(InvoiceImportExtras, ThePayablesInvoiceIsCreatedOnceWithItsPdf)
{
    QStringList statuses;
    const InvoiceCommitPlan done = commit(planOf(pdfAsk()), &statuses);
    ASSERT_TRUE(done.done.financeInvoiceId);
    EXPECT_TRUE(done.done.financeInvoiceCreated);
    const QList<platform::DocumentSnapshot> invoices = stored("invoices");
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_EQ(invoices[0].data.value("invoiceAmount").toDouble(), 150);
    // The invoice's own id is part of the path, so each invoice's file lies apart from the others
    // although every file is called invoice.pdf.
    const QString path = "stores/" + test::ShopDevices::kStoreId + "/invoices/" + *done.done.financeInvoiceId + "/invoice.pdf";
    EXPECT_EQ(invoices[0].data.value("pdfStoragePath").toString(), path);
    EXPECT_EQ(await(files->download(path, 1024)), "%PDF-1.4 invoice");
    EXPECT_TRUE(statuses.contains(QStringLiteral("Creating finance invoice\u2026")));

    // The same number committed again (after the question): no second invoice.
    statuses.clear();
    // The second ask has an operation id of its own, so nothing of the first commit is resumed. It
    // is the invoice number that leads to the invoice already on file.
    const InvoiceCommitPlan again = commit(planOf(pdfAsk()), &statuses);
    EXPECT_EQ(stored("invoices").size(), 1);
    EXPECT_EQ(again.done.financeInvoiceId, done.done.financeInvoiceId);
    // The id is filled in after both commits, so it does not tell who made the invoice. This flag
    // does, and both the confirmation lines and the rollback go by it.
    EXPECT_FALSE(again.done.financeInvoiceCreated);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Finance invoice already exists (PDF already attached): INV-1001")));
    EXPECT_FALSE(again.summary().contains(QStringLiteral(" \u00b7 finance invoice created"))) << "it was on file already";
    EXPECT_FALSE(InvoiceImportRollback::confirmationLines(again).contains(QStringLiteral("\u2022 Finance invoice")));
    rollBack(again);
    EXPECT_EQ(stored("invoices").size(), 1) << "an invoice only reused stays";
}

TEST_F(InvoiceImportExtras, StorageRefusingThePdfLeavesTheInvoiceAndSaysSo)
{
    // Only the upload fails. The invoice document is written all the same, and the reason given by
    // storage is turned into words for the user.
    files->refusal = QStringLiteral("Firebase Storage: permission-denied");
    QStringList statuses;
    const InvoiceCommitPlan done = commit(planOf(pdfAsk()), &statuses);
    EXPECT_EQ(stored("invoices").size(), 1);
    EXPECT_TRUE(done.done.pdfNotSaved);
    EXPECT_TRUE(statuses.contains(QStringLiteral(
        "Invoice created \u2014 PDF could not be saved (permission denied by storage). Attach it by hand from the Invoice tab.")));
    EXPECT_TRUE(done.summary().contains(QStringLiteral("\n\u26a0 PDF not saved \u2014 attach it from the supplier Invoice tab.")));
}

TEST_F(InvoiceImportExtras, ARollbackReversesWhatTheImportDidAndNothingElse)
{
    InvoiceCommitAsk ask = pdfAsk();
    ask.lines[0].updateCostPrice = true;
    ask.lines[0].receiveStock = true;
    // One case of 6 for the gin. Together with the rum's rows of 4 and 2 this makes the three
    // adjustments named in the confirmation.
    ask.allocations[0] = {{shopLocation, 6}};
    ask.poMode = PoMode::createNew;
    const InvoiceCommitPlan done = commit(planOf(ask));
    EXPECT_EQ(InvoiceImportRollback::confirmationLines(done),
        (QStringList{"\u2022 3 inventory adjustments", "\u2022 1 sell-price change", "\u2022 1 Shopify draft product (deleted)",
            "\u2022 1 catalogue entry", "\u2022 2 price label records", "\u2022 Finance invoice"}));
    // Counted after the commit and before the rollback, so an audit record either removed or added
    // by the rollback would show.
    const qsizetype audits = stored("price_audit").size();
    devices->shop().clearLog();

    const InvoiceRollbackResult result = rollBack(done);
    // An empty list means that nothing had to be passed over, since nobody changed anything after
    // the import.
    EXPECT_TRUE(result.kept.isEmpty()) << qPrintable(result.kept.join('\n'));
    const QStringList operations = devices->shop().operations();
    // The order matters: once the draft is deleted, its stock can no longer be taken off.
    EXPECT_LT(operations.indexOf("MoveInventory"), operations.indexOf("DeleteProduct")) << "its stock first, then the draft";
    EXPECT_EQ(available(itemOf(gin), shopLocation), 2);
    EXPECT_EQ(devices->shop().variant(gin).price, "20.00");
    EXPECT_FALSE(productTitled(QStringLiteral("Kelpie Rum 70cl 40%")));
    EXPECT_TRUE(stored("invoices").isEmpty());
    EXPECT_TRUE(stored("price_label_changes").isEmpty());
    EXPECT_TRUE(stored("supplier_orders").isEmpty());
    EXPECT_EQ(stored("price_audit").size(), audits) << "the audit trail stays";
    const QList<SupplierProduct> rows = device(0).read(supplierCatalogueProvider);
    // The rum's row, made by this import, is gone. The gin's row was there before and stays, with
    // the 66 that the import gave it in place of 60.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].price, 66) << "costs stay";
    EXPECT_FALSE(rollbackFailure(done).isEmpty()) << "a finished rollback is not run again";
}

TEST_F(InvoiceImportExtras, WithoutAStoreConnectionARollbackIsRefusedAndRemovesNothing)
{
    InvoiceCommitAsk ask = pdfAsk();
    ask.lines[0].receiveStock = true;
    ask.allocations[0] = {{shopLocation, 6}};
    const InvoiceCommitPlan done = commit(planOf(ask));
    ASSERT_EQ(available(itemOf(gin), shopLocation), 8);
    *storeConnected = false;
    // Makes the device build its catalogue client again, which is when the changed flag is read.
    device(0).invalidate(shopifyCatalogueApiProvider);
    // The connection is checked before the first step. Removing the local records first would
    // leave the stock and prices in the shop with nothing to reverse them by.
    EXPECT_EQ(rollbackFailure(done), InvoiceImportRollback::kRollbackNotConnectedMessage);
    EXPECT_EQ(stored("invoices").size(), 1) << "the finance invoice stays";
    EXPECT_FALSE(stored("price_label_changes").isEmpty());
    EXPECT_EQ(device(0).read(supplierCatalogueProvider).size(), 2) << "the new row stays";
    // No entry was opened in the journal, so the later attempt starts as a first rollback and not
    // as a resumed one.
    EXPECT_FALSE(InvoiceImportRollback(device(0)).unfinished(done.operationId)) << "nothing was begun";

    *storeConnected = true;
    device(0).invalidate(shopifyCatalogueApiProvider);
    EXPECT_EQ(rollbackFailure(done), QString());
    EXPECT_EQ(available(itemOf(gin), shopLocation), 2);
    EXPECT_TRUE(stored("invoices").isEmpty());
}

TEST_F(InvoiceImportExtras, ARollbackPassesOverWhatChangedSinceAndListsIt)
{
    // A draft deleted by hand, a price changed on another device, a payment recorded on
    // the invoice, and the gin's shelf label already printed.
    const InvoiceCommitPlan done = commit(planOf(pdfAsk()));
    const QString invoiceId = *done.done.financeInvoiceId;
    const InvoicePayment payment = InvoicePayment::create({.amount = 50, .paymentDate = devices->now()});
    // The payment is written straight into the collection below the invoice, as another device
    // might do it; the invoice document itself is not changed.
    await(devices->documents().set(devices->collection("invoices/") + invoiceId + "/payments/" + payment.id, payment.toMap()));
    fakes::FakeShopifyStore& shop = devices->shop();
    const QString rumId = done.done.createdProducts[0].productId;
    await(device(1).read(shopifyCatalogueApiProvider)->deleteProduct(rumId));
    // Set directly in the fake shop. The rollback may put back 20.00 only while the shop still
    // shows the 22.50 that the import set; at 23.00 somebody has decided otherwise since.
    shop.variant(gin).price = QStringLiteral("23.00");

    const InvoiceRollbackResult result = rollBack(done);
    EXPECT_EQ(shop.variant(gin).price, "23.00") << "device B's price stays";
    EXPECT_EQ(stored("invoices").size(), 1) << "an invoice with a payment stays";
    // The rollback goes on past each of these and reports them in the order of its steps. The 6
    // bottles are the rum's 4 and 2, told as one line for the product.
    EXPECT_EQ(result.kept,
        (QStringList{"Stock of 6 bottles not taken off: the new product is no longer in Shopify.",
            "Hedgerow Gin: price kept at \u00a323.00 (changed since the import to \u00a322.50).",
            "Finance invoice kept: payments are recorded against it."}));
}

TEST_F(InvoiceImportExtras, APrintedLabelIsAnsweredWithALabelBackToTheOldPrice)
{
    InvoiceCommitAsk ask = pdfAsk();
    // Without the PDF steps the gin's price change is all that is left, and it makes the one
    // label.
    ask.isPdf = false;
    const InvoiceCommitPlan done = commit(planOf(ask));
    ASSERT_EQ(done.labels.size(), 1);
    // Marks the label as already dealt with in the shop. A label still pending could simply be
    // removed, but this one is on the shelf with the wrong price.
    await(devices->documents().update(devices->collection("price_label_changes/") + done.labels[0].id,
        {{QStringLiteral("labelStatus"), QStringLiteral("acknowledged")}}));
    EXPECT_EQ(InvoiceImportRollback::confirmationLines(done),
        (QStringList{"\u2022 1 sell-price change", "\u2022 1 price label record"}));
    rollBack(done);
    const QList<platform::DocumentSnapshot> labels = stored("price_label_changes");
    // The acknowledged label is kept as a record, and a second one is queued that leads from 22.50
    // back to 20.00.
    ASSERT_EQ(labels.size(), 2);
    bool queuedBack = false;
    // The two documents may come in either order, so both are looked at and one match is enough.
    for (const platform::DocumentSnapshot& label : labels)
        queuedBack = queuedBack
            || (label.data.value("oldPrice").toDouble() == 22.5 && label.data.value("newPrice").toDouble() == 20
                && label.data.value("labelStatus").toString() == "pending");
    EXPECT_TRUE(queuedBack);
}

TEST_F(InvoiceImportExtras, AFailedRollbackKeepsItsStepsAndFinishesWithoutReversingTwice)
{
    InvoiceCommitAsk ask = pdfAsk();
    ask.isPdf = false;
    ask.lines[0].receiveStock = true;
    ask.allocations[0] = {{shopLocation, 6}};
    const InvoiceCommitPlan done = commit(planOf(ask));
    EXPECT_EQ(available(itemOf(gin), shopLocation), 8);
    // The rollback takes the stock off before it restores prices, so this refusal stops it between
    // the two.
    devices->refuse(QStringLiteral("BulkUpdateProductPrices"), QStringLiteral("Price locked"));
    EXPECT_TRUE(rollbackFailure(done).contains(QStringLiteral("Price locked")));
    EXPECT_EQ(available(itemOf(gin), shopLocation), 2);
    // The entry stays open with its finished steps, and the next run of the same record picks it
    // up.
    EXPECT_TRUE(InvoiceImportRollback(device(0)).unfinished(done.operationId));
    EXPECT_EQ(rollbackFailure(done), QString());
    // Taking the 6 bottles off a second time would leave the gin at -4 instead of 2.
    EXPECT_EQ(available(itemOf(gin), shopLocation), 2) << "the stock step was done";
    EXPECT_EQ(devices->shop().variant(gin).price, "20.00");
}

// The lines are made from the record alone, so no shop or device is needed. Everything not set in
// the record is left out, and one id or two choose between the singular and the plural.
TEST(InvoiceRollbackLines, CatalogueEntriesAreCountedInTheirOwnWords)
{
    InvoiceCommitPlan record;
    record.done.createdCatalogueIds = {"a"};
    EXPECT_EQ(InvoiceImportRollback::confirmationLines(record), QStringList{"\u2022 1 catalogue entry"});
    record.done.createdCatalogueIds = {"a", "b"};
    EXPECT_EQ(InvoiceImportRollback::confirmationLines(record), QStringList{"\u2022 2 catalogue entries"});
}

} // namespace
