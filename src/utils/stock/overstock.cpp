#include "utils/stock/overstock.h"

#include "utils/online_store/max_stock_defaults.h"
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

ResolvedCost resolveCost(const ProductVariant& variant, const RestockOffers& offers)
{
    if (variant.unitCost && *variant.unitCost > 0)
        return {variant.unitCost, true};
    // The cheapest offer's price per bottle: the lowest of them, so no offer is copied.
    const auto found = offers.constFind(variant.id);
    if (found == offers.constEnd() || found->isEmpty())
        return {};
    double lowest = found->front().bottleCost;
    for (const SupplierOffer& offer : *found)
        lowest = std::min(lowest, offer.bottleCost);
    return lowest > 0 ? ResolvedCost{lowest, false} : ResolvedCost{};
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

qint64 overstockTarget(const ShopifyProduct& product, const ProductVariant& variant, int month)
{
    const qint64 target = effectiveMaxStock(product, variant, month);
    return product.minStock && target < *product.minStock ? *product.minStock : target;
}

QList<OverstockItem> buildOverstockItems(const ReportCatalogue& catalogue, const SoldUnits& sold,
    const CostResolution& costOf, int windowDays, int month)
{
    QList<OverstockItem> items;
    items.reserve(qsizetype(catalogue.stock.size()));
    for (qsizetype p = 0; p < catalogue.products.size(); ++p) {
        const ProductRecord& product = catalogue.products.at(p);
        const qsizetype first = catalogue.firstVariant[size_t(p)];
        for (int v = 0; v < product->variants.size(); ++v) {
            const size_t at = size_t(first + v);
            OverstockItem item;
            item.stock = catalogue.stock[at];
            if (item.stock < 1)
                continue;
            const ProductVariant& variant = product->variants.at(v);
            item.product = product;
            item.variantIndex = v;
            item.unitsSold = sold.value(variant.id, 0);
            item.windowDays = windowDays;
            item.target = overstockTarget(*product, variant, month);
            // The band needs neither the price nor the cost, and a healthy line is dropped.
            if (item.band() == OverstockBand::healthy)
                continue;
            item.price = catalogue.price[at].value_or(0);
            const ResolvedCost cost = costOf(*product, variant);
            item.unitCost = cost.unitCost;
            item.costRecorded = cost.recorded;
            item.titleRank = catalogue.productTitleRank[size_t(p)];
            items.append(std::move(item));
        }
    }
    return sortOverstockItems(std::move(items), OverstockSort::worstFirst);
}

QList<OverstockItem> sortOverstockItems(QList<OverstockItem> items, OverstockSort sort)
{
    // Each line's figures are worked out once, not at every comparison, and the keys are
    // sorted where they lie, each with its line's index; titles by their places in the
    // catalogue. An absent cash or cover is held as −∞, below every value: neither is
    // ever NaN or −∞ itself (a cost counts only above 0, a cover only over sales above 0),
    // so highest first puts the absent last and the keys order strictly.
    struct Keys {
        double cash;
        double cover;
        qint64 above;
        int band;
        int title;
        int line;
    };
    constexpr double kAbsent = -std::numeric_limits<double>::infinity();
    std::vector<Keys> keys;
    keys.reserve(size_t(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const OverstockItem& item = items.at(i);
        keys.push_back({item.cashTiedUp().value_or(kAbsent), item.monthsOfCover().value_or(kAbsent),
            item.unitsAboveTarget(), int(item.band()), item.titleRank, i});
    }
    const auto asc = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
    const auto desc = [](auto a, auto b) { return a > b ? -1 : (a < b ? 1 : 0); };
    const auto compare = [&asc, &desc, sort](const Keys& a, const Keys& b) {
        switch (sort) {
        case OverstockSort::worstFirst: {
            if (a.band != b.band)
                return a.band < b.band ? -1 : 1;
            if (const int c = desc(a.cash, b.cash))
                return c;
            if (const int c = desc(a.cover, b.cover))
                return c;
            return asc(a.title, b.title);
        }
        case OverstockSort::cashTiedUp:
            return desc(a.cash, b.cash);
        case OverstockSort::unitsAboveTarget:
            return desc(a.above, b.above);
        case OverstockSort::nameAsc:
            break;
        }
        return asc(a.title, b.title);
    };
    // Ties keep the lines' order, so the order is the stable one.
    std::sort(keys.begin(), keys.end(), [&compare](const Keys& a, const Keys& b) {
        const int c = compare(a, b);
        return c != 0 ? c < 0 : a.line < b.line;
    });
    QList<OverstockItem> sorted;
    sorted.reserve(items.size());
    for (const Keys& key : keys)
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
