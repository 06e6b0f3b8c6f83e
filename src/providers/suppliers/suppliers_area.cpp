/*
 * Enters the suppliers' repositories in the registry and four providers, from the supplier list to
 * the reorder thresholds, in its full-sync lists; it adds no settings and no record references.
 */
#include "providers/suppliers/suppliers_area.h"

#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"

namespace ravelin {

void registerSuppliersArea(AreaRegistry& registry)
{
    addSuppliersRepositories(registry.repositories());
    FullSyncLists& fullSync = registry.fullSync();
    fullSync.add(suppliersProvider);
    fullSync.add(supplierCatalogueProvider);
    fullSync.add(parsingTemplatesProvider);
    fullSync.add(reorderThresholdsProvider);
}

} // namespace ravelin
