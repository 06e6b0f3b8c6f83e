/*
 * Builds each business document as a PDF, renders it back and checks page size, margins and the
 * words on the page. documents() pairs a builder and its sample data with the page and texts
 * expected of it, and one test runs the whole list on single pages. The later tests mostly feed
 * long lists to the builders and check what page breaks put at risk: repeated headings, page
 * numbers, totals, and lines lost or printed twice. Many expected figures follow from the sample
 * values, so a change to one of those has to be carried into the texts.
 */
#include "utils/export_service/page_formats.h"
#include "utils/orders/order_list_documents.h"
#include "utils/orders/vat_receipt_document.h"
#include "utils/payables/ledger_documents.h"
#include "utils/purchasing/invoice_import_report.h"
#include "utils/purchasing/purchasing_documents.h"
#include "utils/sales/sales_report_documents.h"
#include "utils/stock/stock_take_report.h"
#include "utils/stock/transfer_documents.h"
#include "utils/suppliers/due_diligence_documents.h"

#include "support/wait.h"
#include "utils/document_pages.h"
#include "utils/orders/order_documents_fixture.h"
#include "utils/stock/stock_take_report_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;
using ravelin::test::allWords;
using ravelin::test::await;
using ravelin::test::pageWords;
using ravelin::test::RenderedPdf;
using ravelin::test::renderPdf;

