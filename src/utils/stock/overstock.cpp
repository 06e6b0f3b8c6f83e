#include "utils/stock/overstock.h"

#include "utils/pence.h"
#include "utils/pricing/pricing_rules.h"
#include "utils/stock/report_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ravelin {

namespace {

constexpr qint64 kMostAboveTarget = 999999;
constexpr double kDaysPerMonth = 30;

// A line's sort keys, worked out once rather than at every comparison, with the line's
// index; titles by their places in the catalogue. An absent cash or cover is held as −∞,
// below every value: neither is ever NaN or −∞ itself (a cost counts only above 0, a
// cover only over sales above 0), so highest first puts the absent last and the keys
// order strictly.
struct OverstockKeys {
    double cash;
    double cover;
    qint64 above;
    int band;
    int title;
    int line;
};

OverstockKeys overstockKeysOf(const OverstockItem& item, int line)
{
    constexpr double kAbsent = -std::numeric_limits<double>::infinity();
    return {item.cashTiedUp().value_or(kAbsent), item.monthsOfCover().value_or(kAbsent), item.unitsAboveTarget(),
        int(item.band()), item.titleRank, line};
}

template <typename T>
int overstockAsc(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

template <OverstockSort sort>
int overstockCompare(const OverstockKeys& a, const OverstockKeys& b)
{
    if constexpr (sort == OverstockSort::worstFirst) {
        if (a.band != b.band)
            return a.band < b.band ? -1 : 1;
        if (const int c = overstockAsc(b.cash, a.cash))
            return c;
        if (const int c = overstockAsc(b.cover, a.cover))
            return c;
        return overstockAsc(a.title, b.title);
    } else if constexpr (sort == OverstockSort::cashTiedUp) {
        return overstockAsc(b.cash, a.cash);
    } else if constexpr (sort == OverstockSort::unitsAboveTarget) {
        return overstockAsc(b.above, a.above);
    } else {
        return overstockAsc(a.title, b.title);
    }
}

// Sorts the keys where they lie; ties keep the lines' order, so the order is the stable
// one.
template <OverstockSort sort>
void sortOverstockKeysBy(std::vector<OverstockKeys>& keys)
{
    std::sort(keys.begin(), keys.end(), [](const OverstockKeys& a, const OverstockKeys& b) {
        const int c = overstockCompare<sort>(a, b);
        return c != 0 ? c < 0 : a.line < b.line;
    });
}

void sortOverstockKeys(std::vector<OverstockKeys>& keys, OverstockSort sort)
{
    switch (sort) {
    case OverstockSort::worstFirst:
        return sortOverstockKeysBy<OverstockSort::worstFirst>(keys);
    case OverstockSort::cashTiedUp:
        return sortOverstockKeysBy<OverstockSort::cashTiedUp>(keys);
    case OverstockSort::unitsAboveTarget:
        return sortOverstockKeysBy<OverstockSort::unitsAboveTarget>(keys);
    case OverstockSort::nameAsc:
        break;
    }
    sortOverstockKeysBy<OverstockSort::nameAsc>(keys);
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
    // A line's figures from its place, its product left out until it is kept.
    const auto lineAt = [&](size_t at) {
        OverstockItem item;
        item.stock = catalogue.stock[at];
        item.unitsSold = sold[at].value_or(0);
        item.windowDays = windowDays;
        item.target = targets[at];
        return item;
    };
    // The lines kept, each as its keys and its place, sorted before any line is made; then
    // each is made once, into its place, in catalogue order, so that the products' records
    // are read in the order they lie.
    std::vector<size_t> places;
    std::vector<OverstockKeys> keys;
    for (qsizetype p = 0; p < catalogue.products.size(); ++p) {
        const size_t end = size_t(catalogue.firstVariant[size_t(p) + 1]);
        for (size_t at = size_t(catalogue.firstVariant[size_t(p)]); at < end; ++at) {
            if (catalogue.stock[at] < 1)
                continue;
            OverstockItem item = lineAt(at);
            // The band needs neither the price nor the cost, and a healthy line is dropped.
            if (item.band() == OverstockBand::healthy)
                continue;
            item.unitCost = resolveCost(catalogue.unitCost[at], offers[at].lowestCost).unitCost;
            item.titleRank = catalogue.productTitleRank[size_t(p)];
            keys.push_back(overstockKeysOf(item, int(places.size())));
            places.push_back(at);
        }
    }
    sortOverstockKeys(keys, OverstockSort::worstFirst);
    std::vector<int> placeOf(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        placeOf[size_t(keys[i].line)] = int(i);
    QList<OverstockItem> items(qsizetype(keys.size()));
    OverstockItem* const into = items.data();
    size_t line = 0;
    for (qsizetype p = 0; p < catalogue.products.size() && line < places.size(); ++p) {
        const size_t first = size_t(catalogue.firstVariant[size_t(p)]);
        const size_t end = size_t(catalogue.firstVariant[size_t(p) + 1]);
        for (; line < places.size() && places[line] < end; ++line) {
            const size_t at = places[line];
            OverstockItem& item = into[placeOf[line]];
            item = lineAt(at);
            item.product = catalogue.products.at(p);
            item.variantIndex = int(at - first);
            item.price = catalogue.price[at].value_or(0);
            const ResolvedCost cost = resolveCost(catalogue.unitCost[at], offers[at].lowestCost);
            item.unitCost = cost.unitCost;
            item.costRecorded = cost.recorded;
            item.titleRank = catalogue.productTitleRank[size_t(p)];
        }
    }
    return items;
}

QList<OverstockItem> sortOverstockItems(QList<OverstockItem> items, OverstockSort sort)
{
    std::vector<OverstockKeys> keys;
    keys.reserve(size_t(items.size()));
    for (int i = 0; i < items.size(); ++i)
        keys.push_back(overstockKeysOf(items.at(i), i));
    sortOverstockKeys(keys, sort);
    QList<OverstockItem> sorted;
    sorted.reserve(items.size());
    for (const OverstockKeys& key : keys)
        sorted.append(std::move(items[key.line]));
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
