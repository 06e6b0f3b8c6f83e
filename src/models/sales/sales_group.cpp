/*
 * Names the sales dimensions, places moments in time buckets, and derives ratios and lookups from
 * a report's finished rows. Ratios are worked out on each call and guard against a zero divisor.
 */
#include "models/sales/sales_group.h"

#include <algorithm>
#include <array>

namespace ravelin {

namespace {

// These tables are indexed by position in SalesDimension: a value inserted there needs an entry at
// the same place in all three, or the later names shift.
constexpr std::array<const char*, 6> kNames = {"product", "salesperson", "stream", "category", "vendor", "time"};
constexpr std::array<const char*, 6> kLabels = {"Product", "Salesperson", "Channel", "Category", "Vendor", "Period"};
constexpr std::array<const char*, 6> kChips = {"Product", "Salesperson", "Channel", "Category", "Vendor", "Over time"};

} // namespace

QString salesDimensionName(SalesDimension dimension)
{
    return QString::fromLatin1(kNames[static_cast<size_t>(dimension)]);
}

QString salesDimensionLabel(SalesDimension dimension)
{
    return QString::fromLatin1(kLabels[static_cast<size_t>(dimension)]);
}

QString salesDimensionChipLabel(SalesDimension dimension)
{
    return QString::fromLatin1(kChips[static_cast<size_t>(dimension)]);
}

QDate bucketStart(SalesGrouping grouping, const QDateTime& moment)
{
    // Converting first matters near midnight: 23:30 UTC on 30 June is already 1 July in British
    // Summer Time, so it falls in July's bucket.
    const QDate day = moment.toLocalTime().date();
    switch (grouping) {
    case SalesGrouping::day:
        return day;
    case SalesGrouping::week:
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a
        // Sunday 6.
        return day.addDays(1 - day.dayOfWeek());
    case SalesGrouping::month:
        return QDate(day.year(), day.month(), 1);
    }
    return day;
}

double SalesGroup::grossMarginPct() const
{
    return revenueExVatPence > 0 ? double(grossProfitPence()) / double(revenueExVatPence) : 0;
}

double SalesGroup::averageOrderValue() const
{
    return orders > 0 ? revenue() / double(orders) : 0;
}

bool SalesReport::hasUnattributed() const
{
    return std::any_of(bySalesperson.cbegin(), bySalesperson.cend(),
        [](const SalesGroup& group) { return group.key == kUnattributed; });
}

// The reference points into this report, which must outlive its use.
const QList<SalesGroup>& SalesReport::breakdown(SalesDimension dimension) const
{
    switch (dimension) {
    case SalesDimension::product:
        return byProduct;
    case SalesDimension::salesperson:
        return bySalesperson;
    case SalesDimension::stream:
        return byStream;
    case SalesDimension::category:
        return byCategory;
    case SalesDimension::vendor:
        return byVendor;
    case SalesDimension::time:
        break;
    }
    return byBucket;
}

} // namespace ravelin
