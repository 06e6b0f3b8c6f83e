#include "services/online_store/catalogue_index.h"

#include "models/bar_identity.h"

#include <algorithm>

namespace ravelin {

bool isBarProduct(const ShopifyProduct& product) { return BarMatcher::builtIn().isBarProduct(product.tags, product.title); }

void CatalogueIndex::Positions::add(const QString& key, qsizetype at)
{
    // One lookup: the table grows exactly when the key is new.
    const qsizetype before = first_.size();
    qsizetype& first = first_[key];
    if (first_.size() != before) {
        first = at;
        return;
    }
    // Positions come in ascending order, so a product holding one id twice is the
    // last one listed.
    if (first == at || more_.value(key, -1) == at)
        return;
    more_.insert(key, at);
}

QList<qsizetype> CatalogueIndex::Positions::at(const QString& key) const
{
    const auto it = first_.constFind(key);
    if (it == first_.constEnd())
        return {};
    QList<qsizetype> out{*it};
    if (!more_.isEmpty()) {
        out.append(more_.values(key));
        std::sort(out.begin(), out.end());
    }
    return out;
}

CatalogueIndex::CatalogueIndex(const Catalogue& products)
{
    qsizetype variants = 0;
    for (const ProductRecord& product : products)
        variants += product->variants.size();
    reserve(products.size(), variants);
    extend(products, 0);
}

void CatalogueIndex::extend(const Catalogue& products, qsizetype from)
{
    for (qsizetype i = from; i < products.size(); ++i)
        add(*products[i], i);
}

void CatalogueIndex::add(const ShopifyProduct& product, qsizetype at)
{
    products_.add(product.id, at);
    for (const ProductVariant& variant : product.variants) {
        variants_.add(variant.id, at);
        items_.add(variant.inventoryItemId, at);
    }
}

void CatalogueIndex::reserve(qsizetype products, qsizetype variants)
{
    products_.reserve(products);
    variants_.reserve(variants);
    items_.reserve(variants);
}

BarFilterPositions::BarFilterPositions(const Catalogue& products)
{
    reserve(products.size());
    for (const ProductRecord& product : products)
        append(*product);
}

bool BarFilterPositions::append(const ShopifyProduct& product)
{
    const bool bar = isBarProduct(product);
    within_.append(bar ? bars_++ : bar_.size() - bars_);
    bar_.append(bar);
    return bar;
}

void BarFilterPositions::reserve(qsizetype products)
{
    bar_.reserve(bar_.size() + products);
    within_.reserve(within_.size() + products);
}

qsizetype BarFilterPositions::shownAt(qsizetype at, BrindleBarMode mode) const
{
    if (mode == BrindleBarMode::all)
        return at;
    return bar_[at] == (mode == BrindleBarMode::brindleBarOnly) ? within_[at] : -1;
}

Catalogue BarFilterPositions::shown(const Catalogue& products, BrindleBarMode mode) const
{
    if (mode == BrindleBarMode::all)
        return products;
    const bool wantBar = mode == BrindleBarMode::brindleBarOnly;
    Catalogue out;
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (bar_[i] == wantBar)
            out.append(products[i]);
    }
    return out;
}

} // namespace ravelin
