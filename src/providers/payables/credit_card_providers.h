#pragma once

#include "models/payables/credit_card_ledger_entry.h"
#include "models/payables/ledger_links.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestoreCreditCardRepository;

// Every card's ledger lines, oldest first. Loaded once per build while the store id is
// set.
class CreditCardLedgerNotifier : public StoreLoadedNotifier<QList<CreditCardLedgerEntry>, FirestoreCreditCardRepository> {
    Q_OBJECT
public:
    CreditCardLedgerNotifier();

    // Reads the whole card ledger again and makes it the state. Failures reach the caller.
    QCoro::Task<> reload() { return loadAgain(); }
    // Lays links just written by FirestoreCreditCardRepository::batchUpdateLedgerMatchedInvoice
    // over the held lines, sparing a whole reload.
    void applyLinks(const QList<LedgerInvoiceLink>& links);

protected:
    QCoro::Task<QList<CreditCardLedgerEntry>> load(const FirestoreCreditCardRepository& repository) const override;
};

extern const state::NotifierProvider<CreditCardLedgerNotifier> creditCardLedgerProvider;

} // namespace ravelin
