/*
 * Defines the providers of the pricing repositories through the shared repositoryProvider template
 * and hands them to the areas' collection. Both registerPricingArea and registerPricingLogic call
 * addPricingRepositories, so the two set-ups get the same repositories.
 */
#include "providers/pricing/pricing_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/pricing/firestore_advent_repository.h"
#include "repositories/pricing/firestore_price_audit_repository.h"
#include "repositories/pricing/firestore_price_label_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestorePriceLabelRepository>> priceLabelRepositoryProvider =
    repositoryProvider<FirestorePriceLabelRepository>("priceLabelRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePriceAuditRepository>> priceAuditRepositoryProvider =
    repositoryProvider<FirestorePriceAuditRepository>("priceAuditRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreAdventRepository>> adventRepositoryProvider =
    repositoryProvider<FirestoreAdventRepository>("adventRepositoryProvider");

// Passes on the providers, not repository instances. A new pricing repository needs a line here as
// well as its definition above.
void addPricingRepositories(AreaRepositories& repositories)
{
    repositories.add(priceLabelRepositoryProvider);
    repositories.add(priceAuditRepositoryProvider);
    repositories.add(adventRepositoryProvider);
}

} // namespace ravelin
