/*
 * Adds the purchasing repositories and the supplier orders list to the registry's tables, and
 * leaves out routes, settings and open work.
 */
#include "providers/purchasing/purchasing_area.h"

#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_orders_provider.h"

namespace ravelin {

void registerPurchasingArea(AreaRegistry& registry)
{
    addPurchasingRepositories(registry.repositories());
    FullSyncLists& fullSync = registry.fullSync();
    fullSync.add(supplierOrdersProvider);
}

} // namespace ravelin
