#include "utils/stock/overstock.h"

#include "utils/pence.h"
#include "utils/prefetch.h"
#include "utils/pricing/pricing_rules.h"
#include "utils/radix_order.h"
#include "utils/stock/report_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ravelin {

namespace {

constexpr qint64 kMostAboveTarget = 999999;
constexpr double kDaysPerMonth = 30;

// A line's key for the sort, with its index; titles by their places in the catalogue.
// An absent cash or cover counts as below every value, so that highest first puts it
// last; neither is ever NaN (a cost counts only above 0, a cover only over sales above 0).
RadixKey overstockKeyOf(const OverstockItem& item, OverstockSort sort, int line)
{
    const auto highestFirst = [](const std::optional<double>& value) {
        return radixHighestFirst(value ? radixWordOf(*value) : 0);
    };
    const quint64 title = radixWordOf(qint64(item.titleRank));
    RadixKey key;
    key.index = quint32(line);
    switch (sort) {
    case OverstockSort::worstFirst:
        key.group = quint32(item.band());
        key.words = {highestFirst(item.cashTiedUp()), highestFirst(item.monthsOfCover()), title};
        break;
    case OverstockSort::cashTiedUp:
        key.words[0] = highestFirst(item.cashTiedUp());
        break;
    case OverstockSort::unitsAboveTarget:
        key.words[0] = radixHighestFirst(radixWordOf(item.unitsAboveTarget()));
        break;
    case OverstockSort::nameAsc:
        key.words[0] = title;
        break;
    }
    return key;
}

} // namespace

QString overstockBandLabel(OverstockBand band)
{
    switch (band) {
    case OverstockBand::dead:
        return QStringLiteral("Dead");
    case OverstockBand::veryslow:
        return QStringLiteral("Very slow");
    case OverstockBand::slow:
        return QStringLiteral("Slow");
    case OverstockBand::aboveTarget:
        return QStringLiteral("Above target");
    case OverstockBand::healthy:
        break;
    }
    return QStringLiteral("Healthy");
}

QString overstockSortLabel(OverstockSort sort)
{
    switch (sort) {
    case OverstockSort::worstFirst:
        return QStringLiteral("Worst first");
    case OverstockSort::cashTiedUp:
        return QStringLiteral("Most cash tied up");
    case OverstockSort::unitsAboveTarget:
        return QStringLiteral("Most above target");
    case OverstockSort::nameAsc:
        break;
    }
    return QStringLiteral("Name A–Z");
}

ResolvedCost resolveCost(const std::optional<double>& recordedCost, const std::optional<double>& lowestOffer)
{
    if (recordedCost && *recordedCost > 0)
        return {recordedCost, true};
    return {lowestOffer, false};
}

QString OverstockItem::displayTitle() const
{
    return stockVariantTitle(*product, variant());
}

std::optional<double> OverstockItem::monthsOfCover() const
{
    if (unitsSold <= 0 || windowDays <= 0)
        return std::nullopt;
    const double monthly = double(unitsSold) * kDaysPerMonth / windowDays;
    if (!(monthly > 0))
        return std::nullopt;
    return double(stock) / monthly;
}

OverstockBand OverstockItem::band() const
{
    if (stock <= 0)
        return OverstockBand::healthy;
    if (unitsSold < 1)
        return OverstockBand::dead;
    const std::optional<double> cover = monthsOfCover();
    if (!cover)
        return OverstockBand::dead;
    if (*cover > 12)
        return OverstockBand::veryslow;
    if (*cover >= 6)
        return OverstockBand::slow;
    if (stock > target)
        return OverstockBand::aboveTarget;
    return OverstockBand::healthy;
}

qint64 OverstockItem::unitsAboveTarget() const
{
    return std::clamp<qint64>(stock - target, 0, kMostAboveTarget);
}

std::optional<double> OverstockItem::cashTiedUp() const
{
    if (!unitCost)
        return std::nullopt;
    return *unitCost * double(stock);
}

