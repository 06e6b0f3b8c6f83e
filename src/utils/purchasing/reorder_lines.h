#pragma once

#include "models/online_store/catalogue.h"
#include "models/purchasing/reorder_row.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/alt_supplier_info.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// Quantities set by hand on the reorder screen, by line key: the variant id in the
// all-suppliers view, the catalogue row id in one supplier's view.
using ReorderQuantities = QHash<QString, qint64>;

// One variant below its minimum in the all-suppliers view.
struct ReorderGroupItem {
    // The variant's reorder rule, or one made for it (never stored) from the product.
    ReorderThreshold threshold;
    ProductRecord product;
    const ProductVariant* variant = nullptr; // one of product's variants
    qint64 stock = 0; // over every location
    std::optional<SupplierProduct> row; // the catalogue row mapped to the variant
    qint64 suggestedQty = 0; // cases
    int packSize = 1;
};

// The variants below their minimum that one supplier is to restock.
struct ReorderGroup {
    QString supplierId;
    QString supplierName; // the supplier's name, or its id when it is not listed
    QList<ReorderGroupItem> items;
};

// The all-suppliers view: every shop variant whose stock is below its minimum (its rule's
// threshold, else the product's min-stock setting) and that has a supplier (its rule's,
// else its mapped row's), grouped by supplier and the groups by name in code-unit order.
// A variant suggests the larger of its rule's reorder quantity (1 without a rule) and its
// shortfall in whole cases, without an upper limit.
QList<ReorderGroup> reorderGroups(const QList<SupplierProduct>& activeRows, const Catalogue& shop,
    const QList<Supplier>& suppliers, const QList<ReorderThreshold>& thresholds);

// A mapped row in one supplier's view.
struct ReorderLine {
    SupplierProduct row;
    ProductRecord product;
    const ProductVariant* variant = nullptr; // one of product's variants
    qint64 stock = 0; // over every location
    std::optional<qint64> minStock; // the rule's threshold, else min-stock, else the shop maximum
    int packSize = 1;
    qint64 suggestedQty = 0;
    QList<AltSupplierInfo> offers; // other suppliers' stocked rows of the variant

    bool belowMinimum() const { return minStock && stock < *minStock; }
};

// One supplier's view: the supplier's catalogue rows mapped to a shop variant (below
// their minimum first unless alphabetical, then by the supplier's name for the product
// in code-unit order) and the others ("Other Products", by name).
struct SupplierReorderLines {
    std::optional<Supplier> supplier;
    bool orderByBottle = false;
    QList<ReorderLine> mapped;
    QList<SupplierProduct> unmapped;
};

// A line suggests its shortfall below the minimum in bottles (at most 9999) or in whole
// cases (1 to 99), and nothing where another supplier offers the variant for less per
// bottle. A row mapped to a variant the shop catalogue lacks is among the others.
SupplierReorderLines supplierReorderLines(const QString& supplierId, const QList<SupplierProduct>& activeRows,
    const Catalogue& shop, const QList<Supplier>& suppliers, const QList<ReorderThreshold>& thresholds,
    bool alphabetical);

// The pack size a case counts: the row's, or 6 when it has none or one below 1 (as the
// Stock tab counts it), so every way to an order receives the same bottles.
int reorderPackSize(const SupplierProduct& row);

// What a line costs per unit of its quantity: a bottle when ordering by the bottle, else
// a case.
double reorderUnitPrice(const SupplierProduct& row, bool byBottle);

// A line's quantity: the one set by hand, else the suggestion (0 for the others).
qint64 quantityOf(const ReorderGroupItem& item, const ReorderQuantities& set);
qint64 quantityOf(const ReorderLine& line, const ReorderQuantities& set);
qint64 quantityOf(const SupplierProduct& other, const ReorderQuantities& set);

// Whole pence of every line with a quantity, each line's value rounded.
qint64 reorderTotalPence(const SupplierReorderLines& lines, const ReorderQuantities& set);
bool hasAnyQty(const SupplierReorderLines& lines, const ReorderQuantities& set);

enum class ReorderViewFilter { all, orderedOnly, unorderedOnly, cheapestHere, cheaperElsewhere };
bool matchesSearch(const QString& text, const QString& search);
bool passesFilter(const ReorderLine& line, qint64 quantity, ReorderViewFilter filter);
bool passesFilter(qint64 quantity, ReorderViewFilter filter); // an unmapped line
// Whether some other supplier offers the variant for less per bottle (in whole pence).
bool cheaperElsewhere(const ReorderLine& line);

// The draft order's lines: those with a quantity of 1 or more, the mapped first.
QList<SupplierOrderLine> groupOrderLines(const ReorderGroup& group, const ReorderQuantities& set);
QList<SupplierOrderLine> supplierOrderLines(const SupplierReorderLines& lines, const ReorderQuantities& set);
// The export rows: every line with a quantity above 0, the mapped first.
QList<ReorderRow> reorderExportRows(const SupplierReorderLines& lines, const ReorderQuantities& set);

// How a mapped line's stock stands against a minimum shown on its card.
enum class MinStockTone { red, orange, grey, green };
MinStockTone minStockTone(qint64 stock, qint64 minimum);
// The minimum a card starts from: the line's, else the variant's default shop maximum.
qint64 cardMinStock(const ReorderLine& line);

// Texts of the reorder lines.
QString casePriceText(double casePrice, std::optional<qint64> packSize); // "£54.00/cs6", "£12.00"
// The case price, the bottle price, the RRP and (withCode) the code, those present,
// joined by "  ·  ".
QString reorderPriceLine(const SupplierProduct& row, bool withCode);
// "Out of stock" or "Stock: 4", "Min: 6" and the code, joined by "  ·  ".
QString groupItemStatusLine(const ReorderGroupItem& item);

// The e-mail of an order to a supplier.
std::optional<QString> supplierOrderAddress(const Supplier& supplier);
QString supplierOrderEmailSubject(const QString& shopName);
QString supplierOrderEmailBody(const QString& shopName, const QList<ReorderRow>& rows);
// The rows' count, total quantity and total rounded to whole pounds, then a short digest
// of every row's code (else name), quantity and price, so another order of the same
// figures gets its own e-mail while the same order keeps its one.
QString reorderEmailReference(const QList<ReorderRow>& rows);
QString reorderEmailId(const QList<ReorderRow>& rows, const QDate& day, const QString& supplierId);

} // namespace ravelin
