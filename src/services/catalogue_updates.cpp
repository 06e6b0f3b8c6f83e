/*
 * Makes changed catalogues without altering the ones passed in, and picks products by the bar
 * filter. Each patch or update function hands a small rule to one shared walk, which asks it about
 * every product and gathers the new list together with pairs of old and new records. Untouched
 * products keep their records. The pairs let the same change be carried over to another list that
 * holds the old records.
 */
#include "services/catalogue_updates.h"

#include "models/bar_identity.h"

#include <QHash>

namespace ravelin {

namespace {

// Offers each product to the change, which gives a changed copy of the products it
// touches; only those get new records.
template <typename F>
std::optional<CatalogueChange> changed(const Catalogue& products, F change)
{
    // The rule answers with no value for a product it leaves alone. Only an answer counts as a
    // change, even if the values it wrote equal the old ones.
    CatalogueChange result;
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (std::optional<ShopifyProduct> next = change(*products[i])) {
            // The list is taken over at the first hit, so a walk that touches nothing never fills
            // it. Later writes by index depend on this having happened.
            if (result.replaced.isEmpty())
                result.products = products;
            ProductRecord record = makeProductRecord(std::move(*next));
            result.replaced.append({products[i], record});
            result.products[i] = std::move(record);
        }
    }
    if (result.replaced.isEmpty())
        return std::nullopt;
    return result;
}

} // namespace

Catalogue CatalogueChange::newRecords() const
{
    Catalogue records;
    records.reserve(replaced.size());
    for (const auto& [before, after] : replaced)
        records.append(after);
    return records;
}

Catalogue CatalogueChange::appliedTo(const Catalogue& list) const
{
    Catalogue out = list;
    for (const auto& [before, after] : replaced) {
        // A record the list does not hold gives -1 and is skipped; its replacement is not
        // appended.
        const qsizetype at = out.indexOf(before);
        if (at >= 0)
            out[at] = after;
    }
    return out;
}

bool isBarProduct(const ShopifyProduct& product) { return BarIdentity::builtIn().isBarProduct(product.tags, product.title); }

Catalogue applyBarFilter(const Catalogue& products, BrindleBarMode mode)
{
    if (mode == BrindleBarMode::all)
        return products;
    const bool wantBar = mode == BrindleBarMode::brindleBarOnly;
    Catalogue shown;
    for (const ProductRecord& product : products) {
        if (isBarProduct(*product) == wantBar)
            shown.append(product);
    }
    return shown;
}

std::optional<CatalogueChange> patchVariantPrices(const Catalogue& products, const QList<PricePatch>& patches)
{
    if (patches.isEmpty())
        return std::nullopt;
    QHash<QString, PricePatch> byVariant;
    // Inserting replaces an earlier patch for the same variant whole. A price patch followed by a
    // compare-at patch leaves the price untouched.
    for (const PricePatch& patch : patches)
        byVariant.insert(patch.variantId, patch);
    return changed(products, [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        std::optional<ShopifyProduct> next;
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            const auto it = byVariant.constFind(product.variants[v].id);
            if (it == byVariant.constEnd())
                continue;
            // The product is copied once, at its first matching variant, so further matches add to
            // the same copy.
            if (!next)
                next = product;
            ProductVariant& variant = next->variants[v];
            if (it->price)
                variant.price = *it->price;
            // Clearing wins when a patch also carries a compare-at price; with neither, the old
            // value stays.
            if (it->clearCompareAt)
                variant.compareAtPrice.reset();
            else if (it->compareAtPrice)
                variant.compareAtPrice = it->compareAtPrice;
        }
        return next;
    });
}

std::optional<CatalogueChange> patchVariantCosts(const Catalogue& products, const QMap<QString, double>& costs)
{
    QHash<QString, double> positive;
    for (auto it = costs.begin(); it != costs.end(); ++it) {
        // Zero, negative and NaN costs all fail this test, so a stored cost is never overwritten
        // by them.
        if (it.value() > 0)
            positive.insert(it.key(), it.value());
    }
    if (positive.isEmpty())
        return std::nullopt;
    return changed(products, [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        std::optional<ShopifyProduct> next;
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            if (const auto it = positive.constFind(product.variants[v].id); it != positive.constEnd()) {
                if (!next)
                    next = product;
                next->variants[v].unitCost = *it;
            }
        }
        return next;
    });
}

std::optional<CatalogueChange> updateStock(
    const Catalogue& products, const QString& inventoryItemId, const QString& locationId, qint64 available)
{
    return changed(products, [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        std::optional<ShopifyProduct> next;
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            const ProductVariant& variant = product.variants[v];
            if (variant.inventoryItemId != inventoryItemId)
                continue;
            // Neither loop stops at a match, so variants sharing the inventory item are all
            // updated. An item without a level at this location leaves the product out of the
            // change.
            for (qsizetype l = 0; l < variant.inventoryLevels.size(); ++l) {
                if (variant.inventoryLevels[l].locationId != locationId)
                    continue;
                if (!next)
                    next = product;
                next->variants[v].inventoryLevels[l].available = available;
            }
        }
        return next;
    });
}

std::optional<CatalogueChange> updateMinStock(const Catalogue& products, const QString& productId, qint64 minStock)
{
    return changed(products, [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        if (product.id != productId)
            return std::nullopt;
        ShopifyProduct next = product;
        next.minStock = minStock;
        return next;
    });
}

Catalogue recordsNotIn(const Catalogue& previous, const Catalogue& next)
{
    Catalogue out;
    const qsizetype common = std::min(previous.size(), next.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Compared place by place, not searched: [A, B] to [A, C, D] gives C, D, but [A, B] to [B,
        // A] gives both.
        if (next[i] != previous[i])
            out.append(next[i]);
    }
    for (qsizetype i = common; i < next.size(); ++i)
        out.append(next[i]);
    return out;
}

} // namespace ravelin
