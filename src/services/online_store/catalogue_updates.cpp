/*
 * Turns writes already made elsewhere into changes of an in-memory catalogue, without editing a
 * held record: a touched product is copied, the copy altered and wrapped as a new record. The
 * patch functions take positions from the index and pass them to changed() with a lambda that
 * gives an altered copy or nothing. The CatalogueChange that results is put in place later, by
 * applyTo() in the catalogue or appliedTo() in a filtered list. Index and catalogue must agree on
 * positions until then, as records are fetched and replaced by position alone. SeenRecords stands
 * apart and tells which records of a list are new.
 */
#include "services/online_store/catalogue_updates.h"

#include <QHash>

#include <algorithm>

namespace ravelin {

namespace {

// Offers each product at the candidate positions to the change, which gives a
// changed copy of the products it touches; only those get new records.
template <typename F>
std::optional<CatalogueChange> changed(const Catalogue& products, QList<qsizetype> candidates, F change)
{
    // One product may be a candidate several times, once for each of its variants touched. Sorting
    // brings equal positions together for unique(), so 7, 2, 7 becomes 2, 7 and the product is
    // copied once; it also gives the replacements their catalogue order.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    CatalogueChange result;
    for (const qsizetype i : candidates) {
        if (std::optional<ShopifyProduct> next = change(*products[i]))
            result.replaced.append({i, products[i], makeProductRecord(std::move(*next))});
    }
    // An index hit alone is no change: the lambda may turn down every candidate, and callers then
    // get none instead of an empty change.
    if (result.replaced.isEmpty())
        return std::nullopt;
    return result;
}

// The names the catalogue gives locations: that of the first level held at one (its id
// when that level has no name); none for a place no level of the catalogue is at, which
// may be no location of the store's. Each looked up once.
class CatalogueLocationNames {
public:
    // Keeps a reference, so the catalogue must outlive this object; the functions below use it
    // only within their own call.
    explicit CatalogueLocationNames(const Catalogue& products) : products_(products) {}

    std::optional<QString> of(const QString& locationId)
    {
        // A place found to be unknown is remembered too, as an empty optional, so asking for it
        // again does not walk the catalogue again.
        if (const auto known = names_.constFind(locationId); known != names_.cend())
            return *known;
        std::optional<QString> name;
        for (const ProductRecord& product : products_) {
            for (const ProductVariant& variant : product->variants) {
                for (const InventoryLevel& level : variant.inventoryLevels) {
                    if (level.locationId == locationId && (!name || name->isEmpty()))
                        name = level.locationName.isEmpty() ? locationId : level.locationName;
                }
            }
        }
        return *names_.insert(locationId, name);
    }

private:
    const Catalogue& products_;
    QHash<QString, std::optional<QString>> names_;
};

// The variant's level at the location; one the store has just made there, which the
// cached variant does not hold yet, is added at 0.
InventoryLevel& heldLevelAt(ProductVariant& variant, const QString& locationId, CatalogueLocationNames& names)
{
    for (InventoryLevel& level : variant.inventoryLevels) {
        if (level.locationId == locationId)
            return level;
    }
    // Both quantities start at 0 and the caller sets them. The id stands in as the name if the
    // catalogue knows none, though the callers here rule that out first with canHoldLevelAt() or
    // names.of().
    variant.inventoryLevels.append({locationId, names.of(locationId).value_or(locationId), 0, 0});
    return variant.inventoryLevels.last();
}

bool holdsLevelAt(const ProductVariant& variant, const QString& locationId)
{
    return std::any_of(variant.inventoryLevels.cbegin(), variant.inventoryLevels.cend(),
        [&](const InventoryLevel& level) { return level.locationId == locationId; });
}

// Whether the variant has a level at the location, or may be given one: the catalogue
// knows the place.
bool canHoldLevelAt(const ProductVariant& variant, const QString& locationId, CatalogueLocationNames& names)
{
    // The variant's own levels are tried first, so the walk through the whole catalogue happens
    // only for a place this variant lacks.
    return holdsLevelAt(variant, locationId) || names.of(locationId).has_value();
}

} // namespace

// Positions are used as they stand, so this must run before the catalogue is reordered or
// shortened.
void CatalogueChange::applyTo(Catalogue& products) const
{
    for (const Replacement& r : replaced)
        products[r.at] = r.after;
}

// Takes the list by value: a caller that moves its list in leaves no second holder, which is what
// lets the edit happen without a copy.
Catalogue CatalogueChange::appliedTo(Catalogue list, const BarFilterPositions& positions, BrindleBarMode mode) const
{
    for (const Replacement& r : replaced) {
        // A filtered list has its own numbering. With bar products at 1, 4 and 5 and only those
        // shown, the record at 5 sits at 2; a hidden one gives -1 and is passed over.
        if (const qsizetype at = positions.shownAt(r.at, mode); at >= 0)
            list[at] = r.after;
    }
    return list;
}

Catalogue applyBarFilter(const Catalogue& products, BrindleBarMode mode)
{
    if (mode == BrindleBarMode::all)
        return products;
    // Any mode other than these two shows the products that are not the bar's.
    const bool wantBar = mode == BrindleBarMode::brindleBarOnly;
    Catalogue shown;
    for (const ProductRecord& product : products) {
        if (isBarProduct(*product) == wantBar)
            shown.append(product);
    }
    return shown;
}

// The patches are hashed by variant id first, so each candidate product needs one pass over its
// variants however many patches there are.
std::optional<CatalogueChange> patchVariantPrices(
    const Catalogue& products, const CatalogueIndex& index, const QList<PricePatch>& patches)
{
    if (patches.isEmpty())
        return std::nullopt;
    QHash<QString, PricePatch> byVariant;
    QList<qsizetype> candidates;
    for (const PricePatch& patch : patches) {
        // A later patch for the same variant replaces the earlier one whole; their fields are not
        // merged.
        byVariant.insert(patch.variantId, patch);
        candidates.append(index.productsWithVariant(patch.variantId));
    }
    return changed(products, std::move(candidates), [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        std::optional<ShopifyProduct> next;
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            const auto it = byVariant.constFind(product.variants[v].id);
            if (it == byVariant.constEnd())
                continue;
            // The copy is made at the first variant that matches and shared by the rest, so
            // several patched variants of one product end up in one new record.
            if (!next)
                next = product;
            ProductVariant& variant = next->variants[v];
            if (it->price)
                variant.price = *it->price;
            // Clearing wins over a compare-at price given in the same patch; with neither, the old
            // one stays.
            if (it->clearCompareAt)
                variant.compareAtPrice.reset();
            else if (it->compareAtPrice)
                variant.compareAtPrice = it->compareAtPrice;
        }
        return next;
    });
}

