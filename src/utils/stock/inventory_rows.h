#pragma once

#include "utils/stock/inventory_analytics.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace ravelin {

// How the inventory analytics list is ordered.
enum class InventorySort { value, velocity, stock, name };

// The products of the analytics with their lowered title and vendor, so that a search
// typed on is one scan of them; each order is worked out the first time it is asked for.
class InventoryRowIndex {
public:
    InventoryRowIndex() = default;
    explicit InventoryRowIndex(QList<ProductAnalytics> products);

    const QList<ProductAnalytics>& products() const { return products_; }
    // The indexes of the products that pass the search, in the order: an empty search
    // passes every product; otherwise the lowered title or vendor contains the lowered
    // search text.
    QList<int> rows(InventorySort sort, const QString& search) const;

private:
    const QList<int>& order(InventorySort sort) const;

    QList<ProductAnalytics> products_;
    // Product after product, in the analytics' order: the lowered title, a line break,
    // the lowered vendor, a line break; `textStarts_` holds where each begins, and the
    // end. A search is one pass over it rather than two per product.
    QString text_;
    std::vector<qsizetype> textStarts_;
    mutable std::array<std::optional<QList<int>>, 4> orders_;
};

// The line under a row's title: "12 units  ·  £1,234 retail  ·  £800 (est.) cost", the
// "(est.)" only when this product has no recorded cost while another has.
QString inventoryRowFigures(const ProductAnalytics& product, bool anyCost);

QString velocityBadgeText(VelocityCategory velocity);

// Weeks of stock at the monthly rate of the units sold over 90 days; 0 without sales.
double weeksOfStock(qint64 units, qint64 unitsSold);
// "52+ weeks" from 52 weeks, else the weeks with one decimal and " weeks".
QString weeksOfStockText(double weeks);
// Red under 4 weeks, orange under 8, green from 8.
QColor weeksOfStockColour(double weeks);
// How full the bar is: 12 weeks or more fill it.
double weeksOfStockFill(double weeks);
// "No sales", else the monthly rate with one decimal and "/mo".
QString monthlyRateText(qint64 unitsSold);

} // namespace ravelin
