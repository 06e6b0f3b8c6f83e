#include "providers/bar/bar_area.h"

#include "providers/area_registry.h"
#include "providers/bar/bar_settings.h"

namespace ravelin {

void registerBarArea(AreaRegistry& registry) { addBarSettings(registry.settings()); }

} // namespace ravelin
