/*
 * Exercises an invoice import session from loaded file to allocated stock, using an in-process
 * reader and online store in place of the real services. The fixture starts a container with
 * overridden providers, signs in, waits for the locations to load and only then builds the
 * session. Each test drives that session through a CSV parse, an AI reading or a restored draft,
 * then checks its state and what reached the catalogue, the saved templates, the draft store and
 * the product backups. A second fixture begins without locations to cover rows that are seeded
 * late. Drafts and templates live in the container rather than in the session, so several tests
 * build another session on the same container to stand for a reopened screen.
 */
#include "providers/purchasing/invoice_import_session.h"

#include "fakes/fake_invoice_reader.h"
#include "models/online_store/catalogue.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "providers/purchasing/purchasing_settings.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/invoice_reader_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_settings.h"
#include "support/core/signed_in_store.h"
#include "support/pdf_pages.h"
#include "support/wait.h"
#include "utils/purchasing/invoice_linking.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::fakes::FakeInvoiceReader;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Serves a fixed list as the loaded locations and lets a test replace it afterwards. The
// late-locations test casts the container's notifier to this type to reach that second way in.
class InvoiceLinesLocations : public LocationsNotifier {
public:
    explicit InvoiceLinesLocations(QList<ShopifyLocation> locations) : locations_(std::move(locations)) {}
    // Locations that come after the first load.
    void arrive(QList<ShopifyLocation> locations) { setData(std::move(locations)); }

protected:
    // Returns a copy, so locations_ is intact if the provider loads again.
    QCoro::Task<QList<ShopifyLocation>> load(state::Ref&) override { co_return QList<ShopifyLocation>(locations_); }

private:
    QList<ShopifyLocation> locations_;
};

// The gin and the rum of the fake online store, as the cache holds them.
Catalogue shopProducts(fakes::FakeShopifyStore& shop)
{
    // The variant ids used below come from the fake shop, so the cached products and the shop's
    // own records refer to the same variants. Backups can then be looked up under the cached
    // product's id.
    const QString ginId = shop.addProduct("Kestrel Gin");
    const QString rumId = shop.addProduct("Harbour Rum");
    ShopifyProduct gin;
    gin.id = ginId;
    gin.title = QStringLiteral("Kestrel Gin");
    gin.maxStockShop = 6;
    // These figures drive the linking test. The shop holds 2 against a maximum of 6, so it has
    // room for 4 more, and the unit cost of 9.00 lets a new case price be compared with the old
    // one.
    gin.variants = {ProductVariant{.id = shop.product(ginId).variantIds[0], .title = "70cl", .price = "15.00", .unitCost = 9.0,
        .inventoryLevels = {InventoryLevel{"S", "Shop", 2, 2}}}};
    ShopifyProduct rum;
    rum.id = rumId;
    rum.title = QStringLiteral("Harbour Rum");
    // No unit cost is set here, so a line linked to the rum has nothing to work out a proposed
    // sell price from.
    rum.variants = {ProductVariant{.id = shop.product(rumId).variantIds[0], .price = "20.00"}};
    return {makeProductRecord(gin), makeProductRecord(rum)};
}

