#include "providers/pricing/pricing_area.h"

#include "providers/area_registry.h"
#include "providers/pricing/pricing_repositories.h"

namespace ravelin {

void registerPricingArea(AreaRegistry& registry)
{
    addPricingRepositories(registry.repositories());
}

} // namespace ravelin
