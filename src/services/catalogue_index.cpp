/*
 * Finds where products stand in a catalogue by id, and where each one lands under the bar filter.
 * extend walks the list from a given index and files each position under the product, variant and
 * inventory item ids, so a grown list needs only its new tail walked. BarFilterPositions tests
 * every product once and answers later questions from the stored flags. Both keep positions, not
 * records, so their answers fit only a list with the same order.
 */
#include "services/catalogue_index.h"

#include "services/catalogue_updates.h"

#include <algorithm>

namespace ravelin {

void CatalogueIndex::Positions::add(const QString& key, qsizetype at)
{
    const auto it = first_.constFind(key);
    if (it == first_.constEnd()) {
        first_.insert(key, at);
        return;
    }
    // Positions come in ascending order, so a product holding one id twice is the
    // last one listed.
    if (*it == at || more_.value(key, -1) == at)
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
        // Extra positions come back in no ascending order, hence the sort: 2, 5 and 9 read as 2
        // plus 9 and 5.
        out.append(more_.values(key));
        std::sort(out.begin(), out.end());
    }
    return out;
}

void CatalogueIndex::extend(const Catalogue& products, qsizetype from)
{
    for (qsizetype i = from; i < products.size(); ++i) {
        const ShopifyProduct& product = *products[i];
        products_.add(product.id, i);
        for (const ProductVariant& variant : product.variants) {
            variants_.add(variant.id, i);
            items_.add(variant.inventoryItemId, i);
        }
    }
}

BarFilterPositions::BarFilterPositions(const Catalogue& products)
{
    bar_.reserve(products.size());
    within_.reserve(products.size());
    qsizetype bars = 0;
    qsizetype others = 0;
    for (const ProductRecord& product : products) {
        const bool bar = isBarProduct(*product);
        bar_.append(bar);
        // Bars and others are counted apart: bar, other, bar gives 0, 0, 1.
        within_.append(bar ? bars++ : others++);
    }
}

qsizetype BarFilterPositions::shownAt(qsizetype at, BrindleBarMode mode) const
{
    if (mode == BrindleBarMode::all)
        return at;
    return bar_[at] == (mode == BrindleBarMode::brindleBarOnly) ? within_[at] : -1;
}

Catalogue BarFilterPositions::shown(const Catalogue& products, BrindleBarMode mode) const
{
    // Flags are read by index, so `products` must match the constructor's list in length and
    // order.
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
