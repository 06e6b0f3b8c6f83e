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

// Nearly every session's sums fit in 64 bits, where they are quicker: they are made so,
// each step checked, and made again in 128 bits only when a step overflows.
struct Narrow {
    using Type = qint64;
    bool overflowed = false;
    qint64 times(qint64 a, qint64 b)
    {
        qint64 out;
        overflowed |= __builtin_mul_overflow(a, b, &out);
        return out;
    }
    void add(qint64& to, qint64 value) { overflowed |= __builtin_add_overflow(to, value, &to); }
};

struct Wide {
    using Type = Sum;
    static constexpr bool overflowed = false;
    static Sum times(Sum a, Sum b) { return a * b; }
    static void add(Sum& to, Sum value) { to += value; }
};

template <typename T>
struct Totals {
    qint64 inventoried = 0;
    qint64 updated = 0;
    T actualQty = 0, shopifyQty = 0, committedQty = 0;
    T actualRetail = 0, shopifyRetail = 0, committedRetail = 0;
    T actualCost = 0, shopifyCost = 0;
    bool anyCost = false;
};

// The totals of the items; false when a step overflowed.
template <typename Arithmetic>
bool summed(const StockTakeItems& items, Totals<typename Arithmetic::Type>& t)
{
    using T = typename Arithmetic::Type;
    Arithmetic a;
    for (const StockTakeItemRecord& record : items.records()) {
        const StockTakeItem& item = *record;
        if (item.correctionApplied)
            ++t.updated;
        if (item.status == StockTakeItemStatus::pending)
            continue;
        ++t.inventoried;
        const T counted = quantity(item.countedQty.value_or(0));
        const T expected = quantity(item.expectedQty);
        const T committed = T(quantity(item.onHandQty)) - expected;
        a.add(t.actualQty, counted);
        a.add(t.shopifyQty, expected);
        a.add(t.committedQty, committed);
        const T price = unitsOf(item.retailPrice.value_or(0));
        a.add(t.actualRetail, a.times(counted, price));
        a.add(t.shopifyRetail, a.times(expected, price));
        a.add(t.committedRetail, a.times(committed, price));
        if (item.unitCost) {
            t.anyCost = true;
            const T cost = unitsOf(*item.unitCost);
            a.add(t.actualCost, a.times(counted, cost));
            a.add(t.shopifyCost, a.times(expected, cost));
        }
    }
    return !a.overflowed;
}

} // namespace

std::optional<StockTakeSummary> computeStockTakeSummary(const StockTakeItems& items)
{
    Totals<Sum> t;
    if (Totals<qint64> narrow; summed<Narrow>(items, narrow)) {
        t = {narrow.inventoried, narrow.updated, narrow.actualQty, narrow.shopifyQty, narrow.committedQty,
            narrow.actualRetail, narrow.shopifyRetail, narrow.committedRetail, narrow.actualCost, narrow.shopifyCost,
            narrow.anyCost};
    } else {
        summed<Wide>(items, t);
    }
    const auto& [inventoried, updated, actualQty, shopifyQty, committedQty, actualRetail, shopifyRetail,
        committedRetail, actualCost, shopifyCost, anyCost] = t;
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
