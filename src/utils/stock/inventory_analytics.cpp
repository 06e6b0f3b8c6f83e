#include "utils/stock/inventory_analytics.h"

#include "models/bar_identity.h"
#include "models/online_store/shopify_order.h"
#include "utils/cost_estimate.h"
#include "utils/pence.h"
#include "utils/prefetch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace ravelin {

namespace {

constexpr double kTierAShare = 0.70;
constexpr double kTierBShare = 0.90;

// A variant's price in pence: the store's plain "12.34" form read in place (a catalogue
// holds tens of thousands), any other text as penceOf reads it.
qint64 variantPricePence(const QString& price)
{
    const qsizetype size = price.size();
    qint64 whole = 0;
    qsizetype at = 0;
    for (; at < size && at < 12 && price[at].isDigit() && price[at].unicode() < 128; ++at)
        whole = whole * 10 + (price[at].unicode() - u'0');
    if (at == 0 || at == 12)
        return penceOf(price);
    if (at == size)
        return whole * 100;
    if (price[at] != u'.' || size - at > 3 || size - at < 2)
        return penceOf(price);
    qint64 fraction = 0;
    for (qsizetype d = at + 1; d < size; ++d) {
        if (!price[d].isDigit() || price[d].unicode() >= 128)
            return penceOf(price);
        fraction = fraction * 10 + (price[d].unicode() - u'0');
    }
    return whole * 100 + (size - at == 2 ? fraction * 10 : fraction);
}

// Starts loading what the walk reads of the products ahead of it: a product's variant
// list, then its variants, then their levels and prices, each a few steps before the
// walk needs them. A catalogue's products, variants, levels and price texts lie apart
// in memory, and unaided the walk waits on each in turn.
void prefetchAhead(const Catalogue& products, qsizetype at)
{
    const qsizetype size = products.size();
    if (at + 2 * kPrefetchFar < size)
        prefetch(&products[at + 2 * kPrefetchFar]->variants);
    if (at + kPrefetchFar < size) {
        for (const ProductVariant& variant : products[at + kPrefetchFar]->variants) {
            prefetch(&variant.price);
            prefetch(&variant.inventoryLevels);
        }
    }
    if (at + kPrefetchNear < size) {
        for (const ProductVariant& variant : products[at + kPrefetchNear]->variants) {
            prefetch(variant.price.constData());
            prefetch(variant.inventoryLevels.constData());
        }
    }
}

AbcTierSummary abcTier(qint64 count, qint64 valuePence, qint64 totalPence, qsizetype products)
{
    return {count, valuePence, double(valuePence) / double(totalPence), double(count) / double(products)};
}

} // namespace

qint64 InventoryAnalyticsState::totalUnits() const
{
    qint64 sum = 0;
    for (const ProductAnalytics& p : products)
        sum += p.units;
    return sum;
}

qint64 InventoryAnalyticsState::totalRetailPence() const
{
    qint64 sum = 0;
    for (const ProductAnalytics& p : products)
        sum = pence::add(sum, p.retailPence);
    return sum;
}

qint64 InventoryAnalyticsState::totalCostPence() const
{
    qint64 sum = 0;
    for (const ProductAnalytics& p : products)
        sum = pence::add(sum, p.costPence);
    return sum;
}

bool InventoryAnalyticsState::hasCostData() const
{
    return std::any_of(products.begin(), products.end(), [](const ProductAnalytics& p) { return p.hasCost; });
}

AbcSummary InventoryAnalyticsState::abcSummary() const { return abcSummaryOf(products, totalRetailPence()); }

VelocityCategory velocityOf(qint64 unitsSold)
{
    if (unitsSold >= 6)
        return VelocityCategory::fast;
    if (unitsSold >= 3)
        return VelocityCategory::normal;
    if (unitsSold >= 1)
        return VelocityCategory::slow;
    return VelocityCategory::dead;
}

