#pragma once

#include "design/status_tone.h"
#include "models/online_store/catalogue.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier_product.h"
#include "utils/purchasing/variant_stock.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The lines of a purchase order recorded by hand: made from catalogue rows or typed,
// with the stock each one's variant holds. Pure computation.
namespace ravelin {

// A line of the supplier's catalogue row: by the bottle at the bottle price (the case
// price over the pack when there is none) with a pack of 1; by the case at the case
// price, or the bottle price times the pack when the case price is not above 0, with the
// pack a case counts (6 when the row has none, as the Stock tab counts it, so a case of
// a pack-less row still receives bottles).
SupplierOrderLine catalogueOrderLine(const SupplierProduct& row, bool byBottle, int quantity);

// "case £54.00" when the case price is above 0, else "btl £9.00" when the bottle price
// is, else "unpriced".
QString catalogPriceLabel(const SupplierProduct& row);
// The picker's line under a row's name: the code and " · ", the price label, then
// " · 6/case" with a pack size and " · not linked" without a shop product.
QString cataloguePickerDetail(const SupplierProduct& row);
// The rows whose name or code holds the query (trimmed, any case), in order; every row
// for an empty query.
QList<SupplierProduct> catalogueRowsMatching(const QList<SupplierProduct>& rows, const QString& query);

// What the stock of a line's variant is, against its threshold: the product's min-stock
// setting, else the variant's first reorder rule, else the variant's default shop
// maximum. Both absent for a typed line and one whose variant the shop lacks.
struct LineStock {
    std::optional<qint64> stock;
    std::optional<qint64> threshold;

    bool operator==(const LineStock&) const = default;
};
LineStock lineStockFor(const QString& variantId, const VariantStockIndex& index, const QList<ReorderThreshold>& thresholds);

// "×3 @ £54.00", then " · " and the code when there is one, and " · off-catalogue" for a
// line naming no variant.
QString orderLineSummary(const SupplierOrderLine& line);
// The stock line: the status label alone without stock, else "Stock: " and the label,
// "  ·  Threshold: 10" with a threshold and "  (3 below)" when the stock is below it.
QString orderLineStockText(const LineStock& stock, const StockStatus& status);
// A line's value and the order's total in whole pence: each line rounded, the total the
// sum of the lines shown.
qint64 orderLinePence(const SupplierOrderLine& line);
qint64 orderTotalPence(const QList<SupplierOrderLine>& lines);

// A quantity typed: the trimmed text as a whole number; none when it is not one.
std::optional<int> typedQuantity(const QString& text);
// A price typed: the trimmed text as a decimal number, 0 when it is not one or is not
// finite.
double typedPrice(const QString& text);

} // namespace ravelin
