#include "providers/sales/sales_area.h"

#include "providers/area_registry.h"
#include "providers/sales/sales_settings.h"

namespace ravelin {

void registerSalesArea(AreaRegistry& registry) { addSalesSettings(registry.settings()); }

} // namespace ravelin
