#pragma once

#include "models/online_store/shopify_product.h"

#include <QList>

#include <memory>

namespace ravelin {

// One product of the catalogue, never changed once made: a change makes a new record,
// and every list that held the old one keeps it until it is given the new one.
using ProductRecord = std::shared_ptr<const ShopifyProduct>;

// The catalogue in the store's order. Copying it shares every record, so a list with
// one product replaced costs one product and a list of pointers.
using Catalogue = QList<ProductRecord>;

inline ProductRecord makeProductRecord(ShopifyProduct product)
{
    return std::make_shared<const ShopifyProduct>(std::move(product));
}

} // namespace ravelin
