/*
 * Enters the suppliers in the shared registry: their repositories, four providers for the
 * full-sync lists, their settings, and the fields by which other collections name a supplier.
 * SuppliersNotifier::deduplicateByName reads those fields back and keeps a duplicate that is still
 * named through one of them. A new kind of record that holds a supplier id therefore needs its own
 * entry here, or the merging of duplicates does not look at it.
 */
#include "providers/suppliers/suppliers_logic.h"

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier_product.h"
#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/suppliers/suppliers_repositories.h"
#include "providers/suppliers/suppliers_settings.h"
#include "repositories/record_references.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

namespace ravelin {

using namespace navigation;

void registerSuppliersLogic(AreaRegistry& registry)
{
    addSuppliersRepositories(registry.repositories());
    FullSyncLists& fullSync = registry.fullSync();
    fullSync.add(suppliersProvider);
    fullSync.add(supplierCatalogueProvider);
    fullSync.add(parsingTemplatesProvider);
    fullSync.add(reorderThresholdsProvider);
    addSuppliersSettings(registry.settings());
    RecordReferences& references = registry.references();
    // The first argument is the collection referred to, the second the one whose records refer to
    // it, the third the key that holds the supplier's id.
    references.add(FirestoreSupplierRepository::kCollection, FirestoreSupplierCatalogueRepository::kCollection,
        SupplierProduct::kSupplierIdKey);
    references.add(FirestoreSupplierRepository::kCollection, FirestoreReorderThresholdRepository::kThresholds,
        ReorderThreshold::kSupplierId);
    references.add(FirestoreSupplierRepository::kCollection, FirestoreDueDiligenceRepository::kChecks,
        DueDiligenceCheck::kSupplierId);
    references.add(FirestoreSupplierRepository::kCollection, FirestoreDueDiligenceRepository::kCompanyRecords,
        CompanyRecord::kSupplierId);
}

} // namespace ravelin