namespace {

const QDateTime kAt(QDate(2025, 3, 3), QTime(14, 5));
// Used for the bank and card ledgers and the sales report, while the other documents expect 32 or
// the margins of pageFormats.
const QMarginsF kLedgerMargins(28, 28, 28, 28);

TransferItem transferItem(QString title, qint64 quantity, qint64 fromStock, qint64 foundStock)
{
    TransferItem item;
    item.product.title = std::move(title);
    item.variant.title = QStringLiteral("70cl");
    item.variant.sku = QStringLiteral("T-1");
    item.quantity = quantity;
    item.fromStock = fromStock;
    item.foundStock = foundStock;
    return item;
}

RegisterRow registerRow(int n)
{
    RegisterRow row;
    // Padded to three digits so that no name is part of another: as plain numbers, Supplier 1
    // would also be found inside Supplier 10, and the count of one per name would fail.
    row.supplierName = QStringLiteral("Supplier %1").arg(n, 3, 10, QChar(u'0'));
    // The AWRS reference, company number and check are left unset, which is what puts the supplier
    // under the outstanding items.
    row.vatNumber = QStringLiteral("GB123456789");
    return row;
}

DueDiligenceCheck notApprovedCheck()
{
    DueDiligenceCheck check;
    check.id = QStringLiteral("chk-1");
    check.supplierName = QStringLiteral("Oak Cellars Ltd");
    check.type = CheckType::awrs;
    check.outcome = CheckOutcome::notApproved;
    // The certificate expects its next review on 02/09/2025, 183 days after this date.
    check.checkedAt = QDateTime(QDate(2025, 3, 3), QTime(10, 15));
    check.identifier = QStringLiteral("XQAW00000123456");
    // Differs from supplierName, which brings out the NAME MISMATCH text on the certificate.
    check.hmrcName = QStringLiteral("Birch Vintners");
    return check;
}

SalesGroup salesGroup(QString label, std::optional<QString> sku, double revenue, double cost)
{
    SalesGroup group;
    group.label = std::move(label);
    group.subLabel = std::move(sku);
    group.units = 2;
    // Amounts come in as pounds and are kept as whole pence. Rounding matters because a product
    // such as 19.99 * 100 falls just short of 1999 and would lose a penny if cut off.
    group.revenuePence = qRound64(revenue * 100);
    group.costPence = qRound64(cost * 100);
    // Takes out 20% VAT as 5/6 of the gross: 12000 pence become 10000, and less a cost of 6000
    // that leaves the £40.00 profit and 40.0% margin expected below. Multiplying first matters,
    // since 5 / 6 alone is 0 in whole numbers.
    group.revenueExVatPence = group.revenuePence * 5 / 6;
    group.orders = 1;
    return group;
}

BankLedgerEntry bankLine(double amount, double balance, BankCategory category = BankCategory::cashDeposit)
{
    BankLedgerEntry line;
    line.date = QDateTime(QDate(2025, 3, 3), QTime(12, 0));
    line.description = QStringLiteral("Takings");
    line.amount = amount;
    line.categoryId = category;
    // Taken as given, not added up from the amounts, so a caller that wants a matching balance has
    // to work it out: 100 less 30.5 gives 69.5.
    line.runningBalance = balance;
    return line;
}

struct Document {
    const char* name;
    // Runs only when a test calls it, after documents() has returned, so whatever it needs must be
    // captured by value.
    std::function<QByteArray()> build;
    QSizeF size;
    QMarginsF margins;
    QStringList texts; // each in the document's words
};

QList<Document> documents()
{
    const QSizeF portrait = pageFormats::a4Portrait.size;
    const QSizeF landscape = pageFormats::a4Landscape.size;
    const QMarginsF twoCm = pageFormats::a4Portrait.margins;

    ShopifyOrder order = test::sampleOrder();
    // Outside text is printed as it is, never read as markup.
    order.note = QStringLiteral("<b>Leave</b> at the door & ring");
    // Copied after the note is set, and the order itself stays without the gift card, since the
    // order list expects a total of 64.95.
    ShopifyOrder withGiftCard = order;
    OrderLineItem giftCard;
    giftCard.title = QStringLiteral("Gift card");
    giftCard.quantity = 1;
    giftCard.price = QStringLiteral("25.00");
    // A gift card carries no VAT. The receipt's VAT is therefore a sixth of the other 64.95, shown
    // as 10.82, and the net amount is 89.95 - 10.82 = 79.13.
    giftCard.isGiftCard = true;
    withGiftCard.lineItems.append(giftCard);
    // Set by hand, as adding a line does not change the total: 64.95 + 25.00.
    withGiftCard.totalPrice = QStringLiteral("89.95");

    // One item for each part of the report: a difference of -2 already applied, one of +2 still
    // open, and one not yet counted.
    StockTakeItems items({test::reportItem("1", 5, 3, StockTakeItemStatus::counted, true),
        test::reportItem("2", 4, 6, StockTakeItemStatus::counted), test::reportItem("3", 2, std::nullopt, StockTakeItemStatus::pending)});

    InvoiceImportReport report;
    report.reportedAt = kAt;
    report.supplierName = QStringLiteral("Oak Cellars");
    report.invoiceNumber = QStringLiteral("INV-77");
    report.invoiceTotal = 1234.5;
    report.receipt.groups = {{QStringLiteral("Shop Floor"), {{QStringLiteral("Kestrel Gin"), 6}}, 6}};
    // Kept beside the groups, so it has to agree with their quantities, here one line of 6.
    report.receipt.totalQty = 6;
    report.priceChanges = {{QStringLiteral("Kestrel Gin"), QStringLiteral("30.00"), QStringLiteral("32.50")}};
    report.createdProducts = {QStringLiteral("Birch Rum")};

    SalesReport sales;
    // The headline figures come from these totals and not from the groups handed to the builder:
    // the groups add up to 150.00, while the report must show £120.00.
    sales.totals = salesGroup(QStringLiteral("All"), std::nullopt, 120, 60);
    sales.refundedInPeriodPence = 1250;

    CreditCardLedgerEntry card;
    card.date = kAt;
    card.description = QStringLiteral("Glasses");
    // A positive amount is a charge here, whereas on the bank ledger it is money coming in. No
    // running balance is set, so the balance column shows a dash.
    card.amount = 100;

    // The texts of table rows are written as they read across the page, cell after cell with one
    // space between, and empty cells leave no trace: the gift card has no SKU, so its row goes
    // straight from title to quantity.
    return {
        {"order list", [order] { return await(buildOrdersPdf({order}, QStringLiteral("Orders"), QDate(2025, 4, 2))); },
            portrait, {32, 32, 32, 32},
            {"Orders", "Printed: 02/04/2025 | 1 order(s)", "#1001", "PAID", "UNFULFILLED", "31/03/2025",
                "Customer: Ann Smith / ann@example.com", "Ship to: 1 High St, Bath", "Bill to: 2 Low Rd",
                "<b>Leave</b> at the door & ring", "Kestrel Gin - 70cl x2 GBP 30.00", "Total: GBP 64.95"}},
        {"VAT receipt",
            [withGiftCard] { return await(buildVatReceiptPdf(QStringLiteral("1 Market Sq"), withGiftCard, QStringLiteral("Kestrel Spirits"),
                          QStringLiteral("GB999"))); },
            portrait, twoCm,
            {"Kestrel Spirits", "VAT RECEIPT", "1 Market Sq", "Order: #1001", "VAT Reg No: GB999", "Date: 01/04/2025",
                "Customer: Ann Smith, 1 High St", "Description SKU Qty Net VAT (20%) Total",
                "Kestrel Gin \u2014 70cl KG70 2 £ 25.00 £ 10.00 £ 60.00", "Gift card 1 £ 25.00 £ 0.00 £ 25.00",
                "Net (excl. VAT) £ 79.13", "VAT @ 20% £ 10.82", "Total (incl. VAT) £ 89.95", "This document is a VAT receipt"}},
        {"stock-take report",
            [items] { return await(buildStockTakePdf(test::reportSession(), items, false, false, std::nullopt)); }, portrait,
            {32, 32, 32, 32},
            {"Stock Take Report", "Location: Shop Floor", "Applied Corrections (1)", "Product 1", "SKU-1 5 3 -2",
                "Remaining Discrepancies", "Product 2", "SKU-2 4 6 +2", "1 item not yet counted."}},
        {"picking list",
            [] { return await(buildPickingListPdf(kAt, {"l1", "Storage"}, {transferItem("Kestrel Gin", 3, 10, 10)}, {"l2", "Shop Floor"})); },
            portrait, twoCm, {"Storage", "Shop Floor", "Kestrel Gin"}},
        {"transfer report",
            [] { return await(buildTransferReportPdf(kAt, "Storage", {transferItem("Kestrel Gin", 3, 10, 2)}, "Shop Floor")); },
            portrait, twoCm, {"Storage", "Shop Floor", "Kestrel Gin"}},
        {"reorder", [] { return await(buildReorderPdf(kAt, {{"Kestrel Gin", "KG70", 1, 4, 6, 21.5}}, std::nullopt)); },
            portrait, twoCm, {"Kestrel Gin", "KG70"}},
        {"supplier stock check",
            [] { return await(buildSupplierStockCheckPdf(kAt, {{"Kestrel Gin", "KG70", 4, 3}, {"Birch Rum", "BR1", 2, std::nullopt}},
                     "Oak Cellars")); },
            portrait, twoCm, {"Oak Cellars", "Kestrel Gin", "KG70", "Birch Rum"}},
        {"invoice-import report", [report] { return await(buildInvoiceImportReportPdf(report)); }, portrait, twoCm,
            {"Oak Cellars", "INV-77", "Shop Floor", "Kestrel Gin", "30.00", "32.50", "Birch Rum"}},
        {"due-diligence register",
            [] { return await(buildDueDiligenceRegisterPdf({"Kestrel Spirits", {}, {}}, kAt, {registerRow(1)})); },
            landscape, twoCm,
            {"Kestrel Spirits SUPPLIER DUE DILIGENCE REGISTER", "Generated 03/03/2025 14:05", "1 stock supplier(s)",
                "Supplier AWRS URN AWRS result VAT number", "Supplier 001 NOT HELD \u2014 Never checked GB123456789",
                "Outstanding items", "1 supplier(s) have no AWRS reference", "1 supplier(s) have no company number", "1 supplier(s) have not yet been checked.",
                "Checks are performed", "Retained for 6 years \u2014 HMRC compliance record Page 1 of 1"}},
        {"due-diligence certificate",
            [] { return await(buildDueDiligenceCertificatePdf({"Kestrel Spirits", "1 Market Sq", {}}, notApprovedCheck(),
                     std::nullopt)); },
            portrait, twoCm,
            {"SUPPLIER DUE DILIGENCE", "AWRS verification certificate", "Ref: chk-1", "RESULT: NOT APPROVED",
                "Supplier (our records) Oak Cellars Ltd", "AWRS URN submitted XQAW00000123456", "HMRC response",
                "Status returned \u2014", "Name held by HMRC Birch Vintners", "NAME MISMATCH: HMRC holds this reference against",
                "Performed by Not recorded", "Next review due 02/09/2025",
                "Generated by Ravelin \u2014 retain for 6 years Page 1 of 1"}},
        {"bank ledger",
            [] { return await(buildBankLedgerPdf({}, {bankLine(100, 100), bankLine(-30.5, 69.5, BankCategory::uncategorised)},
                     QDate(2025, 4, 2))); },
            landscape, kLedgerMargins,
            {"Kestrel \u2014 Bank", "Ledger", "Generated: 02/04/2025", "All transactions", "Date Description Category Amount Balance",
                "03/03/2025 Takings Cash Takings Banked £100.00 £100.00", "Uncategorised -£30.50 £69.50",
                "Total in: Total out: Net: £100.00 £30.50 £69.50 Page 1 of 1"}},
        {"card ledger",
            [card] { return await(buildCcLedgerPdf({QStringLiteral("Amex"), {}, QDate(2025, 3, 1), {}}, {card}, QDate(2025, 4, 2))); },
            landscape, kLedgerMargins,
            {"Kestrel \u2014 Credit Card", "Amex \u00b7 from 01/03/2025", "Merchant", "Glasses", "£100.00 \u2014",
                "Total charges: Total refunds: Net: £100.00 £0.00 £100.00 Page 1 of 1"}},
        {"sales report",
            [sales] { return await(buildSalesReportPdf({salesGroup("Kestrel Gin", QStringLiteral("KG70"), 120, 60),
                                       salesGroup("Birch Rum", std::nullopt, 30, 30)},
                          QStringLiteral("Product"), QString(), QDate(2025, 3, 1), QDate(2025, 3, 31), sales, QDate(2025, 4, 2))); },
            portrait, kLedgerMargins,
            {"Sales Report", "01/03/2025 \u2013 31/03/2025 \u00b7 by Product", "Units Orders Revenue (inc VAT) Gross Profit Margin 2 1 £120.00 £40.00 40.0%",
                "Refunded in period £12.50", "Product Units Orders Revenue Cost Gross Profit Margin",
                "Kestrel Gin 2 1 £120.00 £60.00 £40.00 40.0% KG70", "Birch Rum 2 1 £30.00 £30.00 £-5.00 -20.0%",
                "Generated 02/04/2025."}},
    };
}

TEST(BusinessDocumentsPdf, EachReadsBackOnItsPageWithItsFieldsAndNothingInTheMargins)
{
    for (const Document& document : documents()) {
        SCOPED_TRACE(document.name);
        // The builder runs here, inside the trace, so a failure names its document.
        const RenderedPdf pdf = renderPdf(document.build());
        EXPECT_EQ(pdf.pageCount, 1);
        EXPECT_NEAR(pdf.pageSize.width(), document.size.width(), 0.5);
        EXPECT_NEAR(pdf.pageSize.height(), document.size.height(), 0.5);
        test::expectMarginsBlank(pdf, document.margins, document.name);
        const QString words = allWords(pdf);
        // The texts are looked up in the words of the whole document, so their order in the list
        // plays no part.
        for (const QString& text : document.texts)
            EXPECT_TRUE(words.contains(text)) << text.toStdString() << " in: " << words.toStdString();
    }
}

} // namespace

