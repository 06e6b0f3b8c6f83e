/*
 * Keeps the analytics' products in one fixed list and answers each sort and search with positions
 * in it. The constructor lays the lowered titles and vendors end to end in one text; `rows` then
 * takes the sorted positions from `order`, which sorts once per sort and holds the result, and
 * drops those whose text lacks the search. The held orders stay right because the product list is
 * set at construction and not changed here. The free functions word a product's figures and turn
 * units sold into weeks, colours and bar fill.
 */
#include "utils/stock/inventory_rows.h"

#include "utils/money_text.h"
#include "utils/text_find.h"

#include <algorithm>
#include <numeric>

namespace ravelin {

namespace {

constexpr double kWeeksPerMonth = 4.33;
constexpr double kVelocityMonths = 3;

bool inventoryRowBefore(InventorySort sort, const ProductAnalytics& x, const ProductAnalytics& y)
{
    switch (sort) {
    case InventorySort::value:
        return x.retailPence > y.retailPence;
    case InventorySort::velocity:
        return x.unitsSold > y.unitsSold;
    case InventorySort::stock:
        return x.units > y.units;
    case InventorySort::name:
        return x.title() < y.title();
    }
    return false;
}

} // namespace

InventoryRowIndex::InventoryRowIndex(QList<ProductAnalytics> products) : products_(std::move(products))
{
    // One entry more than there are products: product i's text runs from entry i to entry i + 1,
    // so the last one needs the end as well.
    textStarts_.reserve(size_t(products_.size()) + 1);
    for (const ProductAnalytics& product : products_) {
        textStarts_.push_back(text_.size());
        const std::optional<QString> vendor = product.vendor();
        // The line breaks stop a search without one from matching across a title and its vendor,
        // or across two products. A missing vendor still gets its line break.
        text_ += product.title().toLower() + u'\n' + (vendor ? vendor->toLower() : QString()) + u'\n';
    }
    textStarts_.push_back(text_.size());
}

const QList<int>& InventoryRowIndex::order(InventorySort sort) const
{
    // The enum value is the slot, so a fifth sort needs a longer `orders_` array.
    std::optional<QList<int>>& held = orders_[size_t(sort)];
    if (!held) {
        QList<int> indexes(products_.size());
        std::iota(indexes.begin(), indexes.end(), 0);
        // Stable, so products with equal figures keep the order of the analytics.
        std::stable_sort(indexes.begin(), indexes.end(),
            [&](int x, int y) { return inventoryRowBefore(sort, products_[x], products_[y]); });
        held = std::move(indexes);
    }
    return *held;
}

QList<int> InventoryRowIndex::rows(InventorySort sort, const QString& search) const
{
    const QList<int>& ordered = order(sort);
    if (search.isEmpty())
        return ordered;
    const QString needle = search.toLower();
    // Flags by product position: the text is scanned in list order, while the loop below reads the
    // flags in sorted order.
    std::vector<char> holds(size_t(products_.size()), 0);
    markRowsHolding(text_, textStarts_, needle, holds);
    QList<int> passing;
    for (const int index : ordered) {
        if (holds[size_t(index)])
            passing.append(index);
    }
    return passing;
}

QString inventoryRowFigures(const ProductAnalytics& product, bool anyCost)
{
    const QString separator = QStringLiteral("  \u00b7  ");
    return QString::number(product.units) + QStringLiteral(" units") + separator + money::wholeTotal(product.retailPence)
        + QStringLiteral(" retail") + separator + money::wholeTotal(product.costPence)
        + (anyCost && !product.hasCost ? QStringLiteral(" (est.)") : QString()) + QStringLiteral(" cost");
}

QString velocityBadgeText(VelocityCategory velocity)
{
    switch (velocity) {
    case VelocityCategory::fast:
        return QStringLiteral("Fast");
    case VelocityCategory::normal:
        return QStringLiteral("Normal");
    case VelocityCategory::slow:
        return QStringLiteral("Slow");
    case VelocityCategory::dead:
        break;
    }
    return QStringLiteral("Dead Stock");
}

double weeksOfStock(qint64 units, qint64 unitsSold)
{
    const double monthly = double(unitsSold) / kVelocityMonths;
    // Catches no sales and also a negative count, as when returns exceed sales, before the
    // division.
    if (!(monthly > 0))
        return 0;
    // With 30 units and 45 sold, the month's rate is 15, so this gives 30 / (15 / 4.33) = 8.66
    // weeks.
    return double(units) / (monthly / kWeeksPerMonth);
}

QString weeksOfStockText(double weeks)
{
    if (weeks >= 52)
        return QStringLiteral("52+ weeks");
    return QString::number(weeks, 'f', 1) + QStringLiteral(" weeks");
}

QColor weeksOfStockColour(double weeks)
{
    if (weeks < 4)
        return QColor(0xC6, 0x28, 0x28);
    if (weeks < 8)
        return QColor(0xEF, 0x6C, 0x00);
    return QColor(0x2E, 0x7D, 0x32);
}

// 6 weeks fills half the bar; negative stock gives negative weeks, which the clamp turns into an
// empty bar.
double weeksOfStockFill(double weeks) { return std::clamp(weeks / 12, 0.0, 1.0); }

QString monthlyRateText(qint64 unitsSold)
{
    if (unitsSold == 0)
        return QStringLiteral("No sales");
    return QString::number(double(unitsSold) / kVelocityMonths, 'f', 1) + QStringLiteral("/mo");
}

} // namespace ravelin