std::optional<CatalogueChange> patchVariantCosts(
    const Catalogue& products, const CatalogueIndex& index, const QMap<QString, double>& costs)
{
    QHash<QString, double> positive;
    QList<qsizetype> candidates;
    for (auto it = costs.begin(); it != costs.end(); ++it) {
        // Zero, negative and NaN costs all fail this test, so they leave the known cost untouched.
        if (it.value() > 0) {
            positive.insert(it.key(), it.value());
            candidates.append(index.productsWithVariant(it.key()));
        }
    }
    if (positive.isEmpty())
        return std::nullopt;
    return changed(products, std::move(candidates), [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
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

// Sets an absolute quantity on each variant that uses the item. If no variant can hold a level at
// the place, the result is none.
std::optional<CatalogueChange> updateStock(const Catalogue& products, const CatalogueIndex& index,
    const QString& inventoryItemId, const QString& locationId, qint64 available)
{
    CatalogueLocationNames names(products);
    return changed(products, index.productsWithItem(inventoryItemId), [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        std::optional<ShopifyProduct> next;
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            if (product.variants[v].inventoryItemId != inventoryItemId
                || !canHoldLevelAt(product.variants[v], locationId, names))
                continue;
            if (!next)
                next = product;
            InventoryLevel& level = heldLevelAt(next->variants[v], locationId, names);
            // Asks the old record, since the copy has the level by now either way. Only a level
            // just added takes its on-hand count from the available one; an existing level keeps
            // its own, as the write tells only what is available.
            if (!holdsLevelAt(product.variants[v], locationId))
                level.onHand = available;
            level.available = available;
        }
        return next;
    });
}

// Works in two steps: deltas are summed by variant and place, then each sum is applied once.
// Whether a missing level may be added is thus judged on the sum: -2 and +5 at a new place count
// as 3 received.
std::optional<CatalogueChange> adjustVariantStock(
    const Catalogue& products, const CatalogueIndex& index, const QList<VariantStockDelta>& deltas)
{
    QHash<QString, QHash<QString, qint64>> byVariant; // variant id → location id → units
    QList<qsizetype> candidates;
    for (const VariantStockDelta& d : deltas) {
        // Zero deltas are dropped before the index is asked, so a list of nothing else gives none
        // at once.
        if (d.delta == 0)
            continue;
        byVariant[d.variantId][d.locationId] += d.delta;
        candidates.append(index.productsWithVariant(d.variantId));
    }
    if (byVariant.isEmpty())
        return std::nullopt;
    CatalogueLocationNames names(products);
    return changed(products, std::move(candidates), [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        std::optional<ShopifyProduct> next;
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            const auto moved = byVariant.constFind(product.variants[v].id);
            if (moved == byVariant.constEnd())
                continue;
            for (auto place = moved->cbegin(); place != moved->cend(); ++place) {
                const qint64 units = place.value();
                // Judged on the untouched product, before heldLevelAt() can add the level to the
                // copy.
                const bool held = holdsLevelAt(product.variants[v], place.key());
                // Stock received at a new place makes its level; a sale never does.
                if (units == 0 || (!held && (units < 0 || !names.of(place.key()))))
                    continue;
                if (!next)
                    next = product;
                InventoryLevel& level = heldLevelAt(next->variants[v], place.key(), names);
                if (!held)
                    level.onHand = units;
                // A level just added stands at 0, so 4 units received give 4 available and 4 on
                // hand. For an existing level, 10 available and -3 units give 7, with on hand
                // unchanged.
                level.available += units;
            }
        }
        return next;
    });
}

// Several levels may name one item at different places, hence a multi-hash from item to positions
// in `levels`; positions avoid copying the levels.
std::optional<CatalogueChange> updateStockLevels(
    const Catalogue& products, const CatalogueIndex& index, const QList<StockLevelToSet>& levels)
{
    if (levels.isEmpty())
        return std::nullopt;
    // Each item's levels by position, the latest given first (as the hash hands them
    // out): of two levels of one place, the later wins.
    QMultiHash<QString, qsizetype> byItem;
    byItem.reserve(levels.size());
    QList<qsizetype> candidates;
    candidates.reserve(levels.size());
    for (qsizetype i = 0; i < levels.size(); ++i) {
        byItem.insert(levels[i].inventoryItemId, i);
        candidates.append(index.productsWithItem(levels[i].inventoryItemId));
    }
    CatalogueLocationNames names(products);
    return changed(products, std::move(candidates), [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        std::optional<ShopifyProduct> next;
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            const QString& itemId = product.variants[v].inventoryItemId;
            const auto first = byItem.constFind(itemId);
            // Equal keys lie next to each other in the hash, so the run for this item ends at the
            // first other key, or at once when the item is not found.
            for (auto it = first; it != byItem.cend() && it.key() == itemId; ++it) {
                const StockLevelToSet& level = levels[*it];
                // Looks back over the entries already passed, which were given later. If levels 0
                // and 1 both name one place with 5 and 8, position 1 comes first and sets 8, and
                // position 0 is then skipped.
                const bool laterGiven = std::any_of(first, it, [&](qsizetype newer) {
                    return levels[newer].locationId == level.locationId;
                });
                if (laterGiven || !canHoldLevelAt(product.variants[v], level.locationId, names))
                    continue;
                if (!next)
                    next = product;
                InventoryLevel& held = heldLevelAt(next->variants[v], level.locationId, names);
                // As in updateStock(), the old record tells whether the level is new and so needs
                // an on-hand count.
                if (!holdsLevelAt(product.variants[v], level.locationId))
                    held.onHand = level.quantity;
                held.available = level.quantity;
            }
        }
        return next;
    });
}

