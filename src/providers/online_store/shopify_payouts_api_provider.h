#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyPayoutsApi;

// The card-payment payouts over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyPayoutsApi>> shopifyPayoutsApiProvider;

} // namespace ravelin
