/*
 * The orders area's registration function adds nothing to the registry.
 */
#include "providers/orders/orders_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerOrdersArea(AreaRegistry&) {}

} // namespace ravelin
