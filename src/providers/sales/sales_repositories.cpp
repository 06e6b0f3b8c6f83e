/*
 * Defines the sales area's two repository providers through the shared repositoryProvider helper
 * and enters both in the areas' list.
 */
#include "providers/sales/sales_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "repositories/sales/firestore_payment_rates_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreDismissedAlertsRepository>> dismissedAlertsRepositoryProvider =
    repositoryProvider<FirestoreDismissedAlertsRepository>("dismissedAlertsRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePaymentRatesRepository>> paymentRatesRepositoryProvider =
    repositoryProvider<FirestorePaymentRatesRepository>("paymentRatesRepositoryProvider");

// A repository added to this area needs its provider defined above and a line here, or the areas'
// list will not hold it.
void addSalesRepositories(AreaRepositories& repositories)
{
    repositories.add(dismissedAlertsRepositoryProvider);
    repositories.add(paymentRatesRepositoryProvider);
}

} // namespace ravelin