// Holds the container, the fakes and one session for supplier s1. What goes into the provider
// overrides has to be ready before start(), and the session comes last because it reads from the
// running container.
struct InvoiceImportLinesTest : test::SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        // The boxes for drafts, supplier rows and the operation journal are opened before the
        // container starts, so they are ready when a provider first needs them.
        await(boxes.open(InvoiceImportDraft::kBox));
        await(boxes.open(QStringLiteral("supplier_catalogue")));
        await(boxes.open(OperationJournal::kBox));
        InvoiceReaderTransport transport;
        transport.baseUrl = reader.baseUrl();
        transport.network = &network;
        // Any wait the transport asks for finishes at once, so a test does not spend real time on
        // it.
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        // A local copy is taken so that the provider factory captures the list by value and does
        // not depend on the fixture's member.
        const QList<ShopifyLocation> locations = startingLocations;
        // Must run before start(), because the two product overrides below take copies of this
        // list.
        products = shopProducts(online.shop);
        start({state::overrideWithValue(shopifyClientProvider, online.client),
            state::overrideWithValue(deploymentSettingsProvider, platform::DeploymentSettings{}),state::overrideProvider(locationsProvider,
                   [locations](state::Ref&) { return std::make_unique<InvoiceLinesLocations>(locations); }),
            state::overrideWithValue(allProductsUnfilteredProvider, state::AsyncValue<Catalogue>::data(Catalogue(products))),
            state::overrideWithValue(allProductsCachedProvider, state::AsyncValue<Catalogue>::data(Catalogue(products))),
            state::overrideWithValue(invoiceReaderTransportProvider, transport)});
        await(secrets->write(QStringLiteral("anthropic_api_key"), QStringLiteral("sk-test")));
        signIn();
        // The shop is S and deliveries arrive at W. Split receipts therefore put the shop's share
        // in S and the remainder in W, which is where the expected rows in the tests come from.
        container->notifier(shopLocationIdProvider).set(QStringLiteral("S"));
        container->notifier(defaultReceivingLocationProvider).set(QStringLiteral("W"));
        // Loading is asynchronous, and lines parsed before it finishes would get no default rows.
        // An empty list also counts as a value, so this wait ends for the late-locations fixture
        // too.
        ASSERT_TRUE(processUntil([&] { return container->read(locationsProvider).hasValue(); }));
        session = std::make_unique<InvoiceImportSession>(*container, QStringLiteral("s1"));
    }
    void TearDown() override
    {
        // The session was built on the container, so it goes before the base fixture tears down.
        session.reset();
        SignedInStore::TearDown();
    }
    // Loads a CSV and parses it with fixed roles, so the columns must come in the order name, case
    // price, quantity, pack size. The roles are set after loading and before the parse, which
    // refuses to run when a needed one is missing.
    void parseCsv(const QByteArray& csv)
    {
        await(session->loadFile(QStringLiteral("inv.csv"), csv));
        session->setColumnRole(0, ColumnRole::name);
        session->setColumnRole(1, ColumnRole::price);
        session->setColumnRole(2, ColumnRole::qty);
        session->setColumnRole(3, ColumnRole::packSize);
        await(session->runParse());
    }
    // Gives the live state, not a snapshot, so a reference taken from it shows later changes. It
    // must not be called once a test has reset the session.
    const InvoiceImportState& state() const { return session->state(); }

    // SetUp reads this list, so a derived fixture has to change it before calling the base SetUp.
    QList<ShopifyLocation> startingLocations{{"W", "Warehouse"}, {"S", "Shop"}, {"B", "Back room"}};
    // The reader transport keeps a raw pointer to this manager, so it has to outlive the requests
    // made through it.
    QNetworkAccessManager network;
    FakeInvoiceReader reader;
    test::CatalogueShop online;
    Catalogue products;
    // Held by pointer so that a test can drop the session while the container lives on, as when a
    // user leaves the screen.
    std::unique_ptr<InvoiceImportSession> session;
};

