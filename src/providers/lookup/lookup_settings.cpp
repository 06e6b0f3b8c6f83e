/*
 * Ties the API key's provider to its settings row in the collection it is given.
 */
#include "providers/lookup/lookup_settings.h"

#include "providers/area_settings.h"
#include "providers/lookup/prices_api_key_provider.h"

namespace ravelin {

void addLookupSettings(AreaSettings& settings) { settings.add<pricesApiKeyProvider>(lookup_settings::kPricesApiKey); }

} // namespace ravelin
