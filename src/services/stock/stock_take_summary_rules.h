#pragma once

#include "models/stock/stock_take_items.h"
#include "models/stock/stock_take_session.h"

#include <optional>

namespace ravelin {

// The totals of a session's items, over the counted ones (counted or skipped; a count
// that is absent counts 0): what was counted, what the online store had available, what
// was committed to orders (on hand less available), and the differences, counted less
// on hand (at cost, counted less available). Each money figure is summed exactly, in
// ten-thousandths of a pound, and rounded once to pence, half away from zero, so that
// figures that cancel give exactly 0. The cost figures cover the counted items with a
// unit cost and are absent without one; variantsUpdated counts every item with its
// correction applied. None when no item is counted.
std::optional<StockTakeSummary> computeStockTakeSummary(const StockTakeItems& items);

} // namespace ravelin