std::optional<double> OverstockItem::excessCashTiedUp() const
{
    if (!unitCost)
        return std::nullopt;
    return *unitCost * double(unitsAboveTarget());
}

std::optional<double> OverstockItem::currentMarginFraction() const
{
    if (!unitCost)
        return std::nullopt;
    return pricing::grossMarginFraction(price, *unitCost);
}

QList<OverstockItem> buildOverstockItems(const ReportCatalogue& catalogue, const VariantSales& sold,
    const VariantOffers& offers, int windowDays, int month)
{
    const std::vector<qint64>& targets = month == 11 || month == 12 ? catalogue.christmasTarget : catalogue.target;
    // The lines kept, in catalogue order, each with its key; then moved into their sorted
    // places.
    std::vector<OverstockItem> lines;
    std::vector<RadixKey> keys;
    lines.reserve(catalogue.stock.size());
    keys.reserve(catalogue.stock.size());
    for (qsizetype p = 0; p < catalogue.products.size(); ++p) {
        if (p + kPrefetchFar < catalogue.products.size())
            prefetchUseCount(catalogue.products.at(p + kPrefetchFar));
        const size_t first = size_t(catalogue.firstVariant[size_t(p)]);
        const size_t end = size_t(catalogue.firstVariant[size_t(p) + 1]);
        for (size_t at = first; at < end; ++at) {
            if (catalogue.stock[at] < 1)
                continue;
            OverstockItem item;
            item.stock = catalogue.stock[at];
            item.unitsSold = sold[at].value_or(0);
            item.windowDays = windowDays;
            item.target = targets[at];
            // The band needs neither the price nor the cost, and a healthy line is dropped.
            if (item.band() == OverstockBand::healthy)
                continue;
            item.product = catalogue.products.at(p);
            item.variantIndex = int(at - first);
            item.price = catalogue.price[at].value_or(0);
            const ResolvedCost cost = resolveCost(catalogue.unitCost[at], offers[at].lowestCost);
            item.unitCost = cost.unitCost;
            item.costRecorded = cost.recorded;
            item.titleRank = catalogue.productTitleRank[size_t(p)];
            keys.push_back(overstockKeyOf(item, OverstockSort::worstFirst, int(lines.size())));
            lines.push_back(std::move(item));
        }
    }
    radixOrder(keys);
    QList<OverstockItem> items;
    items.reserve(qsizetype(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i + size_t(kPrefetchFar) < keys.size())
            prefetch(&lines[keys[i + size_t(kPrefetchFar)].index]);
        items.append(std::move(lines[keys[i].index]));
    }
    return items;
}

QList<OverstockItem> sortOverstockItems(QList<OverstockItem> items, OverstockSort sort)
{
    std::vector<RadixKey> keys;
    keys.reserve(size_t(items.size()));
    for (int i = 0; i < items.size(); ++i)
        keys.push_back(overstockKeyOf(items.at(i), sort, i));
    radixOrder(keys);
    QList<OverstockItem> sorted;
    sorted.reserve(items.size());
    for (const RadixKey& key : keys)
        sorted.append(std::move(items[qsizetype(key.index)]));
    return sorted;
}

CashTiedUp totalCashTiedUp(const QList<OverstockItem>& items)
{
    CashTiedUp total;
    for (const OverstockItem& item : items) {
        if (const std::optional<double> cash = item.cashTiedUp())
            total.pence = pence::add(total.pence, pence::fromPounds(*cash));
        else
            ++total.unpriced;
    }
    return total;
}

qint64 totalExcessCashTiedUp(const QList<OverstockItem>& items)
{
    qint64 total = 0;
    for (const OverstockItem& item : items) {
        if (const std::optional<double> excess = item.excessCashTiedUp())
            total = pence::add(total, pence::fromPounds(*excess));
    }
    return total;
}

} // namespace ravelin
