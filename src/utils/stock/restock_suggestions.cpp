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
// standing in for absent ones.
SuggestedItem lineOf(const ProductRecord& product, const ProductVariant& variant, RestockReason reason, qint64 s,
    qint64 h, qint64 quantity)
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
    line.editedMaxNormal = product->maxStockShop ? *product->maxStockShop : defaultMaxStock(*product, variant);
    line.editedMaxDecember = product->maxStockShopDecember.value_or(line.editedMaxNormal);
    line.editedMinStock = product->minStock.value_or(line.editedMaxNormal);
    line.originalMaxNormal = line.editedMaxNormal;
    line.originalMaxDecember = line.editedMaxDecember;
    line.originalMinStock = line.editedMinStock;
    return line;
}

qint64 totalAvailable(const ProductVariant& variant)
{
    qint64 total = 0;
    for (const InventoryLevel& level : variant.inventoryLevels)
        total += level.available;
    return total;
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
    const bool anySold = !sold.bySku.isEmpty() || !sold.byVariantId.isEmpty();
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            const qint64 s = variant.availableAt(fromId);
            if (s < 1)
                continue;
            const qint64 h = variant.availableAt(toId);
            if (h <= 0) {
                const qint64 max = effectiveMaxStock(*product, variant, month);
                outOfStock.append(lineOf(product, variant, RestockReason::outOfStock, s, h, std::clamp<qint64>(max, 1, s)));
                continue;
            }
            const qint64 count = anySold ? sold.soldOf(variant.sku, variant.id) : 0;
            if (count == 0 && !product->minStock)
                continue;
            const qint64 max = effectiveMaxStock(*product, variant, month);
            if (count != 0 && max - h >= 1) {
                SuggestedItem line = lineOf(product, variant, RestockReason::recentlySold, s, h, std::min(s, max - h));
                line.soldQty = count;
                recentlySold.append(std::move(line));
                continue;
            }
            if (!product->minStock || totalAvailable(variant) > *product->minStock || h >= max)
                continue;
            SuggestedItem line = lineOf(product, variant, RestockReason::belowMinStock, s, h, std::clamp<qint64>(max - h, 1, s));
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
    const qint64 s = variant.availableAt(fromId);
    const qint64 quantity = s < 1 ? 1 : std::clamp<qint64>(effectiveMaxStock(*product, variant, month), 1, s);
    SuggestedItem line = lineOf(product, variant, RestockReason::manual, s, variant.availableAt(toId), quantity);
    if (s < 1)
        line.maxQuantity = kManualMaxWithoutStock;
    return line;
}

QList<SuggestedItem> withManualLines(QList<SuggestedItem> generated, const QList<SuggestedItem>& current)
{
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
