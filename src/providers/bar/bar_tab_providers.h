#pragma once

#include "state/provider.h"

namespace ravelin {

// The number of open bar tabs in barTabsProvider's list; 0 while it holds none (at
// the first load, and after a failed refresh).
extern const state::Provider<int> openBarTabsCountProvider;

} // namespace ravelin
