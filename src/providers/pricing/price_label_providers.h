#pragma once

#include "state/provider.h"

namespace ravelin {

// The number of entries of the shelf-label queue still pending.
extern const state::Provider<int> pendingPriceLabelCountProvider;

} // namespace ravelin
