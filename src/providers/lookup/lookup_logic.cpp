/*
 * Registers the lookup area's API key setting alone, with no routes, for use without the screens.
 */
#include "providers/lookup/lookup_logic.h"

#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/lookup/lookup_settings.h"
#include "providers/lookup/prices_api_key_provider.h"

namespace ravelin {

void registerLookupLogic(AreaRegistry& registry)
{
    registry.settings().add<pricesApiKeyProvider>(lookup_settings::kPricesApiKey);
}

} // namespace ravelin
