#pragma once

#include "models/bank_category.h"
#include "models/payables/credit_card.h"
#include "models/payables/credit_card_ledger_entry.h"
#include "models/payables/ledger_links.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestoreCreditCardRepository;
struct LedgerCategoryChange;

// The shop's credit cards, by name; empty until loaded once for the current store.
class CreditCardsNotifier : public StoreLoadedNotifier<QList<CreditCard>, FirestoreCreditCardRepository> {
    Q_OBJECT
public:
    CreditCardsNotifier();

    using StoreLoadedNotifier::ensureLoaded;

protected:
    QCoro::Task<QList<CreditCard>> load(const FirestoreCreditCardRepository& repository) const override;
};

extern const state::NotifierProvider<CreditCardsNotifier> creditCardsProvider;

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
    // Books the line to the category as a person did (BankLedgerNotifier::updateCategory
    // writes a bank line alike): its custom category, VAT and exemption as given, the
    // rest removed; with autoAssign a new rule is saved from the pattern (else the line's
    // description) with the supplier. Then the card ledger is read again. Failures reach
    // the caller; what was written before stays.
    QCoro::Task<> updateCategory(QString lineId, BankCategory category, LedgerCategoryChange change);

protected:
    QCoro::Task<QList<CreditCardLedgerEntry>> load(const FirestoreCreditCardRepository& repository) const override;
};

extern const state::NotifierProvider<CreditCardLedgerNotifier> creditCardLedgerProvider;

} // namespace ravelin
