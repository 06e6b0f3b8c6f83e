#include "screens/auth/accounts_area.h"

#include "providers/area_registry.h"
#include "providers/accounts/accounts_logic.h"

namespace ravelin {

void registerAccountsArea(AreaRegistry& registry)
{
    registerAccountsLogic(registry);
}

} // namespace ravelin
