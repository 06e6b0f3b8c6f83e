#include "providers/sales/sales_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerSalesArea(AreaRegistry&) {}

} // namespace ravelin
