#pragma once

#include "services/shopify_service.h"
#include "state/provider.h"

namespace ravelin {

// How the shared online-store client reaches the store: HTTPS to the configured
// domain, unless the deployment names a local stand-in (`shopifyBaseUrl`).
extern const state::Provider<ShopifyTransport> shopifyTransportProvider;

} // namespace ravelin
