#include "services/catalogue_updates.h"

#include "models/bar_identity.h"

#include <QHash>

namespace ravelin {

namespace {

// Applies the change to each product; the change says whether it altered its copy.
template <typename F>
std::optional<Catalogue> changed(const Catalogue& products, F change)
{
    Catalogue next = products;
    bool any = false;
    for (ShopifyProduct& product : next)
        any = change(product) || any;
    return any ? std::optional<Catalogue>(std::move(next)) : std::nullopt;
}

} // namespace

bool isBarProduct(const ShopifyProduct& product) { return BarIdentity::builtIn().isBarProduct(product.tags, product.title); }

Catalogue applyBarFilter(const Catalogue& products, BrindleBarMode mode)
{
    if (mode == BrindleBarMode::all)
        return products;
    const bool wantBar = mode == BrindleBarMode::brindleBarOnly;
    Catalogue shown;
    for (const ShopifyProduct& product : products) {
        if (isBarProduct(product) == wantBar)
            shown.append(product);
    }
    return shown;
}

std::optional<Catalogue> patchVariantPrices(const Catalogue& products, const QList<PricePatch>& patches)
{
    if (patches.isEmpty())
        return std::nullopt;
    QHash<QString, PricePatch> byVariant;
    for (const PricePatch& patch : patches)
        byVariant.insert(patch.variantId, patch);
    return changed(products, [&](ShopifyProduct& product) {
        bool touched = false;
        for (ProductVariant& variant : product.variants) {
            const auto it = byVariant.constFind(variant.id);
            if (it == byVariant.constEnd())
                continue;
            touched = true;
            if (it->price)
                variant.price = *it->price;
            if (it->clearCompareAt)
                variant.compareAtPrice.reset();
            else if (it->compareAtPrice)
                variant.compareAtPrice = it->compareAtPrice;
        }
        return touched;
    });
}

std::optional<Catalogue> patchVariantCosts(const Catalogue& products, const QMap<QString, double>& costs)
{
    QHash<QString, double> positive;
    for (auto it = costs.begin(); it != costs.end(); ++it) {
        if (it.value() > 0)
            positive.insert(it.key(), it.value());
    }
    if (positive.isEmpty())
        return std::nullopt;
    return changed(products, [&](ShopifyProduct& product) {
        bool touched = false;
        for (ProductVariant& variant : product.variants) {
            if (const auto it = positive.constFind(variant.id); it != positive.constEnd()) {
                variant.unitCost = *it;
                touched = true;
            }
        }
        return touched;
    });
}

std::optional<Catalogue> updateStock(
    const Catalogue& products, const QString& inventoryItemId, const QString& locationId, qint64 available)
{
    return changed(products, [&](ShopifyProduct& product) {
        bool touched = false;
        for (ProductVariant& variant : product.variants) {
            if (variant.inventoryItemId != inventoryItemId)
                continue;
            for (InventoryLevel& level : variant.inventoryLevels) {
                if (level.locationId == locationId) {
                    level.available = available;
                    touched = true;
                }
            }
        }
        return touched;
    });
}

std::optional<Catalogue> updateMinStock(const Catalogue& products, const QString& productId, qint64 minStock)
{
    return changed(products, [&](ShopifyProduct& product) {
        if (product.id != productId)
            return false;
        product.minStock = minStock;
        return true;
    });
}

} // namespace ravelin