InventoryAnalyticsState computeInventoryAnalytics(
    const Catalogue& products, const VariantVelocity& velocity, bool velocityLoaded)
{
    const BarMatcher& bar = BarMatcher::builtIn();
    // Each row shares the one list's hold on the products, so that making it touches
    // one owner, always at hand, rather than each product's own.
    const auto held = std::make_shared<const Catalogue>(products);
    std::vector<ProductAnalytics> rows;
    rows.reserve(std::size_t(products.size()));
    for (qsizetype at = 0; at < products.size(); ++at) {
        prefetchAhead(products, at);
        const ProductRecord& record = products[at];
        const ShopifyProduct& product = *record;
        // Whether it is a bar product matters only to a cost estimated from a price.
        std::optional<bool> barProduct;
        ProductAnalytics row;
        row.product = ProductRecord(held, record.get());
        for (const ProductVariant& variant : product.variants) {
            qint64 units = 0;
            for (const InventoryLevel& level : variant.inventoryLevels)
                units += level.available;
            const qint64 pricePence = variantPricePence(variant.price);
            std::optional<double> unitCost;
            if (variant.unitCost && *variant.unitCost > 0) {
                row.hasCost = true;
                unitCost = variant.unitCost;
            } else if (pricePence > 0) {
                if (!barProduct)
                    barProduct = bar.isBarProduct(product.tags, product.title);
                unitCost = estimateCostFromPrice(double(pricePence) / 100, *barProduct);
            }
            if (unitCost && units != 0)
                row.costPence = pence::add(row.costPence, pence::fromPounds(double(units) * *unitCost));
            row.retailPence = pence::add(row.retailPence, pence::times(units, pricePence));
            row.units += units;
            if (velocityLoaded)
                row.unitsSold += velocity.value(variant.id, 0);
        }
        row.velocity = velocityLoaded ? velocityOf(row.unitsSold) : VelocityCategory::dead;
        rows.push_back(std::move(row));
    }
    // Most valuable first, products of one value in the catalogue's order: the keys are
    // sorted, and each row moved once into its place.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].retailPence, qsizetype(i));
    std::sort(order.begin(), order.end(),
        [](const auto& x, const auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
    InventoryAnalyticsState state;
    state.velocityLoaded = velocityLoaded;
    state.products.resize(qsizetype(rows.size()));
    ProductAnalytics* placed = state.products.data();
    for (const auto& [value, at] : order)
        *placed++ = std::move(rows[std::size_t(at)]);
    return state;
}

AbcSummary abcSummaryOf(const QList<ProductAnalytics>& byValue, qint64 totalRetailPence)
{
    AbcSummary summary;
    if (totalRetailPence == 0 || byValue.isEmpty())
        return summary;
    qint64 running = 0;
    for (const ProductAnalytics& product : byValue) {
        running = pence::add(running, product.retailPence);
        const double share = double(running) / double(totalRetailPence);
        if (share > kTierBShare)
            break;
        AbcTierSummary& tier = share <= kTierAShare ? summary.a : summary.b;
        ++tier.count;
        tier.valuePence = pence::add(tier.valuePence, product.retailPence);
    }
    // The most valuable product alone holds more than 70 %: it is tier A, not B.
    if (summary.a.count == 0) {
        summary.a.count = 1;
        summary.a.valuePence = byValue.first().retailPence;
        if (summary.b.count > 0) {
            --summary.b.count;
            summary.b.valuePence -= byValue.first().retailPence;
        }
    }
    const qsizetype products = byValue.size();
    const qint64 countC = products - summary.a.count - summary.b.count;
    const qint64 valueC = totalRetailPence - summary.a.valuePence - summary.b.valuePence;
    summary.a = abcTier(summary.a.count, summary.a.valuePence, totalRetailPence, products);
    summary.b = abcTier(summary.b.count, summary.b.valuePence, totalRetailPence, products);
    summary.c = abcTier(countC, valueC, totalRetailPence, products);
    return summary;
}

} // namespace ravelin
