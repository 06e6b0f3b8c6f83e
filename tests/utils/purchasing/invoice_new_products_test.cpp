/*
 * Invoice lines with no catalogue match become draft products and a finance invoice, and these
 * tests pin the planning of both. An ask holds the lines, their stock allocations and what was
 * read from the PDF; planNewProducts turns it into drafts and planStockInvoice into the invoice.
 * The later tests check the amount payable against the lines, then the commit plan that carries
 * these results, its summary text and its JSON form. Planning takes its ids and its time from the
 * caller, which keeps the results repeatable.
 */
#include "utils/purchasing/invoice_new_products.h"

#include "platform/error.h"
#include "utils/purchasing/invoice_commit_plan.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The id source captures this and counts up from id1. GoogleTest builds a new fixture for each
// test, so the numbering starts again and no test depends on another.
struct NewProductsPlanning : ::testing::Test {
    int ids = 0;
    std::function<QString()> newId = [this] { return QStringLiteral("id%1").arg(++ids); };

    // The line has no catalogueMatch, which makes it a candidate for a new product. The defaults
    // give one case of six, so a case price of 72 means 12.00 a bottle.
    static InvoiceLine unlinked(const QString& name, std::optional<QString> code, double casePrice, qint64 pack = 6)
    {
        InvoiceLine line{.productName = name, .supplierCode = code, .casePrice = casePrice, .caseQty = 1, .packSize = pack,
            .unitSize = QStringLiteral("70cl"), .abv = 40.0};
        line.receiveStock = true;
        return line;
    }
    // Allocations pair with lines by position: the first list of locations belongs to the first
    // line. A PDF is marked as present because planStockInvoice gives no invoice without one.
    NewProductsAsk ask(QList<InvoiceLine> lines, QList<LineAllocation> allocations = {})
    {
        NewProductsAsk asked;
        asked.supplierId = QStringLiteral("s1");
        asked.supplierName = QStringLiteral("Speyside Traders");
        asked.lines = std::move(lines);
        asked.allocations = std::move(allocations);
        asked.hasPdf = true;
        asked.now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
        return asked;
    }
};

TEST_F(NewProductsPlanning, OneProductPerCatalogueRowReceivingEveryLineOfIt)
{
    // A case line and a singles line of one code share their catalogue row: one product
    // takes both lines' bottles. The cleared line makes nothing.
    InvoiceLine singles = unlinked(QStringLiteral("Kelpie Gin"), QStringLiteral("KG1"), 12);
    // With singles the price is for one bottle, so 12 here agrees with 72 / 6 on the case line.
    singles.qtyIsSingles = true;
    NewProductsAsk asked = ask({unlinked(QStringLiteral("Kelpie Gin"), QStringLiteral("KG1"), 72), singles,
                                   unlinked(QStringLiteral("Brine Rum"), QStringLiteral("BR1"), 60)},
        {{{"shop", 6}}, {{"shop", 2}, {"back", 0}}, {{"shop", 6}}});
    // The choice is keyed by product name, and a name missing from the map counts as ticked, which
    // is why the gin needs no entry.
    asked.addToCatalogue = {{QStringLiteral("Brine Rum"), false}};
    const QList<NewDraftProduct> drafts = planNewProducts(asked, {}, newId);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts[0].title, "Kelpie Gin 70cl 40%");
    // The shop gets 6 from the case line and 2 from the singles line. The back location was given
    // 0 and is dropped instead of being kept as an empty entry.
    EXPECT_EQ(drafts[0].allocs, (QList<LocationAlloc>{{"shop", 8}}));
    ASSERT_TRUE(drafts[0].newRow);
    EXPECT_EQ(drafts[0].newRow->priceListId, SupplierProduct::kInvoiceImport);
    EXPECT_EQ(drafts[0].cost, 12.0);
    // 12.00 / 0.70 is 17.14, and adding 20 % gives 20.57.
    EXPECT_EQ(drafts[0].price, 20.5) << "a 30 % margin on 12.00 is 20.57, to the nearest 0.50";

    // A row the catalogue already holds is linked, not added again.
    const QList<NewDraftProduct> held = planNewProducts(asked, {*drafts[0].newRow}, newId);
    EXPECT_FALSE(held[0].newRow);
    EXPECT_EQ(held[0].mapRowId, drafts[0].newRow->id);
}

