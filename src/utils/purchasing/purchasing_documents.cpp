/*
 * Lays out purchase orders, reorder lists and stock checks as PDF or spreadsheet bytes, and makes
 * the names of their files. Each PDF builder takes the theme first, moves its arguments into a
 * closure and awaits it on the background pool, where a private layout function fills a header and
 * a table and passes both to flowingPdf. Spreadsheets are built directly in the calling thread,
 * and a saved order reaches the same layout by being turned into reorder rows. The order's
 * reference is made in one place, so the printed document and its file name agree.
 */
#include "utils/purchasing/purchasing_documents.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/export_service/safe_file_name.h"
#include "utils/export_service/xlsx_workbook.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include "models/stored_fields.h"

#include <QRegularExpression>

namespace ravelin {

namespace {

constexpr QRgb kHeadingFill = 0x2D6A4F;

// The text is read as UTF-8 because some headings hold a pound sign, which Latin-1 would turn into
// two characters.
XlsxCell heading(const char* text) { return {QString::fromUtf8(text), true, kHeadingFill}; }

QByteArray reorderPdf(const QDateTime& date, const QList<ReorderRow>& rows, const std::optional<Supplier>& supplier,
    const PdfTheme& theme)
{
    const QFont body = theme.font(PdfFace::regular, PdfTheme::kTextSize);
    PdfColumn header;
    header.text(QStringLiteral("Ravelin \u2014 Reorder List"), theme.font(PdfFace::bold, 18));
    header.space(4);
    if (supplier)
        header.text(QStringLiteral("Supplier: ") + supplier->name, body);
    // The day is taken in local time: a moment late in the evening in UTC can already belong to
    // the next day here.
    header.text(QStringLiteral("Date: ") + shortDate(date.toLocalTime().date()), body);
    bandRule(header, 16);

    PdfTable table;
    table.style = ruledTableStyle(theme, PdfTheme::kTextSize);
    table.style.padding = PdfInsets(5);
    // Headings and the cells of each row below are matched by position alone, so a column added
    // here needs its cell at the same place there.
    for (const char* heading : {"#", "Product", "SKU", "Current Stock", "Threshold", "Order Qty"})
        table.columns.append(PdfTableColumn::byContent(QString::fromUtf8(heading)));
    qint64 position = 0;
    for (const ReorderRow& row : rows) {
        // Counting up before use numbers the first row 1.
        table.rows.append({QString::number(++position), row.productName, row.sku, QString::number(row.currentStock),
            QString::number(row.minStock), QString::number(row.reorderQty)});
    }
    PdfColumn content;
    content.table(std::move(table));
    return flowingPdf(pageFormats::a4Portrait, std::move(header), std::move(content));
}

QByteArray stockCheckPdf(const QDateTime& date, const QList<StockCheckItem>& items, const QString& supplierName,
    const PdfTheme& theme)
{
    // The totals stand in the header, so they are counted in a pass of their own before the table
    // is made. Three items, one counted as expected, one counted differently and one not counted,
    // give "2/3 counted  |  1 discrepancy".
    qint64 counted = 0;
    qint64 discrepancies = 0;
    for (const StockCheckItem& item : items) {
        counted += item.counted ? 1 : 0;
        // An item without a count is no discrepancy, and the test for a count must come first
        // because the value is read right after it. A count of 0 is still a count.
        discrepancies += item.counted && *item.counted != item.expected ? 1 : 0;
    }
    const QFont small = theme.font(PdfFace::regular, 9);
    PdfColumn header;
    header.text(QStringLiteral("Stock Check \u2014 ") + supplierName, theme.font(PdfFace::bold, 14));
    header.space(4);
    // Each arg call fills the lowest marker left, so the calls must keep this order. Only exactly
    // 1 gives "discrepancy"; 0 gives "discrepancies".
    header.cells({PdfCell{QStringLiteral("%1/%2 counted  |  %3 discrepanc%4")
                                 .arg(counted)
                                 .arg(items.size())
                                 .arg(discrepancies)
                                 .arg(discrepancies == 1 ? QStringLiteral("y") : QStringLiteral("ies")),
                         small},
                     PdfCell{shortDate(date.toLocalTime().date()), small, Qt::black, 8}},
        0);
    bandRule(header, 16);

    PdfTable table;
    table.style = ruledTableStyle(theme);
    table.columns = {PdfTableColumn::fixed(QStringLiteral("#"), 24), PdfTableColumn::share(QStringLiteral("Product")),
        PdfTableColumn::fixed(QStringLiteral("SKU"), 64), PdfTableColumn::fixed(QStringLiteral("Expected"), 52),
        PdfTableColumn::fixed(QStringLiteral("Counted"), 52), PdfTableColumn::fixed(QStringLiteral("Diff"), 36)};
    const QString dash = QStringLiteral("\u2014");
    qint64 position = 0;
    for (const StockCheckItem& item : items) {
        // An item not counted shows a dash in both columns, so it can't be mistaken for a count of
        // 0. The difference is counted less expected: 10 found of 12 is minus 2.
        table.rows.append({QString::number(++position), item.title, item.sku, QString::number(item.expected),
            item.counted ? QString::number(*item.counted) : dash,
            item.counted ? signedWhole(*item.counted - item.expected) : dash});
    }
    PdfColumn content;
    content.table(std::move(table));
    return flowingPdf(pageFormats::a4Portrait, std::move(header), std::move(content));
}

// Amounts go through pence before they are worded, so unit prices, line totals and the order's
// total follow one rule.
QString orderPdfMoney(double pounds) { return money::total(pence::fromPounds(pounds)); }

QByteArray supplierOrderPdf(
    const SupplierOrder& order, const std::optional<Supplier>& supplier, const OrderSender& from, const PdfTheme& theme)
{
    const QFont small = theme.font(PdfFace::regular, 9);
    PdfColumn sender;
    if (!from.shopName.trimmed().isEmpty())
        sender.text(from.shopName.trimmed(), theme.font(PdfFace::bold, 11));
    // The split drops empty lines, and the trim below drops those holding only blanks and takes
    // off a stray carriage return.
    for (const QString& line : from.address.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            sender.text(line.trimmed(), small);
    }
    PdfColumn to;
    to.text(QStringLiteral("To: ") + (supplier ? supplier->name : order.supplierId), theme.font(PdfFace::regular, 10));
    // Supplier, contact and e-mail may each be missing, so they are tested from the outside in
    // before the address is read.
    if (supplier && supplier->ordersContact && supplier->ordersContact->email && !supplier->ordersContact->email->isEmpty())
        to.text(*supplier->ordersContact->email, small);
    if (supplier && supplier->moq)
        to.text(QStringLiteral("MoQ: %1 cases").arg(*supplier->moq), small);
    PdfColumn facts;
    facts.text(QStringLiteral("Date: ") + shortDate(order.sentAt.value_or(order.createdAt).date()), small, Qt::AlignRight);
    facts.text(QStringLiteral("Ref: ") + supplierOrderRef(order), small, Qt::AlignRight);
    facts.text(QStringLiteral("Status: ") + stored::enumName(order.status, kSupplierOrderStatusNames).toUpper(), small,
        Qt::AlignRight);
    PdfColumn header;
    header.text(QStringLiteral("Purchase Order"), theme.font(PdfFace::bold, 16));
    header.space(4);
    // These tests match the ones that filled the sender block: when both fields are blank it holds
    // no text, and neither it nor its gap is added.
    if (!from.shopName.trimmed().isEmpty() || !from.address.trimmed().isEmpty()) {
        header.beside({PdfBeside{std::move(sender)}});
        header.space(6);
    }
    header.beside({PdfBeside{std::move(to)}, PdfBeside{std::move(facts)}});
    header.rule();

    PdfTable table;
    table.style = PdfTableStyle{theme.font(PdfFace::bold, 9), small, PdfInsets(1, 3)};
    const auto left = [](PdfTableColumn column) { return column.aligned(Qt::AlignLeft, Qt::AlignLeft); };
    table.columns = {left(PdfTableColumn::fixed(QStringLiteral("Code"), 48)), left(PdfTableColumn::share(QStringLiteral("Product"))),
        left(PdfTableColumn::fixed(QStringLiteral("Pack"), 32)), left(PdfTableColumn::fixed(QStringLiteral("Qty"), 36)),
        left(PdfTableColumn::fixed(QStringLiteral("Unit Price"), 54)), left(PdfTableColumn::fixed(QStringLiteral("Total"), 54))};
    for (const SupplierOrderLine& line : order.lines) {
        // A pack of 1 is ordered by the bottle, so casesOrdered then counts bottles. With a pack
        // of 1, an order of 3 reads "singles", "3 btl" and a price "/btl"; with a pack of 6, an
        // order of 2 reads "×6", "2 cs" and a price "/cs".
        const bool singles = line.packSize == 1;
        table.rows.append({line.supplierCode.value_or(QString()), line.title(),
            singles ? QStringLiteral("singles") : QStringLiteral("×%1").arg(line.packSize),
            QString::number(line.casesOrdered) + (singles ? QStringLiteral(" btl") : QStringLiteral(" cs")),
            orderPdfMoney(line.unitPrice) + (singles ? QStringLiteral("/btl") : QStringLiteral("/cs")),
            orderPdfMoney(line.lineTotal())});
    }
    PdfColumn content;
    content.table(std::move(table));
    content.space(8);
    // The total is worked out from the order itself, not by adding the amounts as printed above.
    content.text(QStringLiteral("Total: ") + orderPdfMoney(order.totalCost()), theme.font(PdfFace::bold, 11), Qt::AlignRight);
    if (order.notes && !order.notes->isEmpty()) {
        content.space(12);
        content.text(QStringLiteral("Notes: ") + *order.notes, small);
    }
    return flowingPdf(pageFormats::a4Portrait, std::move(header), std::move(content));
}

} // namespace

// An id shorter than 8 characters is used whole.
QString supplierOrderRef(const SupplierOrder& order) { return order.id.left(8).toUpper(); }

// The arguments are taken by value because a coroutine can outlast the call that started it;
// references could point at objects already gone when it resumes.
QCoro::Task<QByteArray> buildSupplierOrderPdf(SupplierOrder order, std::optional<Supplier> supplier, OrderSender from)
{
    // The theme is fetched before the work moves to the pool, and the closure carries its own
    // copy.
    const PdfTheme theme = pdfTheme();
    // The closure owns everything it reads, so the layout shares nothing with the caller while it
    // runs. The parameters are moved from here and must not be used afterwards.
    auto build = [order = std::move(order), supplier = std::move(supplier), from = std::move(from), theme] {
        return supplierOrderPdf(order, supplier, from, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QByteArray buildReorderExcel(const QDateTime& date, const QList<ReorderRow>& rows, const std::optional<Supplier>& supplier)
{
    // The headings are the sheet's first row. Each row added below must give its eight cells in
    // the same order.
    XlsxSheet reorder{QStringLiteral("Reorder"),
        {{heading("#"), heading("Product"), heading("SKU"), heading("Current Stock"), heading("Min Stock"),
            heading("Reorder Qty"), heading("Unit Price (£)"), heading("Line Cost (£)")}}};
    double total = 0;
    qint64 position = 0;
    for (const ReorderRow& row : rows) {
        // Line costs and their sum are written as finished numbers, not formulas, so changing a
        // quantity in the spreadsheet leaves them as they are. For example 3 at 4.25 gives 12.75.
        const double lineCost = double(row.reorderQty) * row.unitPrice;
        total += lineCost;
        reorder.rows.append({XlsxCell::number(double(++position)), XlsxCell::text(row.productName),
            XlsxCell::text(row.sku), XlsxCell::number(double(row.currentStock)), XlsxCell::number(double(row.minStock)),
            XlsxCell::number(double(row.reorderQty)), XlsxCell::number(row.unitPrice), XlsxCell::number(lineCost)});
    }
    // Six empty cells put "Total" under the unit price and the sum under the line cost. Without
    // rows this line is still written, with a total of 0.
    reorder.rows.append({{}, {}, {}, {}, {}, {}, XlsxCell::text(QStringLiteral("Total")), XlsxCell::number(total, true)});
    const XlsxSheet info{QStringLiteral("Info"),
        {{XlsxCell::text(QStringLiteral("Supplier")),
             XlsxCell::text(supplier ? supplier->name : QStringLiteral("All Suppliers"))},
            {XlsxCell::text(QStringLiteral("Date")), XlsxCell::text(shortDate(date.toLocalTime().date()))}}};
    return xlsxBytes({reorder, info});
}

QList<ReorderRow> reorderRowsOf(const SupplierOrder& order)
{
    QList<ReorderRow> rows;
    for (const SupplierOrderLine& line : order.lines) {
        // The values follow the field order of ReorderRow. The two zeros stand for current and
        // minimum stock, which an order doesn't hold, and the spreadsheet shows them as 0, not as
        // empty cells.
        rows.append({line.title(), line.supplierCode.value_or(QString()), 0, 0, line.casesOrdered, line.unitPrice});
    }
    return rows;
}

QByteArray buildOrderExcel(const SupplierOrder& order, const std::optional<Supplier>& supplier)
{
    // Uses the creation time even for an order already sent, whereas the PDF prefers the time of
    // sending.
    return buildReorderExcel(order.createdAt, reorderRowsOf(order), supplier);
}

QCoro::Task<QByteArray> buildReorderPdf(QDateTime date, QList<ReorderRow> rows, std::optional<Supplier> supplier)
{
    // Fetched before the switch to the pool, as in buildSupplierOrderPdf.
    const PdfTheme theme = pdfTheme();
    auto build = [date = std::move(date), rows = std::move(rows), supplier = std::move(supplier), theme] {
        return reorderPdf(date, rows, supplier, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QCoro::Task<QByteArray> buildSupplierStockCheckPdf(QDateTime date, QList<StockCheckItem> items, QString supplierName)
{
    const PdfTheme theme = pdfTheme();
    // The list is moved, not copied, into the closure, which keeps it alive until the layout is
    // done.
    auto build = [date = std::move(date), items = std::move(items), supplierName = std::move(supplierName), theme] {
        return stockCheckPdf(date, items, supplierName, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QString reorderFileName(const std::optional<Supplier>& supplier, const QString& extension)
{
    // The extension must bring its own dot. Without a supplier and with ".xlsx", the name given to
    // safeFileName is "reorder_order.xlsx".
    return safeFileName(QStringLiteral("reorder_") + (supplier ? supplier->name : QStringLiteral("order")) + extension);
}

QString purchaseOrderAttachmentName(const QString& supplierName)
{
    // Compiled once and kept for later calls. "North & South Ltd." becomes "North_South_Ltd_", and
    // an accented letter is replaced too, so "Café" becomes "Caf_".
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = supplierName;
    // Only the supplier's part is rewritten, which keeps the dot of ".pdf".
    name.replace(others, QStringLiteral("_"));
    return safeFileName(QStringLiteral("purchase_order_") + name + QStringLiteral(".pdf"));
}

QString supplierOrderPdfName(const SupplierOrder& order, const std::optional<Supplier>& supplier)
{
    // The joining "_" is itself replaced by "_", so reference and name stay apart; blanks or signs
    // at the start of the name merge into that same "_". Dashes in a supplier id used as the name
    // become "_" as well.
    return purchaseOrderAttachmentName(supplierOrderRef(order) + u'_' + (supplier ? supplier->name : order.supplierId));
}

QString orderExcelFileName(const SupplierOrder& order)
{
    // The id keeps its case here, unlike in supplierOrderRef.
    return safeFileName(QStringLiteral("order_") + order.id.left(8) + QStringLiteral(".xlsx"));
}

QString stockCheckFileName(const QString& supplierName, const QDate& today)
{
    QString name = supplierName;
    // Each blank is replaced singly, so two in a row give two "_", where
    // purchaseOrderAttachmentName would give one.
    name.replace(u' ', u'_');
    return safeFileName(QStringLiteral("stock_check_") + name + u'_' + fileDay(today) + QStringLiteral(".pdf"));
}

} // namespace ravelin
