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
qint64 quantity(qint64 value) { return std::clamp<qint64>(value, -pence::kMost, pence::kMost); }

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

// The sums of the figures; an item without a unit cost adds a cost of 0.
template <typename T>
struct Sums {
    T actualQty = 0, shopifyQty = 0, committedQty = 0;
    T actualRetail = 0, shopifyRetail = 0, committedRetail = 0;
    T actualCost = 0, shopifyCost = 0;

    void add(qint64 counted, qint64 expected, qint64 committed, qint64 price, qint64 cost)
    {
        actualQty += counted;
        shopifyQty += expected;
        committedQty += committed;
        actualRetail += T(counted) * price;
        shopifyRetail += T(expected) * price;
        committedRetail += T(committed) * price;
        actualCost += T(counted) * cost;
        shopifyCost += T(expected) * cost;
    }

    template <typename U>
    void add(const Sums<U>& other)
    {
        actualQty += other.actualQty;
        shopifyQty += other.shopifyQty;
        committedQty += other.committedQty;
        actualRetail += other.actualRetail;
        shopifyRetail += other.shopifyRetail;
        committedRetail += other.committedRetail;
        actualCost += other.actualCost;
        shopifyCost += other.shopifyCost;
    }
};

// Nearly every item's figures are small: quantities below 2^24 and prices and costs
// below 2^30 units (about £107,000), so that each product is below 2^55 and a run of
// kRun of them sums below 2^63. Such items are summed in 64 bits, the run folded into
// the wide sums at its end; any other item goes to the wide sums at once.
constexpr qint64 kSmallQuantity = qint64(1) << 24;
constexpr qint64 kSmallUnits = qint64(1) << 30;
constexpr int kRun = 256;

bool within(qint64 value, qint64 bound) { return quint64(value) + quint64(bound) < 2 * quint64(bound); }

} // namespace

std::optional<StockTakeSummary> computeStockTakeSummary(const StockTakeItems& items)
{
    if (items.countedCount() == 0)
        return std::nullopt;
    Sums<Sum> wide;
    Sums<qint64> run;
    int inRun = 0;
    bool anyCost = false;
    for (const StockTakeItemRecord& record : items.records()) {
        const StockTakeItem& item = *record;
        if (item.status == StockTakeItemStatus::pending)
            continue;
        const qint64 counted = item.countedQty.value_or(0);
        const qint64 price = unitsOf(item.retailPrice.value_or(0));
        const qint64 cost = item.unitCost ? unitsOf(*item.unitCost) : 0;
        anyCost |= item.unitCost.has_value();
        if (within(counted, kSmallQuantity) & within(item.expectedQty, kSmallQuantity)
            & within(item.onHandQty, kSmallQuantity) & within(price, kSmallUnits) & within(cost, kSmallUnits)) {
            run.add(counted, item.expectedQty, item.onHandQty - item.expectedQty, price, cost);
            if (++inRun == kRun) {
                wide.add(run);
                run = {};
                inRun = 0;
            }
        } else {
            const qint64 expected = quantity(item.expectedQty);
            wide.add(quantity(counted), expected, quantity(item.onHandQty) - expected, price, cost);
        }
    }
    wide.add(run);
    const auto& [actualQty, shopifyQty, committedQty, actualRetail, shopifyRetail, committedRetail, actualCost,
        shopifyCost] = wide;
    StockTakeSummary summary;
    summary.variantsInventoried = items.countedCount();
    summary.variantsUpdated = items.appliedCount();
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
