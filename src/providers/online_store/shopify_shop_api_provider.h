#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyShopApi;

// The shop's own details (name and address) over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyShopApi>> shopifyShopApiProvider;

} // namespace ravelin
