/*
 * Holds the shop's cards and their ledger lines, both read through the shared store-loaded base.
 * The ledger also takes changes: links already stored are laid over the held lines, while a new
 * category is written to the store first, may then make a rule, and ends with the ledger read
 * again.
 */
#include "providers/payables/credit_card_providers.h"

#include "platform/error.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

const state::NotifierProvider<CreditCardLedgerNotifier> creditCardLedgerProvider(QStringLiteral("creditCardLedgerProvider"));
const state::NotifierProvider<CreditCardsNotifier> creditCardsProvider(QStringLiteral("creditCardsProvider"));

CreditCardsNotifier::CreditCardsNotifier()
    : StoreLoadedNotifier(storeIdProvider, creditCardRepositoryProvider, QStringLiteral("credit-cards-load"))
{
}

QCoro::Task<QList<CreditCard>> CreditCardsNotifier::load(const FirestoreCreditCardRepository& repository) const
{
    return repository.getCards();
}

CreditCardLedgerNotifier::CreditCardLedgerNotifier()
    : StoreLoadedNotifier(storeIdProvider, creditCardRepositoryProvider, QStringLiteral("credit-card-ledger-load"))
{
}

void CreditCardLedgerNotifier::applyLinks(const QList<LedgerInvoiceLink>& links)
{
    // Works on a copy and sets it only when a line changed, so links that alter nothing cause no
    // new state. The callback is empty because a card line needs nothing more done to it here.
    QList<CreditCardLedgerEntry> lines = state();
    if (applyLedgerLinks(lines, links, [](CreditCardLedgerEntry&) {}))
        setState(std::move(lines));
}

QCoro::Task<> CreditCardLedgerNotifier::updateCategory(QString lineId, BankCategory category, LedgerCategoryChange change)
{
    // The notifier may be gone by the time a write has finished; the guarded pointer tells before
    // the reload.
    QPointer self(this);
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreCreditCardRepository> repository = this->repository();
    co_await repository->categoriseLedgerLine(lineId, category, categoryWriteOf(change));
    if (change.autoAssign) {
        // Stays empty when the ledger does not hold the line, which is different from a line whose
        // description is empty.
        std::optional<QString> description;
        for (const CreditCardLedgerEntry& line : state()) {
            if (line.id == lineId)
                description = line.description;
        }
        // The description matters only when no pattern was given. By now the category is stored,
        // as the message says, and the throw passes over both the rule and the reload.
        if (!change.pattern && !description)
            throw Error(QStringLiteral("The card line was categorised, but no rule was made from it: it is not in the card ledger."));
        co_await container.notifier(bankCategoryRulesProvider).save(ruleMadeBy(change, category, description.value_or(QString())));
    }
    if (self)
        co_await self->reload();
}

QCoro::Task<QList<CreditCardLedgerEntry>> CreditCardLedgerNotifier::load(const FirestoreCreditCardRepository& repository) const
{
    return repository.getLedger();
}

} // namespace ravelin
