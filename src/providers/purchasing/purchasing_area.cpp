#include "providers/purchasing/purchasing_area.h"

#include "providers/area_registry.h"
#include "providers/purchasing/purchasing_settings.h"

namespace ravelin {

void registerPurchasingArea(AreaRegistry& registry) { addPurchasingSettings(registry.settings()); }

} // namespace ravelin
