#include "utils/purchasing/new_order_lines.h"

#include "utils/money_text.h"
#include "utils/online_store/max_stock_defaults.h"
#include "utils/pence.h"
#include "utils/purchasing/stock_tab_rows.h"

#include <cmath>

namespace ravelin {

namespace {

const QString kOrderLineDot = QStringLiteral(" · ");

QString orderLinePounds(double value) { return money::pounds(pence::fromPounds(value)); }

} // namespace

SupplierOrderLine catalogueOrderLine(const SupplierProduct& row, bool byBottle, int quantity)
{
    SupplierOrderLine line;
    line.supplierProductId = row.id;
    line.shopifyVariantId = row.shopifyVariantId.value_or(QString());
    line.productName = row.supplierName;
    line.supplierCode = row.supplierCode;
    line.casesOrdered = quantity;
    if (byBottle) {
        line.unitPrice = row.bottleCost();
        line.packSize = 1;
    } else {
        const int pack = casePackSize(row);
        line.unitPrice = row.price > 0 ? row.price : row.bottleCost() * pack;
        line.packSize = pack;
    }
    return line;
}

QString catalogPriceLabel(const SupplierProduct& row)
{
    if (row.price > 0)
        return QStringLiteral("case ") + orderLinePounds(row.price);
    if (row.bottlePrice && *row.bottlePrice > 0)
        return QStringLiteral("btl ") + orderLinePounds(*row.bottlePrice);
    return QStringLiteral("unpriced");
}

QString cataloguePickerDetail(const SupplierProduct& row)
{
    QString text;
    if (row.supplierCode && !row.supplierCode->isEmpty())
        text = *row.supplierCode + kOrderLineDot;
    text += catalogPriceLabel(row);
    if (row.packSize)
        text += kOrderLineDot + QString::number(*row.packSize) + QStringLiteral("/case");
    if (!row.shopifyProductId)
        text += QStringLiteral(" · not linked");
    return text;
}

QList<SupplierProduct> catalogueRowsMatching(const QList<SupplierProduct>& rows, const QString& query)
{
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return rows;
    QList<SupplierProduct> found;
    for (const SupplierProduct& row : rows) {
        if (row.supplierName.toLower().contains(wanted) || (row.supplierCode && row.supplierCode->toLower().contains(wanted)))
            found.append(row);
    }
    return found;
}

LineStock lineStockFor(const QString& variantId, const VariantStockIndex& index, const QList<ReorderThreshold>& thresholds)
{
    if (variantId.isEmpty())
        return {};
    const auto found = index.constFind(variantId);
    if (found == index.cend())
        return {};
    LineStock out;
    out.stock = found->stock;
    if (found->product->minStock) {
        out.threshold = found->product->minStock;
        return out;
    }
    for (const ReorderThreshold& rule : thresholds) {
        if (rule.variantId == variantId) {
            out.threshold = rule.threshold;
            return out;
        }
    }
    out.threshold = defaultMaxStock(*found->product, *found->variant);
    return out;
}

QString orderLineSummary(const SupplierOrderLine& line)
{
    QString text = QStringLiteral("×") + QString::number(line.casesOrdered) + QStringLiteral(" @ ")
        + orderLinePounds(line.unitPrice);
    if (line.supplierCode && !line.supplierCode->isEmpty())
        text += kOrderLineDot + *line.supplierCode;
    if (line.isOffCatalogue())
        text += QStringLiteral(" · off-catalogue");
    return text;
}

QString orderLineStockText(const LineStock& stock, const StockStatus& status)
{
    if (!stock.stock)
        return status.label;
    QString text = QStringLiteral("Stock: ") + status.label;
    if (stock.threshold)
        text += QStringLiteral("  ·  Threshold: ") + QString::number(*stock.threshold);
    if (stock.threshold && *stock.stock < *stock.threshold)
        text += QStringLiteral("  (") + QString::number(*stock.threshold - *stock.stock) + QStringLiteral(" below)");
    return text;
}

qint64 orderLinePence(const SupplierOrderLine& line) { return pence::fromPounds(line.lineTotal()); }

qint64 orderTotalPence(const QList<SupplierOrderLine>& lines)
{
    qint64 total = 0;
    for (const SupplierOrderLine& line : lines)
        total += orderLinePence(line);
    return total;
}

std::optional<int> typedQuantity(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

double typedPrice(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

} // namespace ravelin
