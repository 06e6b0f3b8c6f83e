#include "utils/stock/transfer_documents.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"

namespace ravelin {

namespace {

QString stamped(const char* prefix, const QDateTime& time, const QString& extension)
{
    return QString::fromLatin1(prefix) + fileStamp(time.toLocalTime()) + extension;
}

QString labelOf(const TransferItem& item) { return itemLabel(item.product.title, item.variant.title); }

PdfColumn transferHeader(const QString& title, const QString& route, const QDateTime& date, const PdfTheme& theme)
{
    const QFont small = theme.font(PdfFace::regular, 9);
    PdfColumn header;
    header.text(title, theme.font(PdfFace::bold, 13));
    header.space(4);
    header.cells({PdfCell{route, small}, PdfCell{shortDate(date.toLocalTime().date()), small, Qt::black, 8}}, 0);
    bandRule(header, 16);
    return header;
}

QByteArray pickingListPdf(const QDateTime& date, const ShopifyLocation& from, const QList<TransferItem>& items,
    const ShopifyLocation& to, const PdfTheme& theme)
{
    PdfTable table;
    table.style = ruledTableStyle(theme);
    table.columns = {PdfTableColumn::fixed(QStringLiteral("#"), 30), PdfTableColumn::share(QStringLiteral("Product")),
        PdfTableColumn::fixed(QStringLiteral("Storage"), 40), PdfTableColumn::fixed(QStringLiteral("Shop"), 36),
        PdfTableColumn::fixed(QStringLiteral("Qty"), 30), PdfTableColumn::fixed(QStringLiteral("Picked"), 44)};
    qint64 position = 0;
    for (const TransferItem& item : items) {
        table.rows.append({QString::number(++position), labelOf(item), QString::number(item.fromStock),
            QString::number(item.toStock), QString::number(item.effectiveQty()), QString()});
    }
    PdfColumn body;
    body.table(std::move(table));
    body.space(16);
    body.text(QStringLiteral("Total items: ") + QString::number(items.size()), theme.font(PdfFace::bold, 9));
    return flowingPdf(pageFormats::a4Portrait, transferHeader(QStringLiteral("Ravelin \u2014 Picking List"),
                    QStringLiteral("From: ") + from.name + QStringLiteral("  >>  To: ") + to.name, date, theme),
        std::move(body));
}

QByteArray transferReportPdf(const QDateTime& date, const QString& fromName, const QList<TransferItem>& items,
    const QString& toName, const PdfTheme& theme)
{
    QList<const TransferItem*> moved;
    QList<const TransferItem*> corrected;
    QList<const TransferItem*> skipped;
    for (const TransferItem& item : items) {
        (item.effectiveQty() > 0 ? moved : skipped).append(&item);
        if (item.foundStock != item.fromStock)
            corrected.append(&item);
    }
    const QFont heading = theme.font(PdfFace::bold, 10);
    PdfColumn body;
    if (!moved.isEmpty()) {
        PdfTable table;
        table.style = ruledTableStyle(theme);
        table.columns = {PdfTableColumn::fixed(QStringLiteral("#"), 22), PdfTableColumn::share(QStringLiteral("Product")),
            PdfTableColumn::fixed(QStringLiteral("Storage"), 40), PdfTableColumn::fixed(QStringLiteral("Shop"), 36),
            PdfTableColumn::fixed(QStringLiteral("Qty"), 30)};
        qint64 position = 0;
        for (const TransferItem* item : moved) {
            table.rows.append({QString::number(++position), labelOf(*item), QString::number(item->foundStock),
                QString::number(item->toStock), QString::number(item->effectiveQty())});
        }
        body.text(QStringLiteral("Transferred (%1)").arg(moved.size()), heading);
        body.space(4);
        body.table(std::move(table));
        body.space(12);
    }
    if (!corrected.isEmpty()) {
        PdfTable table;
        table.style = ruledTableStyle(theme);
        table.columns = {PdfTableColumn::share(QStringLiteral("Product")), PdfTableColumn::fixed(QStringLiteral("System"), 36),
            PdfTableColumn::fixed(QStringLiteral("Found"), 36), PdfTableColumn::fixed(QStringLiteral("Delta"), 36)};
        for (const TransferItem* item : corrected) {
            table.rows.append({labelOf(*item), QString::number(item->fromStock), QString::number(item->foundStock),
                signedWhole(item->foundStock - item->fromStock)});
        }
        body.text(QStringLiteral("Stock Corrections at %1 (%2)").arg(fromName).arg(corrected.size()), heading);
        body.space(4);
        body.table(std::move(table));
        body.space(12);
    }
    if (!skipped.isEmpty()) {
        PdfTable table;
        table.style = ruledTableStyle(theme);
        table.columns = {PdfTableColumn::share(QStringLiteral("Product")),
            PdfTableColumn::fixed(QStringLiteral("System Stock"), 50)};
        for (const TransferItem* item : skipped)
            table.rows.append({labelOf(*item), QString::number(item->fromStock)});
        body.text(QStringLiteral("Skipped \u2014 None Found (%1)").arg(skipped.size()), heading);
        body.space(4);
        body.table(std::move(table));
    }
    return flowingPdf(pageFormats::a4Portrait, transferHeader(QStringLiteral("Ravelin \u2014 Transfer Report"),
                    fromName + QStringLiteral("  \u2192  ") + toName, date, theme),
        std::move(body));
}

} // namespace

QCoro::Task<QByteArray> buildPickingListPdf(QDateTime date, ShopifyLocation from, QList<TransferItem> items,
    ShopifyLocation to)
{
    const PdfTheme theme = pdfTheme();
    auto build = [date = std::move(date), from = std::move(from), items = std::move(items), to = std::move(to), theme] {
        return pickingListPdf(date, from, items, to, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QCoro::Task<QByteArray> buildTransferReportPdf(QDateTime date, QString fromName, QList<TransferItem> items,
    QString toName)
{
    const PdfTheme theme = pdfTheme();
    auto build = [date = std::move(date), fromName = std::move(fromName), items = std::move(items),
                     toName = std::move(toName), theme] { return transferReportPdf(date, fromName, items, toName, theme); };
    co_return co_await platform::runInBackground(std::move(build));
}

QList<CsvRow> buildPickingListCsv(const QDateTime& date, const ShopifyLocation& from, const QList<TransferItem>& items,
    const ShopifyLocation& to)
{
    QList<CsvRow> rows{{QStringLiteral("Ravelin \u2014 Picking List")},
        {"From", CsvCell::outside(from.name), "To", CsvCell::outside(to.name), "Date", shortDate(date.toLocalTime().date())},
        {},
        {"#", "Product", "Variant", "Storage Stock", "Shop Stock", "Qty to Transfer"}};
    qint64 position = 0;
    for (const TransferItem& item : items) {
        const QString variant = item.variant.title == ProductVariant::kDefaultTitle ? QString() : item.variant.title;
        rows.append({++position, CsvCell::outside(item.product.title), CsvCell::outside(variant), item.fromStock,
            item.toStock, item.effectiveQty()});
    }
    return rows;
}

QString pickingListFileName(const QDateTime& pickedAt, const QString& extension)
{
    return stamped("picking_list_", pickedAt, extension);
}

QString restockListFileName(const QDateTime& now, const QString& extension)
{
    return stamped("restock_list_", now, extension);
}

QString transferReportFileName(const QDateTime& pickedAt) { return stamped("transfer_report_", pickedAt, QStringLiteral(".pdf")); }

} // namespace ravelin
