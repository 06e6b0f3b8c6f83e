#pragma once

#include "models/online_store/catalogue.h"
#include "models/purchasing/stock_check_item.h"
#include "models/suppliers/supplier_product.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The counting sheet of a supplier's products: one row per shop variant its catalogue
// is mapped to, with the stock the online store holds, and what a typed count makes of
// it. Pure computation.
namespace ravelin {

struct StockCheckRow {
    // The variant id; a row mapped to a product without a variant goes under its own
    // catalogue row's id, so it is counted alone.
    QString key;
    QString title;
    QString sku;
    qint64 expected = 0;

    bool operator==(const StockCheckRow&) const = default;
};

// The supplier's active rows mapped to a shop product, by the supplier's name for them
// in code-unit order, one row per variant: at the first of its rows, with the product's
// title (and " — " and the variant's title unless "Default Title") and the variant's SKU,
// else the rows' codes joined; the stock summed over every location. A variant the shop
// catalogue lacks is listed under the catalogue's name and codes with 0 expected.
QList<StockCheckRow> stockCheckRows(const QString& supplierId, const QList<SupplierProduct>& activeRows, const Catalogue& shop);

// A typed count: the trimmed text as a whole number of 0 or more; none otherwise.
std::optional<qint64> stockCount(const QString& text);
// "+0", "+2", "-5".
QString stockDiffText(qint64 difference);
// Green for none, red for a deficit, blue for a surplus.
QColor stockDiffColour(qint64 difference);
// "3 / 10 counted".
QString stockCountedText(qint64 counted, qint64 rows);
// "1 discrepancy", "2 discrepancies".
QString discrepanciesText(qint64 count);

// Every row as an item of the stock-check document, counted (by key) or not, in order.
QList<StockCheckItem> stockCheckItems(const QList<StockCheckRow>& rows, const QHash<QString, qint64>& counts);

} // namespace ravelin