TEST_F(InvoiceImportLinesTest, ParseSeedsTheReceiptAndRowsGateContinue)
{
    parseCsv("Name,Price,Qty,Pack\nKestrel Gin,60,2,6\nOdd Gin,30,0.5,6\n");
    ASSERT_EQ(state().lines.size(), 2);
    EXPECT_EQ(state().parseMessage, std::nullopt);
    EXPECT_EQ(session->receiptMode(), ReceiptMode::split) << "no setting stored";
    EXPECT_EQ(state().allocations.at(0), (LineAllocation{{"W", 10}, {"S", 2}})) << "unlinked 70cl: shop maximum 2";
    EXPECT_TRUE(state().lines.at(0).receiveStock);
    EXPECT_TRUE(state().lines.at(1).qtyNeedsReview);
    // The quantity of 0.5 is held back for checking, so the title counts one line as ready and one
    // as still to check.
    EXPECT_EQ(state().stepTitle(4), "Stock Receipt \u2014 1 line \u00b7 1 to check");
    const std::optional<SupplierParsingTemplate> saved
        = container->notifier(parsingTemplatesProvider).forSupplier(QStringLiteral("s1"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->templateType, SupplierParsingTemplate::kInvoice);

    // Confirming: refused texts change nothing; 2 cases of 6 go all to the warehouse.
    EXPECT_FALSE(session->confirmQty(1, "-1"));
    EXPECT_FALSE(session->confirmQty(1, "x"));
    EXPECT_EQ(state().lines.at(1).overrideQty, std::nullopt);
    ASSERT_TRUE(session->confirmQty(1, "2"));
    EXPECT_EQ(state().allocations.at(1), (LineAllocation{{"W", 12}, {"S", 0}}));

    session->setStep(4);
    EXPECT_TRUE(state().canContinue());
    // The line has 12 units. Raising the shop row to 5 takes the difference from the warehouse
    // row, leaving 12 - 5 = 7.
    session->setAllocationQty(0, 1, 5);
    EXPECT_EQ(state().allocations.at(0), (LineAllocation{{"W", 7}, {"S", 5}}));
    // 20 is more than the 12 delivered. The typed figure stands and the other row stops at 0
    // instead of going negative, so the rows may add up to more than the invoice.
    session->setAllocationQty(0, 1, 20);
    EXPECT_EQ(state().allocations.at(0), (LineAllocation{{"W", 0}, {"S", 20}}));
    session->stepAllocationQty(0, 0, -1);
    EXPECT_EQ(state().allocations.at(0).at(0).qty, 0) << "Decrease at 0 does nothing";
    // A typed quantity above the upper limit is cut down to that limit, not refused.
    session->setAllocationQty(1, 0, 250'000);
    EXPECT_EQ(state().allocations.at(1).at(0).qty, kMaxAllocationQty);

    // Another mode discards the edits and becomes the store's preference.
    session->setReceiptMode(ReceiptMode::warehouse);
    EXPECT_EQ(container->read(stockReceiptModeProvider), "warehouse");
    EXPECT_EQ(state().allocations.at(1), (LineAllocation{{"W", 12}}));
    // W is already used by this line, so the new row takes S and starts at 0, which leaves the
    // total unchanged.
    session->addAllocationRow(1);
    EXPECT_EQ(state().allocations.at(1).at(1), (LocationAlloc{"S", 0}));
    session->setAllocationQty(1, 1, 4);
    EXPECT_EQ(state().allocations.at(1).at(0).qty, 8);
    // Removing a row does not move its units elsewhere: the 8 in W go and the remaining row stays
    // at 4.
    session->removeAllocationRow(1, 0);
    EXPECT_EQ(state().allocations.at(1), (LineAllocation{{"S", 4}}));
    session->removeAllocationRow(1, 0);
    EXPECT_EQ(state().allocations.at(1).size(), 1) << "the last row stays";
    session->setAllocationQty(1, 0, 0);
    EXPECT_FALSE(state().canContinue()) << "a line to receive with its rows at 0";
    // A line that is not to be received no longer needs a quantity, so its zero row stops blocking
    // the step.
    session->setReceiveStock(1, false);
    EXPECT_TRUE(state().canContinue());
    EXPECT_TRUE(session->draftSavePending()) << "the receive tick saves through the debounce";
}

TEST_F(InvoiceImportLinesTest, ParseRefusesMissingRolesAndReportsNoLines)
{
    await(session->loadFile(QStringLiteral("inv.csv"), "Name,Price\nGin,60\n"));
    session->setColumnRole(0, ColumnRole::name);
    // Only the name column is mapped, so the parse stops at the missing price role. It leaves the
    // parsing flag off and saves no template.
    await(session->runParse());
    EXPECT_TRUE(state().parseMessage->startsWith("Map a column to Case Price (WSP) before parsing."));
    EXPECT_FALSE(state().parsing);
    EXPECT_FALSE(container->notifier(parsingTemplatesProvider).forSupplier(QStringLiteral("s1"))) << "nothing saved";
    session->setColumnRole(1, ColumnRole::price);
    // Five header rows are more than the file's two, so no data is left to parse. The roles are
    // complete, though, so the layout is still saved as the supplier's template.
    session->setHeaderRowsText(QStringLiteral("5"));
    await(session->runParse());
    EXPECT_EQ(state().parseMessage, kNoLinesParsedMessage);
    EXPECT_TRUE(container->notifier(parsingTemplatesProvider).forSupplier(QStringLiteral("s1"))) << "saved anyway";

    // A new screen for the supplier takes the saved layout.
    InvoiceImportSession next(*container, QStringLiteral("s1"));
    next.applyTemplatePrefill();
    EXPECT_EQ(next.state().headerRows, 5);
    EXPECT_EQ(next.state().columnRoles, state().columnRoles);
}

TEST_F(InvoiceImportLinesTest, LinkingAddsOrMapsTheCatalogueRowAndRemovingForgetsIt)
{
    parseCsv("Name,Price,Qty,Pack\nMystery Gin,60,2,6\n");
    ASSERT_EQ(state().lines.size(), 1);
    const InvoiceLine unmatched = state().lines.at(0);
    ASSERT_FALSE(unmatched.catalogueMatch);
    const QString gin = products.at(0)->variants.at(0).id;
    const QString rum = products.at(1)->variants.at(0).id;
    // The line has no catalogue match yet, so linking adds a supplier row built from the invoice
    // line and maps it to the chosen variant.
    await(session->linkLine(0, unmatched, *products.at(0), gin));

    const InvoiceLine& linked = state().lines.at(0);
    ASSERT_TRUE(linked.catalogueMatch);
    EXPECT_EQ(linked.catalogueMatch->priceListId, kInvoiceImportPriceListId);
    EXPECT_EQ(linked.catalogueMatch->shopifyVariantId, gin);
    // The new case price gives 60 / 6 = 10.00 a unit against the old 9.00, and the proposal moves
    // from the current 15.00 to 16.00.
    EXPECT_EQ(linked.proposedSellPrice, 16.0) << "60.00 a case of 6 against a row at 60.00 (cost 9.00 × 6 = 54)";
    // 2 cases of 6 make 12 units. The shop takes 6 - 2 = 4 and the warehouse the other 8.
    EXPECT_EQ(state().allocations.at(0), (LineAllocation{{"W", 8}, {"S", 4}})) << "maximum 6, 2 in the shop";
    const QList<SupplierProduct> rows = session->supplierRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].supplierName, "Mystery Gin");
    EXPECT_EQ(rows[0].price, 60);
    EXPECT_EQ(rows[0].packSize, 6);
    EXPECT_EQ(rows[0].shopifyProductId, products.at(0)->id);
    // The backup is written in the background after linkLine returns, so the test polls for it.
    ASSERT_TRUE(processUntil([&] { return online.backupOf(products.at(0)->id).contains("Mystery Gin"); }))
        << "the product's backup holds the new row's mapping";

    // Relinked to a product with no unit cost: the old product's figures go.
    await(session->linkLine(0, linked, *products.at(1), rum));
    EXPECT_EQ(state().lines.at(0).catalogueMatch->id, rows[0].id) << "a matched line keeps its row";
    EXPECT_EQ(state().lines.at(0).currentSellPrice, 20.0);
    EXPECT_EQ(state().lines.at(0).proposedSellPrice, std::nullopt);
    EXPECT_FALSE(state().lines.at(0).updateSellPrice);

    // clearMatch compares the line it is given with the one now at that index. A different product
    // name means the list has moved on, so it returns nothing and the match stays, as the next
    // call shows.
    EXPECT_EQ(session->clearMatch(0, InvoiceLine{.productName = "gone"}), std::nullopt);
    EXPECT_EQ(session->clearMatch(0, state().lines.at(0)), "Match removed from \"Mystery Gin\"");
    EXPECT_FALSE(state().lines.at(0).catalogueMatch);
    EXPECT_FALSE(state().lines.at(0).receiveStock);
    EXPECT_TRUE(state().allocations.at(0).isEmpty());
    // The supplier row itself survives. Only its link to the shop product goes, together with the
    // line's receive tick and its allocation rows.
    EXPECT_FALSE(session->supplierRows().at(0).shopifyVariantId) << "the mapping is cleared";
    ASSERT_TRUE(processUntil([&] { return !online.backupOf(products.at(1)->id).contains("Mystery Gin"); }));
}