namespace {

// The words of the page after its header, which ends with the given text.
QString belowHeader(const RenderedPdf& pdf, int page, const QString& headerEnd)
{
    const QString words = pageWords(pdf, page);
    const qsizetype at = words.indexOf(headerEnd);
    // An absent header gives an empty text, so the startsWith() checks fail instead of comparing
    // the wrong words.
    return at < 0 ? QString() : words.mid(at + headerEnd.size()).trimmed();
}

TEST(BusinessDocumentsPdf, ARegisterOfThreePagesIsNumberedAndRepeatsItsHeadingRow)
{
    QList<RegisterRow> rows;
    // Enough suppliers for three pages; a change in row height or margins can shift that count.
    for (int n = 1; n <= 42; ++n)
        rows.append(registerRow(n));
    const RenderedPdf pdf = renderPdf(await(buildDueDiligenceRegisterPdf({"Kestrel Spirits", {}, {}}, kAt, rows)));
    // Fatal, because the loop below reads pages 0 to 2.
    ASSERT_EQ(pdf.pageCount, 3);
    EXPECT_GT(pdf.pageSize.width(), pdf.pageSize.height()) << "landscape";
    test::expectMarginsBlank(pdf, pageFormats::a4Landscape.margins, "register");
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(pageWords(pdf, page).contains(QStringLiteral("SUPPLIER DUE DILIGENCE REGISTER"))) << page;
        EXPECT_TRUE(pageWords(pdf, page).endsWith(QStringLiteral("Page %1 of 3").arg(page + 1))) << page;
    }
    // Page 1 is the second one, counting from 0. Its table must start with the heading row right
    // after the page header.
    const QString second = belowHeader(pdf, 1, QStringLiteral("Generated 03/03/2025 14:05"));
    EXPECT_TRUE(second.startsWith(QStringLiteral("AWRS Cos Ho. Company Supplier AWRS URN"))) << second.toStdString();
    const QString words = allWords(pdf);
    // A count of exactly one catches both a supplier dropped at a page break and one printed again
    // on the next page.
    for (const RegisterRow& row : rows)
        EXPECT_EQ(words.count(row.supplierName), 1) << row.supplierName.toStdString();
}

