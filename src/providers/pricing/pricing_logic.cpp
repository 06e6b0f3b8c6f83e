#include "providers/pricing/pricing_logic.h"

#include "providers/area_registry.h"
#include "providers/pricing/pricing_repositories.h"

namespace ravelin {

void registerPricingLogic(AreaRegistry& registry)
{
    addPricingRepositories(registry.repositories());
}

} // namespace ravelin
