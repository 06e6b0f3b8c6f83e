#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyDraftOrdersApi;

// The draft orders (bar tabs, till sales) and their completion over the current
// client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyDraftOrdersApi>> shopifyDraftOrdersApiProvider;

} // namespace ravelin
