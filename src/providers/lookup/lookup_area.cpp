#include "providers/lookup/lookup_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerLookupArea(AreaRegistry&) {}

} // namespace ravelin
