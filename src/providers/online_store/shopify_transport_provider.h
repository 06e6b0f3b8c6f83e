#pragma once

#include "services/online_store/shopify_oauth_service.h"
#include "services/online_store/shopify_transport.h"
#include "state/provider.h"

namespace ravelin {

// How the shared online-store client reaches the store: HTTPS to the configured
// domain, unless the deployment names a local stand-in (`shopifyBaseUrl`).
extern const state::Provider<ShopifyTransport> shopifyTransportProvider;

// How the custom app's sign-in reaches the browser and the store: the system browser,
// port 3456, and the same local stand-in as the client when the deployment names one.
extern const state::Provider<OAuthOptions> shopifyOAuthOptionsProvider;

} // namespace ravelin
