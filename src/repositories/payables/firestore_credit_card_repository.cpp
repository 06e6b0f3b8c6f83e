/*
 * Reads cards and card ledger lines, and changes the category and the matched invoice of lines
 * already stored. A change to one line goes straight to the store as an update, while changes to
 * many lines are built as a list of writes and handed to commitBatches. The invoice-link methods
 * leave the work to the ledger helpers and supply this class's collection path and field name.
 */
#include "repositories/payables/firestore_credit_card_repository.h"

#include "repositories/payables/ledger_link_writes.h"
#include "repositories/record_reads.h"

namespace ravelin {

platform::Query FirestoreCreditCardRepository::ledgerQuery() const
{
    return platform::Query(collection(kLedger)).orderBy(CreditCardLedgerEntry::kDate);
}

QCoro::Task<QList<CreditCardLedgerEntry>> FirestoreCreditCardRepository::getLedger() const
{
    return repository::readAll<CreditCardLedgerEntry>(storeHandle(), ledgerQuery());
}

QCoro::Task<> FirestoreCreditCardRepository::updateLedgerCategory(QString lineId, BankCategory category) const
{
    const auto documents = storeForWrite();
    // The category is stored by its name. Since only this field is named, whatever else the line's
    // categorisation holds stays; categoriseLedgerLine is the one that also writes or removes
    // those fields.
    QVariantMap fields{{CreditCardLedgerEntry::kCategoryId, bankCategoryName(category)}};
    co_await documents->update(document(kLedger, lineId), std::move(fields));
}

QCoro::Task<> FirestoreCreditCardRepository::categoriseLedgerLine(
    QString lineId, BankCategory category, LedgerCategoryWrite write) const
{
    const auto documents = storeForWrite();
    co_await documents->update(document(kLedger, lineId), ledger::categoryFields<CreditCardLedgerEntry>(category, write));
}

platform::Query FirestoreCreditCardRepository::cardsQuery() const
{
    return platform::Query(collection(kCards)).orderBy(CreditCard::kName);
}

QCoro::Task<QList<CreditCard>> FirestoreCreditCardRepository::getCards() const
{
    return repository::readAll<CreditCard>(storeHandle(), cardsQuery());
}

QCoro::Task<ledger::StoredLineLink> FirestoreCreditCardRepository::storedLineLink(QString lineId) const
{
    // This is not a coroutine itself: it passes on the helper's task, and the caller awaits that.
    return ledger::storedLineLink(storeHandle(), document(kLedger, lineId), CreditCardLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<std::optional<QString>> FirestoreCreditCardRepository::storedMatchedInvoice(QString lineId) const
{
    return ledger::storedMatchedInvoice(storeHandle(), document(kLedger, lineId), CreditCardLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<QHash<QString, QString>> FirestoreCreditCardRepository::storedMatchedInvoices(QStringList lineIds) const
{
    return ledger::storedMatchedInvoices(
        storeHandle(), collection(kLedger), std::move(lineIds), CreditCardLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<> FirestoreCreditCardRepository::batchUpdateLedgerMatchedInvoice(QList<LedgerInvoiceLink> links) const
{
    // With no links the method ends here, so commitBatches is never called with an empty list.
    if (links.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes = matchedInvoiceWrites(links);
    co_await commitBatches(std::move(writes));
}

QList<platform::WriteBuilder> FirestoreCreditCardRepository::matchedInvoiceWrites(const QList<LedgerInvoiceLink>& links) const
{
    // Also used by batchUpdateLedgerMatchedInvoice, so a link committed by a caller with its own
    // writes takes the same form as one committed here.
    return ledger::matchedInvoiceWrites(collection(kLedger), links, CreditCardLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<> FirestoreCreditCardRepository::batchClearLedgerMatchedInvoices(QStringList lineIds) const
{
    if (lineIds.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes =
        ledger::fieldRemovals(collection(kLedger), lineIds, CreditCardLedgerEntry::kMatchedInvoiceId);
    co_await commitBatches(std::move(writes));
}

QList<RepositoryQuery> FirestoreCreditCardRepository::queries() const
{
    return {{QStringLiteral("card ledger by date"), ledgerQuery()}, {QStringLiteral("credit cards by name"), cardsQuery()}};
}

} // namespace ravelin
