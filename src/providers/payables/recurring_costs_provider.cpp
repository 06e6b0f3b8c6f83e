/*
 * Wires the recurring costs list to the current store through StoreLoadedNotifier. load passes on
 * the repository's rows unchanged, so their order and the presence of inactive costs are decided
 * there, not here.
 */
#include "providers/payables/recurring_costs_provider.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_recurring_costs_repository.h"

namespace ravelin {

const state::NotifierProvider<RecurringCostsNotifier> recurringCostsProvider(QStringLiteral("recurringCostsProvider"));

RecurringCostsNotifier::RecurringCostsNotifier()
    : StoreLoadedNotifier(storeIdProvider, recurringCostsRepositoryProvider, QStringLiteral("recurring-costs-load"))
{
}

QCoro::Task<QList<RecurringCost>> RecurringCostsNotifier::load(
    const FirestoreRecurringCostsRepository& repository) const
{
    return repository.getAll();
}

} // namespace ravelin
