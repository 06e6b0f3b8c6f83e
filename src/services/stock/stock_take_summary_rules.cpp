#include "services/stock/stock_take_summary_rules.h"

#include "platform/whole_number.h"
#include "utils/pence.h"

#include <cmath>

namespace ravelin {

namespace {

// Money is summed in ten-thousandths of a pound: the store's prices and costs have at
// most four decimals, so each term is exact.
constexpr qint64 kUnitsPerPound = 10'000;
constexpr qint64 kUnitsPerPenny = kUnitsPerPound / 100;

// Sums saturate (at 2^53 units, some £900,000 million) instead of overflowing.
using Sum = qint64;

Sum plus(Sum a, Sum b) { return pence::add(a, b); }
Sum times(Sum a, Sum b) { return pence::times(a, b); }

qint64 unitsOf(double pounds)
{
    return platform::clampedWhole<qint64>(std::round(pounds * double(kUnitsPerPound)), -pence::kMost, pence::kMost, 0);
}

// Pounds of whole pence: the sum rounded once, half away from zero.
double poundsOf(Sum units)
{
    const Sum magnitude = units < 0 ? -units : units;
    const Sum wholePence = (magnitude + kUnitsPerPenny / 2) / kUnitsPerPenny;
    const double whole = double(wholePence) / 100.0;
    return units < 0 ? -whole : whole;
}

} // namespace

std::optional<StockTakeSummary> computeStockTakeSummary(const StockTakeItems& items)
{
    qint64 inventoried = 0;
    qint64 updated = 0;
    Sum actualQty = 0, shopifyQty = 0, committedQty = 0;
    Sum actualRetail = 0, shopifyRetail = 0, committedRetail = 0;
    Sum actualCost = 0, shopifyCost = 0;
    bool anyCost = false;
    for (const StockTakeItemRecord& record : items.records()) {
        const StockTakeItem& item = *record;
        if (item.correctionApplied)
            ++updated;
        if (item.status == StockTakeItemStatus::pending)
            continue;
        ++inventoried;
        const Sum counted = item.countedQty.value_or(0);
        const Sum expected = item.expectedQty;
        const Sum committed = plus(item.onHandQty, -expected);
        actualQty = plus(actualQty, counted);
        shopifyQty = plus(shopifyQty, expected);
        committedQty = plus(committedQty, committed);
        const Sum price = unitsOf(item.retailPrice.value_or(0));
        actualRetail = plus(actualRetail, times(counted, price));
        shopifyRetail = plus(shopifyRetail, times(expected, price));
        committedRetail = plus(committedRetail, times(committed, price));
        if (item.unitCost) {
            anyCost = true;
            const Sum cost = unitsOf(*item.unitCost);
            actualCost = plus(actualCost, times(counted, cost));
            shopifyCost = plus(shopifyCost, times(expected, cost));
        }
    }
    if (inventoried == 0)
        return std::nullopt;
    StockTakeSummary summary;
    summary.variantsInventoried = inventoried;
    summary.variantsUpdated = updated;
    summary.actualQty = actualQty;
    summary.shopifyQty = shopifyQty;
    summary.committedQty = committedQty;
    summary.differenceQty = plus(actualQty, -plus(shopifyQty, committedQty));
    summary.actualRetail = poundsOf(actualRetail);
    summary.shopifyRetail = poundsOf(shopifyRetail);
    summary.committedRetail = poundsOf(committedRetail);
    summary.differenceRetail = poundsOf(plus(actualRetail, -plus(shopifyRetail, committedRetail)));
    if (anyCost) {
        summary.actualCost = poundsOf(actualCost);
        summary.shopifyCost = poundsOf(shopifyCost);
        summary.differenceCost = poundsOf(plus(actualCost, -shopifyCost));
    }
    return summary;
}

} // namespace ravelin
