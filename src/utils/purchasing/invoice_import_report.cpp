/*
 * Lays one finished invoice import out as a PDF. A header column and a body column are filled with
 * text, tables and gaps, then handed together to flowingPdf, which returns the bytes. The order of
 * the calls is the order on the page: the stock count, the stock section, changed prices, then new
 * products. The layout functions take the report and theme as constant references and share no
 * other state, so the whole build runs as one background job on its own copies.
 */
#include "utils/purchasing/invoice_import_report.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/money_text.h"
#include "utils/pence.h"

namespace ravelin {

namespace {

PdfColumn reportHeader(const InvoiceImportReport& report, const PdfTheme& theme)
{
    const QFont small = theme.font(PdfFace::regular, 9);
    PdfColumn header;
    header.text(QStringLiteral("Ravelin \u2014 Invoice Import Report"), theme.font(PdfFace::bold, 13));
    header.space(4);
    // The time is turned to local time before its date is taken, so a report stamped just before
    // or after midnight UTC prints the day of the device's own time zone.
    header.cells({PdfCell{QStringLiteral("Supplier: ") + report.supplierName, small},
                     PdfCell{shortDate(report.reportedAt.toLocalTime().date()), small, Qt::black, 8}},
        0);
    // Number and total may each be missing. Joining a list leaves no stray gap for the missing
    // one, and with neither the line is left out altogether.
    QStringList invoice;
    if (report.invoiceNumber)
        invoice.append(QStringLiteral("Invoice: ") + *report.invoiceNumber);
    if (report.invoiceTotal)
        invoice.append(QStringLiteral("Total: ") + money::pounds(pence::fromPounds(*report.invoiceTotal)));
    if (!invoice.isEmpty())
        header.text(invoice.join(QStringLiteral("    ")), small);
    bandRule(header, 16);
    return header;
}

void stockSection(PdfColumn& body, const InvoiceImportReport& report, const PdfTheme& theme)
{
    const ReceiptSummary& receipt = report.receipt;
    // With nothing received the section ends here, so neither layout prints an empty table or a
    // TOTALS row of zeros.
    if (receipt.totalQty == 0) {
        body.text(QStringLiteral("No stock received."), theme.font(PdfFace::regular, 9));
        return;
    }
    // The grouped layout gives a location its own heading and table, and returns before the
    // product by location table below is begun.
    if (report.groupedByLocation) {
        for (const LocationGroup& group : receipt.groups) {
            body.text(group.locationName + QStringLiteral("  (") + QString::number(group.subtotal) + u')',
                theme.font(PdfFace::bold, 11));
            body.space(3);
            PdfTable table;
            table.style = ruledTableStyle(theme);
            table.columns = {PdfTableColumn::share(QStringLiteral("Product")), PdfTableColumn::fixed(QStringLiteral("Qty"), 34)};
            for (const ReceiptLine& line : group.items)
                table.rows.append({line.productName, QString::number(line.qty)});
            body.table(std::move(table));
            body.space(12);
        }
        return;
    }
    PdfTable table;
    table.style = ruledTableStyle(theme);
    table.columns.append(PdfTableColumn::share(QStringLiteral("Product")));
    // Cells are matched to columns by position alone, so this loop, the one inside the product
    // rows and the one for the totals must walk receipt.locations in the same order. Two locations
    // make four columns: Product, the two names and Total.
    for (const ReceiptLocation& location : receipt.locations)
        table.columns.append(PdfTableColumn::content(location.name));
    table.columns.append(PdfTableColumn::content(QStringLiteral("Total")));
    for (const ReceiptProduct& product : receipt.products) {
        QStringList cells{product.productName};
        for (const ReceiptLocation& location : receipt.locations) {
            const auto found = product.byLocation.constFind(location.id);
            // A dash marks a product with no entry for this location; an entry of 0 would print as
            // "0".
            cells.append(found == product.byLocation.constEnd() ? QStringLiteral("\u2013") : QString::number(*found));
        }
        cells.append(QString::number(product.total));
        table.rows.append(std::move(cells));
    }
    QStringList totals{QStringLiteral("TOTALS")};
    // A location without a total reads as 0 here, so the row still gets a cell for it and the
    // grand total stays under its own column.
    for (const ReceiptLocation& location : receipt.locations)
        totals.append(QString::number(receipt.totalsByLocation.value(location.id)));
    totals.append(QString::number(receipt.totalQty));
    table.rows.append(std::move(totals));
    body.table(std::move(table));
    body.space(12);
}

PdfColumn reportBody(const InvoiceImportReport& report, const PdfTheme& theme)
{
    const ReceiptSummary& receipt = report.receipt;
    const QFont heading = theme.font(PdfFace::bold, 11);
    const QFont small = theme.font(PdfFace::regular, 9);
    PdfColumn body;
    body.text(QStringLiteral("Stock received \u2014 ") + QString::number(receipt.totalQty)
            + (receipt.totalQty == 1 ? QStringLiteral(" bottle") : QStringLiteral(" bottles")),
        heading);
    // This line of subtotals by location is printed above either layout of the stock section, for
    // example "Bar: 12" and "Cellar: 6" with a dot between them.
    if (!receipt.locations.isEmpty()) {
        QStringList groups;
        for (const LocationGroup& group : receipt.groups)
            groups.append(group.locationName + QStringLiteral(": ") + QString::number(group.subtotal));
        body.space(2);
        body.text(groups.join(QStringLiteral("    \u00b7    ")), small);
    }
    body.space(6);
    stockSection(body, report, theme);
    if (!report.priceChanges.isEmpty()) {
        body.text(QStringLiteral("Prices updated (%1)").arg(report.priceChanges.size()), heading);
        body.space(3);
        PdfTable table;
        table.style = ruledTableStyle(theme);
        table.columns = {PdfTableColumn::share(QStringLiteral("Product")), PdfTableColumn::fixed(QStringLiteral("Old"), 48),
            PdfTableColumn::fixed(QStringLiteral("New"), 48)};
        for (const ImportPriceChange& change : report.priceChanges) {
            table.rows.append({change.productName, QStringLiteral("£") + change.oldPrice, QStringLiteral("£") + change.newPrice});
        }
        body.table(std::move(table));
        body.space(12);
    }
    if (!report.createdProducts.isEmpty() || !report.failedProducts.isEmpty()) {
        // The bracket is left open so that a failed count can still be added before it is closed:
        // 3 made and 1 failed give "New products (3 created, 1 failed)", and without failures "New
        // products (3 created)".
        QString title = QStringLiteral("New products (%1 created").arg(report.createdProducts.size());
        if (!report.failedProducts.isEmpty())
            title += QStringLiteral(", %1 failed").arg(report.failedProducts.size());
        body.text(title + u')', heading);
        body.space(3);
        for (const QString& name : report.createdProducts)
            body.text(QStringLiteral("\u2022 ") + name, small);
        for (const QString& name : report.failedProducts)
            body.text(QStringLiteral("\u2717 ") + name + QStringLiteral(" (failed)"), small, Qt::AlignLeft, QColor(0xF4, 0x43, 0x36));
    }
    return body;
}

QByteArray importReportPdf(const InvoiceImportReport& report, const PdfTheme& theme)
{
    return flowingPdf(pageFormats::a4Portrait, reportHeader(report, theme), reportBody(report, theme));
}

} // namespace

QCoro::Task<QByteArray> buildInvoiceImportReportPdf(InvoiceImportReport report)
{
    const PdfTheme theme = pdfTheme();
    // The report is moved and the theme copied into the job, so the pool thread reads nothing that
    // belongs to the caller, who may be gone before the job ends. The theme is made before the job
    // is handed over.
    auto build = [report = std::move(report), theme] { return importReportPdf(report, theme); };
    co_return co_await platform::runInBackground(std::move(build));
}

} // namespace ravelin