TEST_F(InvoiceImportLinesTest, AiReadingFillsLinesTotalAndDraftAndResumes)
{
    InvoiceImportSession bare(*container, QStringLiteral("s1"));
    // The successful reading below gives the same empty result, so the return value alone does not
    // show that lines were read; the state does.
    EXPECT_EQ(await(bare.runLlmExtraction()), std::nullopt) << "no PDF loaded: nothing";

    await(session->loadFile(QStringLiteral("invoice.pdf"), test::textPdf(QStringLiteral("Invoice INV-9 from Kestrel, total 120.00"))));
    // The spaces around the hint check that it is trimmed before it is saved with the supplier's
    // invoice template.
    session->update([](InvoiceImportState& s) { s.hint = QStringLiteral("  Prices are per case  "); });
    const QJsonObject line{{"code", "KG1"}, {"name", "Kestrel Gin"}, {"qty", 2}, {"unitOfIssue", "Cases"},
        {"casePrice", 60}, {"packSize", 6}, {"unitSize", "70cl"}, {"abv", 40}};
    reader.answer({FakeInvoiceReader::invoice({{"invoiceNumber", "INV-9"}, {"totalGross", 120}}, {line})});
    EXPECT_EQ(await(session->runLlmExtraction()), std::nullopt);
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_EQ(state().invoiceTotal, 120.0);
    EXPECT_FALSE(state().extracting);
    EXPECT_EQ(state().extractionMode, std::nullopt);
    EXPECT_EQ(state().addToCatalogue.value("Kestrel Gin"), true);
    EXPECT_EQ(container->notifier(parsingTemplatesProvider).forSupplierInvoice("s1")->llmHint, "Prices are per case");

    // The draft saved by the reading is offered by the next screen and restored at its step.
    session->update([](InvoiceImportState& s) { s.lines[0].overrideSellPrice = 17.5; });
    session->setStep(4);
    session.reset();
    // The next session reads the draft from the store, so the write has to finish first. Otherwise
    // the 17.5 override or the step could be missing from what it finds.
    await(container->read(invoiceImportDraftStoreProvider)->written());
    InvoiceImportSession next(*container, QStringLiteral("s1"));
    QString asked;
    std::optional<InvoiceImportSession::Resumed> told;
    // The first callback puts the question and its answer decides whether the draft is restored.
    // The second receives the message to show once that is done.
    await(next.maybeOfferResume(
        [&asked](QString text) -> QCoro::Task<bool> {
            asked = text;
            co_return true;
        },
        [&told](InvoiceImportSession::Resumed resumed) { told = resumed; }));
    EXPECT_TRUE(asked.contains("\u2022 invoice.pdf\n\u2022 1 line(s) already extracted\n")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("Will resume at: Stock Receipt")) << asked.toStdString();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->message, "Resumed unfinished import");
    EXPECT_EQ(next.state().currentStep, 4);
    ASSERT_EQ(next.state().lines.size(), 1);
    EXPECT_EQ(next.state().lines[0].overrideSellPrice, 17.5);
    EXPECT_FALSE(next.state().allocations.at(0).isEmpty()) << "step 4 resumes with rows";
}

