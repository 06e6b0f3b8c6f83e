#include "providers/purchasing/purchasing_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerPurchasingArea(AreaRegistry&) {}

} // namespace ravelin
