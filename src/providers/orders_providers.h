#pragma once

#include "state/provider.h"

namespace ravelin {

// The number of loaded online-store orders still to fulfil: 0 until the orders are
// loaded here.
extern const state::Provider<int> unfulfilledOrdersCountProvider;

} // namespace ravelin
