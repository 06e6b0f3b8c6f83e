#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyOrdersApi;

// The store's orders over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyOrdersApi>> shopifyOrdersApiProvider;

} // namespace ravelin
