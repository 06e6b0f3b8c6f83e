#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyInventoryApi;

// The store's stock and locations over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyInventoryApi>> shopifyInventoryApiProvider;

} // namespace ravelin
