#pragma once

#include "models/pricing/advent_set.h"
#include "state/provider.h"
#include "utils/pricing/advent_costing.h"

#include <memory>

namespace ravelin {

// Tells the costing family's members apart: one per set as shown, edits included.
QString providerArgKey(const AdventSet& set);

// The catalogue's figures of every variant, shop and bar, by variant id; made again
// when either catalogue changes and shared by every costing.
extern const state::Provider<std::shared_ptr<const pricing::AdventLiveFigures>> adventLiveFiguresProvider;

// The live costing of a set, made again when the defaults or the figures change.
extern const state::Family<state::Provider<AdventCosting>, AdventSet> adventLiveCostingProvider;

} // namespace ravelin
