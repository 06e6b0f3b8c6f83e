#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyClient;

// The online-store client for the current connection settings; none while they are
// loading, failed, absent or not configured. Every change gives a new client, and
// with it a new API object of every area that uses the store.
extern const state::Provider<std::shared_ptr<ShopifyClient>> shopifyClientProvider;

} // namespace ravelin
