#pragma once

#include "state/provider.h"

namespace ravelin {

// The number of price-label changes waiting to be printed: 0 until the price-label
// queue is kept here.
extern const state::Provider<int> pendingPriceLabelCountProvider;

} // namespace ravelin
