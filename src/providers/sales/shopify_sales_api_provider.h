#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifySalesApi;

// The sales reports over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifySalesApi>> shopifySalesApiProvider;

} // namespace ravelin