TEST_F(InvoiceImportLinesTest, AFailedTextReadingIsReadAgainFromThePageImages)
{
    // A text reading with a header but no lines, date or total counts as failed.
    await(session->loadFile(QStringLiteral("invoice.pdf"), test::textPdf(QStringLiteral("Invoice INV-9 from Kestrel, total 120.00"))));
    // Replies are used in order: the first answers the text reading and the second the image
    // reading that follows it.
    reader.answer({FakeInvoiceReader::invoice({{"invoiceNumber", "INV-9"}}), FakeInvoiceReader::malformed()});
    QStringList modes;
    // The mode is cleared when the reading ends, so it has to be recorded at each change signal.
    // An unset mode is stored as an empty string.
    QObject::connect(session.get(), &InvoiceImportSession::changed, session.get(),
        [&] { modes.append(state().extractionMode.value_or(QString())); });
    await(session->runLlmExtraction());
    ASSERT_EQ(reader.received().size(), 2);
    const QList<fakes::SentBlock> sent = FakeInvoiceReader::blocksOf(reader.received().at(1));
    EXPECT_TRUE(std::any_of(sent.cbegin(), sent.cend(), [](const fakes::SentBlock& b) { return b.type == "image"; }));
    EXPECT_TRUE(modes.contains("text") && modes.contains("vision"));
    EXPECT_LT(modes.indexOf("text"), modes.indexOf("vision"));
    // When both readings fail, the result is kept and marked as failed, and its diagnostic carries
    // the name of the last mode tried.
    ASSERT_TRUE(state().extraction);
    EXPECT_TRUE(state().extraction->extractionFailed);
    EXPECT_TRUE(state().extraction->diagnostic->startsWith("vision: ")) << state().extraction->diagnostic->toStdString();
    EXPECT_TRUE(state().lines.isEmpty());
    EXPECT_FALSE(container->notifier(parsingTemplatesProvider).forSupplierInvoice("s1")) << "an empty hint is not saved";

    // A scan without a text layer goes straight to the images.
    InvoiceImportSession scan(*container, QStringLiteral("s1"));
    await(scan.loadFile(QStringLiteral("scan.pdf"), test::textPdf(QString())));
    reader.answer({FakeInvoiceReader::malformed()});
    await(scan.runLlmExtraction());
    // The reader counts requests across sessions: two from the first reading and one here, so no
    // text request was sent for the scan.
    EXPECT_EQ(reader.received().size(), 3);
    EXPECT_TRUE(scan.state().extraction->diagnostic->startsWith("vision: "));
}

