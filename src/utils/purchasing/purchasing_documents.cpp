#include "utils/purchasing/purchasing_documents.h"

#include "utils/export_service/document_formats.h"
#include "utils/export_service/safe_file_name.h"
#include "utils/export_service/xlsx_workbook.h"

#include <QRegularExpression>

namespace ravelin {

namespace {

constexpr QRgb kHeadingFill = 0x2D6A4F;

XlsxCell heading(const char* text) { return {QString::fromUtf8(text), true, kHeadingFill}; }

} // namespace

QByteArray buildReorderExcel(const QDateTime& date, const QList<ReorderRow>& rows, const std::optional<Supplier>& supplier)
{
    XlsxSheet reorder{QStringLiteral("Reorder"),
        {{heading("#"), heading("Product"), heading("SKU"), heading("Current Stock"), heading("Min Stock"),
            heading("Reorder Qty"), heading("Unit Price (£)"), heading("Line Cost (£)")}}};
    double total = 0;
    qint64 position = 0;
    for (const ReorderRow& row : rows) {
        const double lineCost = double(row.reorderQty) * row.unitPrice;
        total += lineCost;
        reorder.rows.append({XlsxCell::number(double(++position)), XlsxCell::text(row.productName),
            XlsxCell::text(row.sku), XlsxCell::number(double(row.currentStock)), XlsxCell::number(double(row.minStock)),
            XlsxCell::number(double(row.reorderQty)), XlsxCell::number(row.unitPrice), XlsxCell::number(lineCost)});
    }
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
        QString name = line.productName;
        if (line.variantTitle)
            name += QStringLiteral(" \u2014 ") + *line.variantTitle;
        rows.append({name, line.supplierCode.value_or(QString()), 0, 0, line.casesOrdered, line.unitPrice});
    }
    return rows;
}

QByteArray buildOrderExcel(const SupplierOrder& order, const std::optional<Supplier>& supplier)
{
    return buildReorderExcel(order.createdAt, reorderRowsOf(order), supplier);
}

QString reorderFileName(const std::optional<Supplier>& supplier, const QString& extension)
{
    return safeFileName(QStringLiteral("reorder_") + (supplier ? supplier->name : QStringLiteral("order")) + extension);
}

QString purchaseOrderAttachmentName(const QString& supplierName)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = supplierName;
    name.replace(others, QStringLiteral("_"));
    return safeFileName(QStringLiteral("purchase_order_") + name + QStringLiteral(".pdf"));
}

QString orderExcelFileName(const SupplierOrder& order)
{
    return safeFileName(QStringLiteral("order_") + order.id.left(8) + QStringLiteral(".xlsx"));
}

QString stockCheckFileName(const QString& supplierName, const QDate& today)
{
    QString name = supplierName;
    name.replace(u' ', u'_');
    return safeFileName(QStringLiteral("stock_check_") + name + u'_' + fileDay(today) + QStringLiteral(".pdf"));
}

} // namespace ravelin
