#include "providers/payables/loans_provider.h"

#include "providers/repository_providers.h"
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