TEST_F(NewProductsPlanning, PriceIsTheRrpUnroundedElseTheMarginPriceElseNone)
{
    InvoiceLine rrp = unlinked(QStringLiteral("A"), QStringLiteral("A1"), 72);
    // The margin price for this line would be 20.50, so 27.99 shows that the RRP wins and that it
    // skips the rounding to 0.50.
    rrp.invoiceRrp = 27.99;
    // A case price of 0 means the cost is unknown: cost and price are left unset, so the draft
    // does not claim to be free.
    InvoiceLine free = unlinked(QStringLiteral("B"), QStringLiteral("B1"), 0);
    const QList<NewDraftProduct> drafts = planNewProducts(ask({rrp, free}), {}, newId);
    EXPECT_EQ(drafts[0].price, 27.99);
    EXPECT_EQ(drafts[1].price, std::nullopt);
    EXPECT_EQ(drafts[1].cost, std::nullopt);
}

TEST_F(NewProductsPlanning, TheInvoiceAmountPrefersWhatTheInvoiceSays)
{
    InvoiceLine bottles = unlinked(QStringLiteral("A"), QStringLiteral("A1"), 10);
    bottles.qtyIsSingles = true;
    bottles.singlesQty = 3;
    const QList<InvoiceLine> lines{unlinked(QStringLiteral("B"), QStringLiteral("B1"), 60), bottles};
    struct Case {
        std::optional<double> gross, net, vat, total;
        double amount;
        bool fromLines;
    };
    // The order of preference, row by row: the gross total, then net plus VAT (100 + 20 = 120,
    // ahead of the 99), then the total given on the ask, since net without VAT is not enough. With
    // none of these the lines are added up, 60 for the case and 3 x 10 for the bottles, and the
    // result is marked as coming from the lines.
    for (const Case& c : {Case{120, 100, 20, 99, 120, false}, Case{std::nullopt, 100, 20, 99, 120, false},
             Case{std::nullopt, 100, std::nullopt, 99, 99, false}, Case{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 90, true}}) {
        NewProductsAsk asked = ask(lines);
        InvoiceExtractResult read;
        read.totalGross = c.gross;
        read.totalNet = c.net;
        read.totalVat = c.vat;
        read.invoiceNumber = QStringLiteral("INV-7");
        read.invoiceDate = QDate(2025, 5, 30);
        asked.extraction = read;
        asked.invoiceTotal = c.total;
        const std::optional<StockInvoicePlan> invoice = planStockInvoice(asked, newId);
        ASSERT_TRUE(invoice);
        EXPECT_DOUBLE_EQ(invoice->amount, c.amount);
        EXPECT_EQ(invoice->amountFromLines, c.fromLines);
        EXPECT_EQ(invoice->invoiceNumber, "INV-7");
        // The date read from the invoice is used, not the ask's own time of 2 June.
        EXPECT_EQ(invoice->invoiceDate.date(), QDate(2025, 5, 30));
    }
    NewProductsAsk noPdf = ask(lines);
    noPdf.hasPdf = false;
    EXPECT_FALSE(planStockInvoice(noPdf, newId));

    NewProductsAsk corrected = ask(lines);
    InvoiceExtractResult misread;
    misread.totalGross = 1656;
    corrected.extraction = misread;
    corrected.payablesAmount = 108;
    EXPECT_DOUBLE_EQ(planStockInvoice(corrected, newId)->amount, 108) << "the amount corrected on Confirm wins";
}

