#include "providers/lookup/lookup_area.h"

#include "providers/area_registry.h"
#include "providers/lookup/lookup_settings.h"

namespace ravelin {

void registerLookupArea(AreaRegistry& registry) { addLookupSettings(registry.settings()); }

} // namespace ravelin
