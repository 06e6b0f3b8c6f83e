#pragma once

#include <QString>

namespace ravelin {

// One product line of a reorder export: the quantity in cases (or bottles for a line
// ordered by the bottle) at a price in pounds per unit of that quantity. Stock figures
// the screen does not have are 0.
struct ReorderRow {
    QString productName;
    QString sku;
    qint64 currentStock = 0;
    qint64 minStock = 0;
    qint64 reorderQty = 0;
    double unitPrice = 0;

    bool operator==(const ReorderRow&) const = default;
};

} // namespace ravelin
