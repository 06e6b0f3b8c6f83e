#pragma once

#include "models/online_store/catalogue.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/alt_supplier_info.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One row of a supplier's Stock tab: a price-list row mapped to a shop variant, the
// variant's stock summed over every location and its minimum stock, the shop product
// and variant (none when the shop catalogue lacks it) and the other suppliers' offers
// for the variant, in catalogue order.
struct StockRow {
    SupplierProduct row;
    std::optional<qint64> stock;
    std::optional<qint64> minStock;
    ProductRecord product;
    const ProductVariant* variant = nullptr; // one of product's variants
    QList<AltSupplierInfo> offers;

    const QString& variantId() const { return *row.shopifyVariantId; }
};

// The Stock tab's rows and how the supplier is ordered.
struct StockTabRows {
    QList<StockRow> rows;
    bool orderByBottle = false;
};

// The supplier's rows that are mapped to a shop variant, by the supplier's product name
// in code-unit order. The minimum stock is the product's min-stock setting, else the
// variant's reorder rule, else the variant's default maximum when the shop catalogue
// holds it. A supplier missing from the list is ordered by the case; an offer of a
// supplier missing from the list goes under its id. Stock, products and offers are
// each looked up once for the supplier's variants, not searched per row.
StockTabRows stockTabRows(const QString& supplierId, const QList<SupplierProduct>& activeRows, const Catalogue& shop,
    const QList<ReorderThreshold>& thresholds, const QList<Supplier>& suppliers);

// The pack size a case line holds and its suggestion counts in: the row's, or 6 when
// it has none or one below 1 (a case of no bottles would receive nothing).
int casePackSize(const SupplierProduct& row);
// The quantity to order: the shortfall below the minimum stock (both 0 when unknown)
// in bottles or in cases, at least 1.
qint64 suggestedQty(const StockRow& row, bool byBottle);
// The cart line the row's cart button adds: the suggested quantity at the bottle price
// (pack size 1) or at the case price.
SupplierOrderLine cartLineFor(const StockRow& row, bool byBottle);
// The cheapest other supplier's offer below the row's own price per bottle.
std::optional<AltSupplierInfo> cheaperAlt(const StockRow& row);
// "Added — but <name> is cheaper at £18.50/btl."
QString cheaperAltMessage(const AltSupplierInfo& offer);

// The product's title, else the supplier's name for it.
QString stockRowTitle(const StockRow& row);
// The code, "£54.00/cs6" (the pack size only with one), "£9.00/btl" and "RRP £12.00",
// those present, joined by "  ·  ".
QString stockRowDetail(const SupplierProduct& row);

// The stock line of a row: its label and colour ("No stock data" grey, "Out of stock"
// red, else the stock, orange below the minimum, else green), the minimum stock, and how
// far the stock lies below it when it is known and below (the minimum then shows in
// orange).
struct StockLine {
    QString text; // "Stock: 4", or the label alone when nothing is in stock
    QColor colour;
    std::optional<qint64> threshold;
    std::optional<qint64> below;

    bool operator==(const StockLine&) const = default;
};
StockLine stockLineOf(const StockRow& row);

} // namespace ravelin
