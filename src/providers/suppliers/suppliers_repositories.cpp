#include "providers/suppliers/suppliers_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "repositories/suppliers/firestore_mapping_config_repository.h"
#include "repositories/suppliers/firestore_parsing_template_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "repositories/suppliers/firestore_supplier_references_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreReorderThresholdRepository>> reorderThresholdRepositoryProvider =
    repositoryProvider<FirestoreReorderThresholdRepository>("reorderThresholdRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreSupplierRepository>> supplierRepositoryProvider =
    repositoryProvider<FirestoreSupplierRepository>("supplierRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreSupplierCatalogueRepository>> supplierCatalogueRepositoryProvider =
    repositoryProvider<FirestoreSupplierCatalogueRepository>("supplierCatalogueRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreSupplierReferencesRepository>> supplierReferencesRepositoryProvider =
    repositoryProvider<FirestoreSupplierReferencesRepository>("supplierReferencesRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreDueDiligenceRepository>> dueDiligenceRepositoryProvider =
    repositoryProvider<FirestoreDueDiligenceRepository>("dueDiligenceRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreMappingConfigRepository>> mappingConfigRepositoryProvider =
    repositoryProvider<FirestoreMappingConfigRepository>("mappingConfigRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreParsingTemplateRepository>> parsingTemplateRepositoryProvider =
    repositoryProvider<FirestoreParsingTemplateRepository>("parsingTemplateRepositoryProvider");

void addSuppliersRepositories(AreaRepositories& repositories)
{
    repositories.add(reorderThresholdRepositoryProvider);
    repositories.add(supplierRepositoryProvider);
    repositories.add(supplierCatalogueRepositoryProvider);
    repositories.add(supplierReferencesRepositoryProvider);
    repositories.add(dueDiligenceRepositoryProvider);
    repositories.add(mappingConfigRepositoryProvider);
    repositories.add(parsingTemplateRepositoryProvider);
}

} // namespace ravelin
