#include "providers/stock/stock_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerStockArea(AreaRegistry&) {}

} // namespace ravelin
