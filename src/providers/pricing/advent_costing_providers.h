#pragma once

#include "models/pricing/advent_set.h"
#include "state/provider.h"
#include "utils/pricing/advent_costing.h"
#include "utils/pricing/advent_picker.h"

#include <memory>

namespace ravelin {

// Tells the costing family's members apart: one per set as shown, edits included.
QString providerArgKey(const AdventSet& set);
QString providerArgKey(AdventSource source);

// The catalogue's figures of every variant, shop and bar, by variant id; made on the
// thread pool again when either catalogue changes, and shared by every costing. The
// last figures stay readable while the next are made.
extern const state::FutureProvider<std::shared_ptr<const pricing::AdventLiveFigures>> adventLiveFiguresProvider;

// The figures as they stand: the last made, none before the first.
const pricing::AdventLiveFigures& adventFiguresIn(
    const state::AsyncValue<std::shared_ptr<const pricing::AdventLiveFigures>>& figures);

// The live costing of a set, made again when the defaults or the figures change; from
// the figures taken when each line was added until the first live figures are made.
extern const state::Family<state::Provider<AdventCosting>, AdventSet> adventLiveCostingProvider;

// The picker's index of the shop bottles or of the bar products, made on the thread
// pool again when that catalogue changes.
extern const state::Family<state::FutureProvider<std::shared_ptr<const pricing::AdventPickerIndex>>, AdventSource>
    adventPickerIndexProvider;

} // namespace ravelin
