#include "providers/accounts/accounts_logic.h"

#include "providers/area_registry.h"

namespace ravelin {

void registerAccountsLogic(AreaRegistry&) {}

} // namespace ravelin
