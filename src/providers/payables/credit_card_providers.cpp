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

void CreditCardLedgerNotifier::applyLinks(const QList<LedgerInvoiceLink>& links)
{
    QList<CreditCardLedgerEntry> lines = state();
    if (applyLedgerLinks(lines, links, [](CreditCardLedgerEntry&) {}))
        setState(std::move(lines));
}

QCoro::Task<QList<CreditCardLedgerEntry>> CreditCardLedgerNotifier::load(const FirestoreCreditCardRepository& repository) const
{
    return repository.getLedger();
}

} // namespace ravelin