TEST(BusinessDocumentsPdf, AnOrderOfTwoHundredLinesPrintsEveryLine)
{
    ShopifyOrder order = test::sampleOrder();
    // Drops the fixture's own lines, so that the order holds just the 200 bottles numbered below.
    order.lineItems.clear();
    for (int n = 1; n <= 200; ++n) {
        OrderLineItem line;
        line.title = QStringLiteral("Bottle %1").arg(n, 3, 10, QChar(u'0'));
        line.quantity = 1;
        order.lineItems.append(line);
    }
    const RenderedPdf pdf = renderPdf(await(buildOrdersPdf({test::sampleOrder(), order}, QStringLiteral("Orders"), QDate(2025, 4, 2))));
    EXPECT_GE(pdf.pageCount, 4);
    test::expectMarginsBlank(pdf, {32, 32, 32, 32}, "order list");
    const QString words = allWords(pdf);
    for (const OrderLineItem& line : order.lineItems)
        EXPECT_EQ(words.count(line.title + QStringLiteral(" x1")), 1) << line.title.toStdString();
    EXPECT_EQ(words.count(QStringLiteral("Printed: 02/04/2025 | 2 order(s)")), pdf.pageCount) << "the header on every page";
    EXPECT_TRUE(pageWords(pdf, 0).contains(QStringLiteral("Kestrel Gin - 70cl x2"))) << "the short order first, whole";
}

