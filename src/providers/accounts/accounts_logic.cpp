#include "providers/accounts/accounts_logic.h"

#include "providers/accounts/accounts_repositories.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/area_registry.h"

namespace ravelin {

void registerAccountsLogic(AreaRegistry& registry)
{
    addAccountsSettings(registry.settings());
    addAccountsRepositories(registry.repositories());
}

} // namespace ravelin
