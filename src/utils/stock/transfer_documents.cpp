#include "utils/stock/transfer_documents.h"

#include "utils/export_service/document_formats.h"

namespace ravelin {

namespace {

QString stamped(const char* prefix, const QDateTime& time, const QString& extension)
{
    return QString::fromLatin1(prefix) + fileStamp(time.toLocalTime()) + extension;
}

} // namespace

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
