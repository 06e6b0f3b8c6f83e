#pragma once

#include "models/payables/credit_card.h"
#include "models/payables/credit_card_ledger_entry.h"
#include "models/payables/ledger_links.h"
#include "repositories/firestore_repository.h"
#include "repositories/payables/ledger_link_writes.h"

#include <QHash>
#include <QList>

#include <optional>
#include <QStringList>

namespace ravelin {

// Credit cards, their statements with lines, and the card ledger.
class FirestoreCreditCardRepository : public FirestoreRepository {
public:
    static inline const QString kCards = QStringLiteral("cc_cards");
    static inline const QString kStatements = QStringLiteral("cc_statements");
    static inline const QString kTransactions = QStringLiteral("transactions");
    static inline const QString kLedger = QStringLiteral("cc_ledger");

    FirestoreCreditCardRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every card's lines, oldest date first.
    QCoro::Task<QList<CreditCardLedgerEntry>> getLedger() const;
    // Books the stored line to the category, and writes categoryId alone. Fails when the
    // line is not stored.
    QCoro::Task<> updateLedgerCategory(QString lineId, BankCategory category) const;
    // Books the stored line to the category as given, removing what is not given.
    QCoro::Task<> categoriseLedgerLine(QString lineId, BankCategory category, LedgerCategoryWrite write) const;
    // The cards, by name.
    QCoro::Task<QList<CreditCard>> getCards() const;
    // The invoice the stored line is matched to now; none when it names none or is
    // not stored.
    QCoro::Task<std::optional<QString>> storedMatchedInvoice(QString lineId) const;
    // The stored line's link with its version, for a write held to the line as read.
    QCoro::Task<ledger::StoredLineLink> storedLineLink(QString lineId) const;
    // The same for many lines, read 30 at a time: each stored line that names an
    // invoice, with that invoice.
    QCoro::Task<QHash<QString, QString>> storedMatchedInvoices(QStringList lineIds) const;
    // Each line's matched invoice set, in the order given; an update, so a line that is
    // not stored fails its batch. Nothing for no links.
    QCoro::Task<> batchUpdateLedgerMatchedInvoice(QList<LedgerInvoiceLink> links) const;
    // The writes of batchUpdateLedgerMatchedInvoice, one per link, for a caller that
    // commits them with writes of its own.
    QList<platform::WriteBuilder> matchedInvoiceWrites(const QList<LedgerInvoiceLink>& links) const;
    // Each line's matched invoice removed. Nothing for no lines.
    QCoro::Task<> batchClearLedgerMatchedInvoices(QStringList lineIds) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query ledgerQuery() const;
    platform::Query cardsQuery() const;
};

} // namespace ravelin