TEST(BusinessDocumentsPdf, LongTablesContinueUnderTheirHeadingRow)
{
    QList<StockTakeItem> many;
    for (int n = 1; n <= 120; ++n)
        many.append(test::reportItem(QString::number(n), 5, 4, StockTakeItemStatus::counted));
    const RenderedPdf stock =
        renderPdf(await(buildStockTakePdf(test::reportSession(), StockTakeItems(many), true, false, std::nullopt)));
    ASSERT_GE(stock.pageCount, 2);
    EXPECT_TRUE(belowHeader(stock, 1, QStringLiteral("applied")).startsWith(QStringLiteral("# Product SKU Expected Counted Diff Price Cost")))
        << pageWords(stock, 1).toStdString();
    // No padding is needed here: the blank after the number keeps SKU-1 from matching SKU-11.
    for (int n = 1; n <= 120; ++n)
        EXPECT_EQ(allWords(stock).count(QStringLiteral("SKU-%1 5 4 -1").arg(n)), 1) << n;

    QList<BankLedgerEntry> lines;
    // 40 lines of 25 make 1000 in and 40 of -10 make 400 out, a net of 600, the figures expected
    // in every footer. The running balance stays 0 and has no part in them.
    for (int n = 0; n < 80; ++n)
        lines.append(bankLine(n % 2 ? -10 : 25, 0));
    const RenderedPdf ledger = renderPdf(await(buildBankLedgerPdf({}, lines, QDate(2025, 4, 2))));
    ASSERT_GE(ledger.pageCount, 2);
    EXPECT_GT(ledger.pageSize.width(), ledger.pageSize.height()) << "landscape";
    test::expectMarginsBlank(ledger, kLedgerMargins, "ledger");
    for (int page = 0; page < ledger.pageCount; ++page) {
        const QString words = pageWords(ledger, page);
        EXPECT_TRUE(belowHeader(ledger, page, QStringLiteral("All transactions")).startsWith(QStringLiteral("Date Description")));
        EXPECT_TRUE(words.contains(QStringLiteral("£1,000.00 £400.00 £600.00 Page %1 of %2").arg(page + 1).arg(ledger.pageCount)))
            << "every footer totals every line: " << words.toStdString();
    }

    QList<SalesGroup> groups;
    for (int n = 0; n < 60; ++n)
        groups.append(salesGroup(QStringLiteral("Product %1").arg(n), QStringLiteral("SKU%1").arg(n), 12, 5));
    const RenderedPdf sales = renderPdf(await(buildSalesReportPdf(groups, QStringLiteral("Product"), QStringLiteral("Vendor: Oak"),
        QDate(2025, 3, 1), QDate(2025, 3, 31), {}, QDate(2025, 4, 2))));
    ASSERT_GE(sales.pageCount, 2);
    EXPECT_FALSE(pageWords(sales, 0).contains(QStringLiteral("(cont.)")));
    EXPECT_TRUE(pageWords(sales, 0).contains(QStringLiteral("Filters: Vendor: Oak")));
    EXPECT_FALSE(pageWords(sales, 0).contains(QStringLiteral("Refunded in period"))) << "nothing refunded, no line";
    // The second page opens with the table title marked as continued, straight before the heading
    // row, so there is no report header to skip with belowHeader().
    EXPECT_TRUE(pageWords(sales, 1).startsWith(QStringLiteral("Sales by Product (cont.) Product Units Orders")))
        << pageWords(sales, 1).toStdString();
}

TEST(BusinessDocumentsPdf, AnEmptyLedgerIsOnePageOfHeadingsAndZeroTotals)
{
    // No filter and no entries: the builder has to make a page even without rows, with the totals
    // printed as £0.00 rather than left out.
    const RenderedPdf pdf = renderPdf(await(buildCcLedgerPdf({}, {}, QDate(2025, 4, 2))));
    ASSERT_EQ(pdf.pageCount, 1);
    const QString words = pageWords(pdf, 0);
    EXPECT_TRUE(words.contains(QStringLiteral("Date Description Merchant Category Amount Balance"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Total charges: Total refunds: Net: £0.00 £0.00 £0.00 Page 1 of 1")))
        << words.toStdString();
}

} // namespace
