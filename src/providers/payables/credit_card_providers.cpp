#include "providers/payables/credit_card_providers.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_credit_card_repository.h"

namespace ravelin {

const state::NotifierProvider<CreditCardLedgerNotifier> creditCardLedgerProvider(QStringLiteral("creditCardLedgerProvider"));

CreditCardLedgerNotifier::CreditCardLedgerNotifier()
    : StoreLoadedNotifier(storeIdProvider, creditCardRepositoryProvider, QStringLiteral("credit-card-ledger-load"))
{
}

QCoro::Task<QList<CreditCardLedgerEntry>> CreditCardLedgerNotifier::load(const FirestoreCreditCardRepository& repository) const
{
    return repository.getLedger();
}

} // namespace ravelin
