#include "providers/people/people_area.h"

#include "models/store_configuration.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/people/shop_hours_provider.h"

namespace ravelin {

void registerPeopleArea(AreaRegistry& registry)
{
    // The shop hours travel with the store configuration, kept by the mirror under
    // their own keys.
    registry.settings().addPart(StoreConfiguration::kShopHours, reloadHolder<shopHoursConfigProvider>);
}

} // namespace ravelin
