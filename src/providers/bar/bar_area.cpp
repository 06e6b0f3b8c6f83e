#include "providers/bar/bar_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerBarArea(AreaRegistry&) {}

} // namespace ravelin
