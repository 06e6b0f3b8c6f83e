#include "providers/pricing/pricing_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerPricingArea(AreaRegistry&) {}

} // namespace ravelin
