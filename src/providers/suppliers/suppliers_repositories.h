#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreDueDiligenceRepository;
class FirestoreMappingConfigRepository;
class FirestoreParsingTemplateRepository;
class FirestoreReorderThresholdRepository;
class FirestoreSupplierCatalogueRepository;
class FirestoreSupplierReferencesRepository;
class FirestoreSupplierRepository;

// The suppliers area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreReorderThresholdRepository>> reorderThresholdRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreSupplierRepository>> supplierRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreSupplierCatalogueRepository>> supplierCatalogueRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreSupplierReferencesRepository>> supplierReferencesRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreDueDiligenceRepository>> dueDiligenceRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreMappingConfigRepository>> mappingConfigRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreParsingTemplateRepository>> parsingTemplateRepositoryProvider;

// Adds each of them to the areas' repositories.
void addSuppliersRepositories(AreaRepositories& repositories);

} // namespace ravelin
