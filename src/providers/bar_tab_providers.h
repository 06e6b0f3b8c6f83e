#pragma once

#include "state/provider.h"

namespace ravelin {

// The number of open bar tabs: 0 until the bar tabs are kept here.
extern const state::Provider<int> openBarTabsCountProvider;

} // namespace ravelin
