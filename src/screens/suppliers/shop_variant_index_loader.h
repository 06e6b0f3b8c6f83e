#pragma once

#include "utils/suppliers/shop_variant_search.h"

#include <functional>
#include <memory>

class QObject;

namespace ravelin::suppliers {

using SharedShopVariantIndex = std::shared_ptr<const ShopVariantSearchIndex>;

// Builds the search index of the products on the thread pool, so a sheet over a large
// catalogue opens and takes typing at once, and hands it to onReady on the owner's
// thread; nothing is handed over once the owner has gone.
void loadShopVariantIndex(QObject* owner, Catalogue products, ShopVariantSearchIndex::Order order,
    std::function<void(SharedShopVariantIndex)> onReady);

} // namespace ravelin::suppliers
