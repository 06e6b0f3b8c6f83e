#pragma once

#include "state/provider.h"

namespace ravelin {

// The number of suppliers whose due-diligence record needs action: 0 until the
// compliance records are kept here.
extern const state::Provider<int> complianceActionCountProvider;

} // namespace ravelin
