/*
 * Supplies the capital advance and its transactions by giving the shared store-loaded base the
 * store id, the repository and a load label, and answering its load call with the matching
 * repository read.
 */
#include "providers/payables/capital_providers.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_capital_repository.h"

namespace ravelin {

const state::NotifierProvider<CapitalNotifier> capitalProvider(QStringLiteral("capitalProvider"));
const state::NotifierProvider<CapitalTransactionsNotifier> capitalTransactionsProvider(
    QStringLiteral("capitalTransactionsProvider"));

CapitalNotifier::CapitalNotifier()
    : StoreLoadedNotifier(storeIdProvider, capitalRepositoryProvider, QStringLiteral("capital-load"))
{
}

QCoro::Task<std::optional<CapitalLoan>> CapitalNotifier::load(const FirestoreCapitalRepository& repository) const
{
    // No coroutine of its own: the repository's task is handed straight back, so a failed read
    // reaches whoever awaits the load.
    return repository.getCapital();
}

CapitalTransactionsNotifier::CapitalTransactionsNotifier()
    : StoreLoadedNotifier(storeIdProvider, capitalRepositoryProvider, QStringLiteral("capital-transactions-load"))
{
}

QCoro::Task<QList<CapitalTransaction>> CapitalTransactionsNotifier::load(
    const FirestoreCapitalRepository& repository) const
{
    return repository.getTransactions();
}

} // namespace ravelin
