#include "services/stock/stock_take_summary_rules.h"

#include "utils/pence.h"

#include <algorithm>


namespace ravelin {

namespace {

// Money is summed in ten-thousandths of a pound: the store's prices and costs have at
// most four decimals, so each term is exact.
constexpr qint64 kUnitsPerPound = 10'000;
constexpr qint64 kUnitsPerPenny = kUnitsPerPound / 100;

// Quantities and units are held to 2^53 in size, so a product is below 2^106 and a
// million of them sum below 2^127: the sums cannot overflow. Each figure is held to
// 2^53 again at the end.
using Sum = __int128;

qint64 held(Sum value) { return qint64(std::clamp<Sum>(value, -pence::kMost, pence::kMost)); }
Sum quantity(qint64 value) { return std::clamp<qint64>(value, -pence::kMost, pence::kMost); }

// Rounded half away from zero, held to the sums' range (NaN gives 0). Written out
// rather than through std::round, which is a library call: this runs for every item.
qint64 unitsOf(double pounds)
{
    const double scaled = pounds * double(kUnitsPerPound);
    if (!(scaled > -double(pence::kMost) && scaled < double(pence::kMost)))
        return scaled > 0 ? pence::kMost : scaled < 0 ? -pence::kMost : 0;
    return qint64(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

// Pounds of whole pence: the sum rounded once, half away from zero.
double poundsOf(Sum units)
{
    const Sum magnitude = units < 0 ? -units : units;
    const qint64 wholePence = held((magnitude + kUnitsPerPenny / 2) / kUnitsPerPenny);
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
        const Sum counted = quantity(item.countedQty.value_or(0));
        const Sum expected = quantity(item.expectedQty);
        const Sum committed = quantity(item.onHandQty) - expected;
        actualQty += counted;
        shopifyQty += expected;
        committedQty += committed;
        const Sum price = unitsOf(item.retailPrice.value_or(0));
        actualRetail += counted * price;
        shopifyRetail += expected * price;
        committedRetail += committed * price;
        if (item.unitCost) {
            anyCost = true;
            const Sum cost = unitsOf(*item.unitCost);
            actualCost += counted * cost;
            shopifyCost += expected * cost;
        }
    }
    if (inventoried == 0)
        return std::nullopt;
    StockTakeSummary summary;
    summary.variantsInventoried = inventoried;
    summary.variantsUpdated = updated;
    summary.actualQty = held(actualQty);
    summary.shopifyQty = held(shopifyQty);
    summary.committedQty = held(committedQty);
    summary.differenceQty = held(actualQty - shopifyQty - committedQty);
    summary.actualRetail = poundsOf(actualRetail);
    summary.shopifyRetail = poundsOf(shopifyRetail);
    summary.committedRetail = poundsOf(committedRetail);
    summary.differenceRetail = poundsOf(actualRetail - shopifyRetail - committedRetail);
    if (anyCost) {
        summary.actualCost = poundsOf(actualCost);
        summary.shopifyCost = poundsOf(shopifyCost);
        summary.differenceCost = poundsOf(actualCost - shopifyCost);
    }
    return summary;
}

} // namespace ravelin
