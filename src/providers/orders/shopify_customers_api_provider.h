#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyCustomersApi;

// The store's customers over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyCustomersApi>> shopifyCustomersApiProvider;

} // namespace ravelin
