#include "utils/stock/restock_suggestions.h"

#include "utils/online_store/max_stock_defaults.h"

#include <QSet>

#include <algorithm>

namespace ravelin::restock {

namespace {

constexpr qint64 kDefaultWindowSeconds = 30 * 24 * 60 * 60;
// What a hand-added line offers when storage holds nothing.
constexpr qint64 kManualMaxWithoutStock = 10;

// A line of the variant with its stock levels as the product stores them, the defaults
// standing in for absent ones (defaultMax: the variant's default maximum).
SuggestedItem lineOf(const ProductRecord& product, const ProductVariant& variant, RestockReason reason, qint64 s,
    qint64 h, qint64 quantity, qint64 defaultMax)
{
    SuggestedItem line;
    line.product = product;
    line.variant = variant;
    line.fromStock = s;
    line.toStock = h;
    line.foundStock = s;
    line.maxQuantity = s;
    line.reason = reason;
    line.quantity = quantity;
    line.maxWasNull = !product->maxStockShop;
    line.editedMaxNormal = product->maxStockShop ? *product->maxStockShop : defaultMax;
    line.editedMaxDecember = product->maxStockShopDecember.value_or(line.editedMaxNormal);
    line.editedMinStock = product->minStock.value_or(line.editedMaxNormal);
    line.originalMaxNormal = line.editedMaxNormal;
    line.originalMaxDecember = line.editedMaxDecember;
    line.originalMinStock = line.editedMinStock;
    return line;
}

// Location ids of one store share their length and prefix and differ at the end, so
// the last character settles most mismatches.
bool sameId(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.isEmpty() || a.back() == b.back()) && a == b;
}

// What the variant has at the two locations and in all, from one walk of its levels
// (the first level of each location counts, as ProductVariant::availableAt takes it).
struct VariantStock {
    qint64 from = 0;
    qint64 to = 0;
    qint64 total = 0;
};

VariantStock stockOf(const ProductVariant& variant, const QString& fromId, const QString& toId)
{
    VariantStock stock;
    bool fromFound = false;
    bool toFound = false;
    for (const InventoryLevel& level : variant.inventoryLevels) {
        stock.total += level.available;
        if (!fromFound && sameId(level.locationId, fromId)) {
            stock.from = level.available;
            fromFound = true;
        }
        if (!toFound && sameId(level.locationId, toId)) {
            stock.to = level.available;
            toFound = true;
        }
    }
    return stock;
}

} // namespace

QString restockOrdersQuery(const QDateTime& since)
{
    return QStringLiteral("created_at:>") + since.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QDateTime restockSinceDate(
    const std::optional<QDateTime>& chosen, const std::optional<QDateTime>& lastRestock, const QDateTime& now)
{
    if (chosen)
        return *chosen;
    if (lastRestock)
        return *lastRestock;
    return now.addSecs(-kDefaultWindowSeconds);
}

QList<SuggestedItem> buildSuggestionLines(
    const Catalogue& catalogue, const QString& fromId, const QString& toId, const SoldTally& sold, int month)
{
    // One walk of the catalogue: each variant goes to the first of the three reasons it
    // meets, and the lines come out reason by reason, each in catalogue order. Every
    // reason needs stock in storage, so a variant without any is passed over at once.
    QList<SuggestedItem> outOfStock;
    QList<SuggestedItem> recentlySold;
    QList<SuggestedItem> belowMinimum;
    const bool anySold = !sold.isEmpty();
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            const VariantStock stock = stockOf(variant, fromId, toId);
            const qint64 s = stock.from;
            if (s < 1)
                continue;
            const qint64 h = stock.to;
            // The units sold are looked up only where they can decide the line: without a
            // minimum, an unsold variant in the shop is passed over before its maximum is
            // worked out; a shop at or over its maximum lists it by neither rule.
            std::optional<qint64> count;
            const auto soldCount = [&] {
                if (!count)
                    count = anySold ? sold.soldOf(variant.sku, variant.id) : 0;
                return *count;
            };
            if (h > 0 && !product->minStock && soldCount() == 0)
                continue;
            const qint64 defaultMax = product->maxStockShop ? 0 : defaultMaxStock(*product, variant);
            const qint64 max = effectiveMaxStock(*product, month, defaultMax);
            if (h <= 0) {
                outOfStock.append(
                    lineOf(product, variant, RestockReason::outOfStock, s, h, std::clamp<qint64>(max, 1, s), defaultMax));
                continue;
            }
            if (h >= max)
                continue;
            if (soldCount() != 0) {
                SuggestedItem line
                    = lineOf(product, variant, RestockReason::recentlySold, s, h, std::min(s, max - h), defaultMax);
                line.soldQty = *count;
                recentlySold.append(std::move(line));
                continue;
            }
            if (!product->minStock || stock.total > *product->minStock)
                continue;
            SuggestedItem line = lineOf(
                product, variant, RestockReason::belowMinStock, s, h, std::clamp<qint64>(max - h, 1, s), defaultMax);
            line.editedMinStock = *product->minStock;
            line.originalMinStock = line.editedMinStock;
            belowMinimum.append(std::move(line));
        }
    }
    QList<SuggestedItem> lines = std::move(outOfStock);
    lines.reserve(lines.size() + recentlySold.size() + belowMinimum.size());
    lines.append(std::move(recentlySold));
    lines.append(std::move(belowMinimum));
    return lines;
}

SuggestedItem manualLine(const ProductRecord& product, const ProductVariant& variant, const QString& fromId,
    const QString& toId, int month)
{
    const VariantStock stock = stockOf(variant, fromId, toId);
    const qint64 s = stock.from;
    const qint64 defaultMax = product->maxStockShop ? 0 : defaultMaxStock(*product, variant);
    const qint64 quantity = s < 1 ? 1 : std::clamp<qint64>(effectiveMaxStock(*product, month, defaultMax), 1, s);
    SuggestedItem line = lineOf(product, variant, RestockReason::manual, s, stock.to, quantity, defaultMax);
    if (s < 1)
        line.maxQuantity = kManualMaxWithoutStock;
    return line;
}

QList<SuggestedItem> withManualLines(QList<SuggestedItem> generated, const QList<SuggestedItem>& current)
{
    const bool anyManual = std::any_of(
        current.cbegin(), current.cend(), [](const SuggestedItem& line) { return line.reason == RestockReason::manual; });
    if (!anyManual)
        return generated;
    QSet<QString> listed;
    for (const SuggestedItem& line : generated)
        listed.insert(line.variantId());
    for (const SuggestedItem& line : current) {
        if (line.reason == RestockReason::manual && !listed.contains(line.variantId()))
            generated.append(line);
    }
    return generated;
}

QList<SuggestedItem> withAddedLine(QList<SuggestedItem> list, SuggestedItem line)
{
    const bool listed = std::any_of(
        list.cbegin(), list.cend(), [&](const SuggestedItem& item) { return item.variantId() == line.variantId(); });
    if (!listed)
        list.append(std::move(line));
    return list;
}

} // namespace ravelin::restock