TEST_F(InvoiceImportLinesTest, DismissingTheResumeQuestionDiscardsAndUnrestorableEditsAreCounted)
{
    InvoiceImportDraft draft;
    draft.supplierId = QStringLiteral("s1");
    draft.savedAt = now.addSecs(-30).toString(Qt::ISODateWithMs);
    draft.extraction.lines = {InvoiceExtractLine{"Kestrel Gin", std::nullopt, 60, 1, 1.0, "Cases", 6, {}, {}}};
    // Review keys join the line's index and its lower-case name, and both must fit. The first key
    // has the right index but another name; the second has the right name but index 5 in a list of
    // one. That makes the 2 edits in the message.
    draft.lineReviews.insert(QStringLiteral("0||other gin"), InvoiceLineReview{.updateCostPrice = true});
    draft.lineReviews.insert(QStringLiteral("5||kestrel gin"), InvoiceLineReview{.updateCostPrice = true});
    draft.packOverrides.insert(0, 12);
    container->read(invoiceImportDraftStoreProvider)->save(draft, kStoreId, std::nullopt);
    EXPECT_TRUE(session->resumeQuestion(draft).contains("found (saved just now):")) << "30 s ago";

    InvoiceImportSession restored(*container, QStringLiteral("s1"));
    const InvoiceImportSession::Resumed resumed = await(restored.restoreDraft({draft, std::nullopt}));
    EXPECT_TRUE(resumed.longMessage);
    EXPECT_EQ(resumed.message, "Resumed import \u2014 but 2 price edits could not be safely restored. Please re-check "
                               "the Price Review step.");
    EXPECT_EQ(restored.state().lines.at(0).packSizeOverride, 12) << "same line count: the pack override stays";

    // Answering no deletes the stored draft, so the load that follows finds nothing. The second
    // callback can be empty because nothing is resumed.
    await(session->maybeOfferResume([](QString) -> QCoro::Task<bool> { co_return false; }, {}));
    EXPECT_FALSE(await(container->read(invoiceImportDraftStoreProvider)->load("s1", kStoreId)));
}

