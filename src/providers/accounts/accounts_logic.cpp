/*
 * Enters the accounts area in the registry: first its settings rows, then the location roles'
 * reload under their store configuration key, and last its repositories.
 */
#include "providers/accounts/accounts_logic.h"

#include "models/store_configuration.h"
#include "providers/accounts/accounts_repositories.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"

namespace ravelin {

void registerAccountsLogic(AreaRegistry& registry)
{
    addAccountsSettings(registry.settings());
    // The location roles the store configuration shares.
    registry.settings().addPart(StoreConfiguration::kLocationRoles, reloadHolder<locationRolesProvider>);
    addAccountsRepositories(registry.repositories());
}

} // namespace ravelin
