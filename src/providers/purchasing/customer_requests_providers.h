#pragma once

#include "state/provider.h"

namespace ravelin {

// The number of customer requests that arrived and were not contacted yet: 0 until
// the requests are kept here.
extern const state::Provider<int> requestsNeedingContactCountProvider;

} // namespace ravelin