std::optional<CatalogueChange> updateMinStock(
    const Catalogue& products, const CatalogueIndex& index, const QString& productId, qint64 minStock)
{
    return changed(products, index.productsWithId(productId), [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
        // The id is checked on the record itself, so a position that leads to another product
        // changes nothing.
        if (product.id != productId)
            return std::nullopt;
        // Copied without comparing values, so setting the level it already has still counts as a
        // change.
        ShopifyProduct next = product;
        next.minStock = minStock;
        return next;
    });
}

std::optional<CatalogueChange> updateReorderLevels(
    const Catalogue& products, const CatalogueIndex& index, const StockLevelUpdate& levels)
{
    return changed(products, index.productsWithId(levels.productId),
        [&](const ShopifyProduct& product) -> std::optional<ShopifyProduct> {
            if (product.id != levels.productId)
                return std::nullopt;
            // The three levels are written together, each replacing the old value as given.
            ShopifyProduct next = product;
            next.minStock = levels.minStock;
            next.maxStockShop = levels.maxStockShop;
            next.maxStockShopDecember = levels.maxStockShopDecember;
            return next;
        });
}

// Compares place by place, not as sets. After A, B, C, a list of A, B2, C, D gives B2 and D; but a
// record put in at the front shifts the others, and all whose place now holds a different record
// come out as fresh.
Catalogue SeenRecords::freshIn(const Catalogue& list)
{
    // A weak pointer keeps its record's block allocated, so no later record can take the
    // same place in memory and pass for the one seen.
    const auto same = [](const std::weak_ptr<const ShopifyProduct>& seen, const ProductRecord& record) {
        // Neither owner ordering before the other means both share one control block. This works
        // on expired weak pointers too, with no need to lock them.
        return !seen.owner_before(record) && !record.owner_before(seen);
    };
    Catalogue out;
    const size_t size = size_t(list.size());
    const size_t common = std::min(seen_.size(), size);
    for (size_t i = 0; i < common; ++i) {
        if (!same(seen_[i], list[qsizetype(i)])) {
            out.append(list[qsizetype(i)]);
            seen_[i] = list[qsizetype(i)];
        }
    }
    // Also forgets places beyond the end of a shorter list, so records that return there later
    // count as fresh.
    seen_.resize(size);
    for (size_t i = common; i < size; ++i) {
        out.append(list[qsizetype(i)]);
        seen_[i] = list[qsizetype(i)];
    }
    return out;
}

} // namespace ravelin