struct InvoiceImportLateLocationsTest : InvoiceImportLinesTest {
    void SetUp() override
    {
        // Has to come before the base SetUp, which copies the list into the provider override.
        startingLocations.clear();
        InvoiceImportLinesTest::SetUp();
    }
};

TEST_F(InvoiceImportLateLocationsTest, LocationsThatArriveLateSeedOnlyTheEmptyLines)
{
    parseCsv("Name,Price,Qty,Pack\nKestrel Gin,60,2,6\nOdd Gin,30,1,6\n");
    ASSERT_EQ(state().lines.size(), 2);
    EXPECT_TRUE(state().allocations.at(0).isEmpty()) << "no locations: no default, no rows";
    session->setStep(4);
    // Both lines are to be received but have no rows, so the step cannot be left.
    EXPECT_FALSE(state().canContinue());
    session->update([](InvoiceImportState& s) { s.allocations[1] = {{"S", 6}}; });
    // The cast holds because SetUp overrides locationsProvider with this very type.
    static_cast<InvoiceLinesLocations&>(container->notifier(locationsProvider))
        .arrive({{"W", "Warehouse"}, {"S", "Shop"}});
    ASSERT_TRUE(processUntil([&] { return !state().allocations.at(0).isEmpty(); }));
    // Seeding after the fact gives the same split as a normal parse: 12 units, 2 to the shop and
    // 10 to the warehouse.
    EXPECT_EQ(state().allocations.at(0), (LineAllocation{{"W", 10}, {"S", 2}}));
    EXPECT_EQ(state().allocations.at(1), (LineAllocation{{"S", 6}})) << "an edited line keeps its rows";
    EXPECT_TRUE(state().canContinue());
}

TEST_F(InvoiceImportLinesTest, PackOverridesAreDroppedWhenTheLineCountChanged)
{
    InvoiceImportDraft draft;
    draft.supplierId = QStringLiteral("s1");
    draft.savedAt = now.toString(Qt::ISODateWithMs);
    // The second line has no name: the parse leaves it out.
    draft.extraction.lines = {InvoiceExtractLine{"Kestrel Gin", std::nullopt, 60, 1, 1.0, "Cases", 6, {}, {}},
        InvoiceExtractLine{"", std::nullopt, 30, 1, 1.0, "Cases", 6, {}, {}}};
    // Pack overrides are keyed by position. Two extracted lines became one parsed line, so
    // positions can no longer be relied on and all overrides are dropped, even this one, whose
    // line is still first.
    draft.packOverrides.insert(0, 12);
    const InvoiceImportSession::Resumed resumed = await(session->restoreDraft({draft, std::nullopt}));
    ASSERT_EQ(state().lines.size(), 1);
    EXPECT_EQ(state().lines.at(0).packSizeOverride, std::nullopt);
    EXPECT_TRUE(state().packOverrides.isEmpty());
    EXPECT_EQ(resumed.message, "Resumed import \u2014 but please re-check pack sizes (they could not be safely restored)");
    EXPECT_TRUE(resumed.longMessage);
}

// Each case sits just inside a unit's range: 59 minutes is still minutes, 23 hours still hours,
// and 24 hours becomes one day. The current time is passed in, so the result does not depend on
// the clock.
TEST(InvoiceRelativeTimeTest, MinutesHoursThenDays)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    EXPECT_EQ(relativeTime(now.addSecs(-30), now), "just now");
    EXPECT_EQ(relativeTime(now.addSecs(-59 * 60), now), "59 min ago");
    EXPECT_EQ(relativeTime(now.addSecs(-23 * 3600), now), "23 h ago");
    EXPECT_EQ(relativeTime(now.addSecs(-24 * 3600), now), "1 day(s) ago");
}

} // namespace