// Lines worth £138.00 before VAT: the AI's total is checked against them.
TEST_F(NewProductsPlanning, ATotalFarFromTheLinesWarnsAndOneOfNothingOrLessIsRefused)
{
    InvoiceLine gin = unlinked(QStringLiteral("Gin"), QStringLiteral("G1"), 69);
    gin.caseQty = 2;
    const QList<InvoiceLine> lines{gin};
    EXPECT_DOUBLE_EQ(invoiceLinesValue(lines), 138);
    // The lines come to 138.00 without VAT and 165.60 with 20 %, and either is a fair reading.
    // Being 6p below the first or 6p above the second passes, and 7p warns. A large misreading
    // such as 1656.00 warns but can still be committed; only zero or less is refused.
    const struct {
        double amount;
        bool warns;
        bool refused;
    } cases[] = {
        {165.60, false, false}, {165.66, false, false}, {165.67, true, false}, {138.00, false, false},
        {137.94, false, false}, {137.93, true, false}, {1656.00, true, false}, {0, true, true}, {-165.60, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const PayablesAmountCheck check = checkPayablesAmount(c.amount, lines);
        EXPECT_EQ(!check.warning.isEmpty(), c.warns) << check.warning.toStdString();
        EXPECT_EQ(check.refused, c.refused);
    }
    EXPECT_EQ(checkPayablesAmount(1656, lines).warning,
        "The amount payable, £1656.00, is not what the lines come to: £138.00 before VAT, £165.60 with it. Check the "
        "invoice and correct the amount here if it was misread.");
    EXPECT_EQ(checkPayablesAmount(-165.60, lines).warning,
        "The amount payable reads as £-165.60 — enter the invoice's total above £0.00 here before committing.");
    EXPECT_TRUE(checkPayablesAmount(50, {}).warning.isEmpty()) << "no lines to compare";

    // The plan is refused before anything is written.
    InvoiceCommitAsk commit;
    commit.supplierId = QStringLiteral("s1");
    commit.lines = lines;
    commit.allocations = {{}};
    commit.isPdf = true;
    commit.hasPdfBytes = true;
    // A total of 0 counts as a reading, so planning does not fall back to the lines as it does
    // when no total was read. It throws until payablesAmount corrects the figure, with the
    // extraction left as it was.
    InvoiceExtractResult zero;
    zero.totalGross = 0;
    commit.extraction = zero;
    commit.now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    EXPECT_THROW(planInvoiceCommit(commit, {}, {}, newId), Error);
    commit.payablesAmount = 165.60;
    EXPECT_EQ(planInvoiceCommit(commit, {}, {}, newId).invoice->amount, 165.60);
}

TEST_F(NewProductsPlanning, TheSummaryAndTheFrozenRecordCarryWhatTheLateStepsDid)
{
    InvoiceCommitPlan plan;
    plan.operationId = "op";
    plan.supplierId = "s1";
    plan.supplierName = "Speyside";
    plan.importSessionId = "session";
    plan.at = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    plan.fromPdf = true;
    plan.drafts = planNewProducts(ask({unlinked(QStringLiteral("A"), QStringLiteral("A1"), 72)}, {{{"shop", 6}}}), {}, newId);
    plan.invoice = planStockInvoice(ask({}), newId);
    // The counts in the summary come from done, which records what was carried out: the plan holds
    // one draft, yet the text says 2.
    plan.done.draftsCreated = 2;
    plan.done.createdProducts = {{"p1", "A"}, {"p2", "B"}};
    plan.done.financeInvoiceId = "inv";
    plan.done.financeInvoiceCreated = true;
    plan.done.pdfNotSaved = true;
    // Six names go in to pass the limit: the summary counts them all but lists five, followed by
    // an ellipsis.
    plan.done.stockNotSet = {"A", "B", "C", "D", "E", "F"};
    plan.done.amountFromLines = true;
    EXPECT_EQ(plan.summary(),
        "0 cost prices updated \u00b7 0 sell prices adjusted \u00b7 0 lines received \u00b7 2 Shopify drafts created"
        " \u00b7 finance invoice created\n\u26a0 PDF not saved \u2014 attach it from the supplier Invoice tab."
        "\n\u26a0 Finance invoice amount from invoice lines, before VAT \u2014 check it."
        "\n\u26a0 Stock not set for 6 new products \u2014 set it manually: A, B, C, D, E\u2026");
    // The round trip notices a lost field only if that field takes part in the comparison and has
    // a value other than its default here. A new field in the plan needs the same treatment.
    EXPECT_EQ(InvoiceCommitPlan::fromJson(plan.toJson()), plan);
}

TEST(PdfNotSavedReason, StorageRefusalsAndOtherErrors)
{
    EXPECT_EQ(pdfNotSavedReason("Storage: permission-denied"), "permission denied by storage");
    EXPECT_EQ(pdfNotSavedReason("HTTP 401 unauthorized"), "permission denied by storage");
    // The "Exception: " prefix is removed and only the first line kept. Text that begins with a
    // line break has an empty first line, so it is returned whole.
    EXPECT_EQ(pdfNotSavedReason("Exception: disk full\nat line 2"), "disk full");
    EXPECT_EQ(pdfNotSavedReason("\nstarts with a break"), "\nstarts with a break");
    EXPECT_EQ(creatingDraftsStatus(1), "Creating 1 new Shopify draft product\u2026");
    EXPECT_EQ(creatingDraftsStatus(3), "Creating 3 new Shopify draft products\u2026");
}

} // namespace
