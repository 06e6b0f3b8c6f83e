#include "providers/stock/stock_area.h"

#include "providers/area_registry.h"
#include "providers/stock/stock_settings.h"

namespace ravelin {

void registerStockArea(AreaRegistry& registry) { addStockSettings(registry.settings()); }

} // namespace ravelin
