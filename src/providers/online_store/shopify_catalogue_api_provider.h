#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class ShopifyCatalogueApi;

// The catalogue and its writes over the current client; none without one.
extern const state::Provider<std::shared_ptr<ShopifyCatalogueApi>> shopifyCatalogueApiProvider;

} // namespace ravelin
