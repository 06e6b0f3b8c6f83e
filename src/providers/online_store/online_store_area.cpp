#include "providers/online_store/online_store_area.h"

#include "providers/area_registry.h"
#include "providers/online_store/online_store_settings.h"

namespace ravelin {

void registerOnlineStoreArea(AreaRegistry& registry) { addOnlineStoreSettings(registry.settings()); }

} // namespace ravelin
