#include "providers/full_data_sync.h"

#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "state/provider_container.h"

namespace ravelin {

void syncAllFirestoreData(state::ProviderContainer& container)
{
    const std::shared_ptr<const AreaRegistry> areas = container.read(areaRegistryProvider);
    areas->fullSync().reloadAll(container);
}

} // namespace ravelin
