#include "services/online_store/catalogue_index.h"

#include "models/bar_identity.h"
#include "utils/prefetch.h"

#include <algorithm>
#include <array>

namespace ravelin {

namespace {

// How many keys ahead of the one being added are hashed and their slots fetched.
constexpr std::size_t kKeysAhead = 16;
// How many records ahead the index fetches the texts of each variant's ids, once the
// variants themselves are in the cache.
constexpr qsizetype kVariantIdsAhead = 2;

} // namespace

bool isBarProduct(const ShopifyProduct& product) { return BarMatcher::builtIn().isBarProduct(product.tags, product.title); }

void CatalogueIndex::Positions::add(const QString& key, std::size_t hash, qsizetype at)
{
    const qsizetype number = keys_.add(key, hash);
    if (number == qsizetype(first_.size())) {
        first_.push_back(at);
        return;
    }
    // Positions come in ascending order, so a product holding one id twice is the
    // last one listed.
    if (first_[size_t(number)] == at || more_.value(key, -1) == at)
        return;
    more_.insert(key, at);
}

void CatalogueIndex::Positions::reserve(qsizetype count)
{
    keys_.reserve(count);
    first_.reserve(first_.size() + size_t(count));
}

QList<qsizetype> CatalogueIndex::Positions::at(const QString& key) const
{
    const qsizetype number = keys_.find(key);
    if (number < 0)
        return {};
    QList<qsizetype> out{first_[size_t(number)]};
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

void CatalogueIndex::extend(const Catalogue& products, qsizetype from, Tables tables)
{
    const bool ids = tables != Tables::variants;
    const bool variants = tables != Tables::products;
    // Each key is hashed and its slot asked for some keys before it is added, so that
    // the reads of several slots are under way at once; each table still takes its
    // keys in order. The records are fetched ahead in steps (see prefetch.h): their
    // fields, then the texts and lists those point to, then the variants' ids.
    struct Pending {
        Positions* table;
        const QString* key;
        std::size_t hash;
        qsizetype at;
    };
    std::array<Pending, kKeysAhead> pending;
    std::size_t queued = 0;
    std::size_t added = 0;
    const auto addNext = [&] {
        const Pending& next = pending[added++ % kKeysAhead];
        next.table->add(*next.key, next.hash, next.at);
    };
    const auto queue = [&](Positions& table, const QString& key, qsizetype at) {
        if (queued - added == kKeysAhead)
            addNext();
        const std::size_t hash = table.hashOf(key);
        table.prefetch(hash);
        pending[queued++ % kKeysAhead] = {&table, &key, hash, at};
    };
    for (qsizetype i = from; i < products.size(); ++i) {
        if (i + kPrefetchFar < products.size()) {
            const ShopifyProduct* ahead = products[i + kPrefetchFar].get();
            if (ids)
                prefetch(&ahead->id);
            if (variants)
                prefetch(&ahead->variants);
        }
        if (i + kPrefetchNear < products.size()) {
            const ShopifyProduct& ahead = *products[i + kPrefetchNear];
            if (ids)
                prefetch(ahead.id.constData());
            if (variants)
                prefetch(ahead.variants.constData());
        }
        if (variants && i + kVariantIdsAhead < products.size()) {
            for (const ProductVariant& variant : products[i + kVariantIdsAhead]->variants) {
                prefetch(variant.id.constData());
                prefetch(variant.inventoryItemId.constData());
            }
        }
        const ShopifyProduct& product = *products[i];
        if (ids)
            queue(products_, product.id, i);
        if (!variants)
            continue;
        for (const ProductVariant& variant : product.variants) {
            queue(variants_, variant.id, i);
            queue(items_, variant.inventoryItemId, i);
        }
    }
    while (added < queued)
        addNext();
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
    appendAll(products, [](const ProductRecord&, bool) {});
}

void BarFilterPositions::appendAll(const Catalogue& products, const std::function<void(const ProductRecord&, bool)>& take)
{
    // The title and tags are what the bar filter reads, fetched as the index fetches.
    for (qsizetype i = 0; i < products.size(); ++i) {
        if (i + kPrefetchFar < products.size()) {
            const ShopifyProduct* ahead = products[i + kPrefetchFar].get();
            prefetch(&ahead->title);
            prefetch(&ahead->tags);
        }
        if (i + kPrefetchNear < products.size()) {
            const ShopifyProduct& ahead = *products[i + kPrefetchNear];
            prefetch(ahead.title.constData());
            prefetch(ahead.tags.constData());
        }
        take(products[i], append(*products[i]));
    }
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
