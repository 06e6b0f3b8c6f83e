/*
 * Binds the loans list to the current store: the notifier gives its base the store id and
 * repository providers, and load supplies the rows the base holds.
 */
#include "providers/payables/loans_provider.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_loan_repository.h"

namespace ravelin {

const state::NotifierProvider<LoansNotifier> loansProvider(QStringLiteral("loansProvider"));

LoansNotifier::LoansNotifier()
    : StoreLoadedNotifier(storeIdProvider, loanRepositoryProvider, QStringLiteral("loans-load"))
{
}

QCoro::Task<QList<Loan>> LoansNotifier::load(const FirestoreLoanRepository& repository) const
{
    return repository.getAll();
}

} // namespace ravelin
