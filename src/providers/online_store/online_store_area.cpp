#include "providers/online_store/online_store_area.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerOnlineStoreArea(AreaRegistry&) {}

} // namespace ravelin
