/*
 * Registers the pricing repositories and the new-product label service and no routes, repeating
 * the first two steps of registerPricingArea for programs without screens.
 */
#include "providers/pricing/pricing_logic.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/pricing/queued_new_product_labels.h"

namespace ravelin {

void registerPricingLogic(AreaRegistry& registry)
{
    addPricingRepositories(registry.repositories());
    registry.services().provide<NewProductLabels>(std::make_shared<const QueuedNewProductLabels>());
}

} // namespace ravelin
