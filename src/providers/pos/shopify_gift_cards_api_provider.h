#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyGiftCardsApi;

// The store's gift cards over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyGiftCardsApi>> shopifyGiftCardsApiProvider;

} // namespace ravelin
