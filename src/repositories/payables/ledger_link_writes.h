#pragma once

#include "models/bank_category.h"
#include "models/payables/ledger_links.h"
#include "platform/document_store/document_store.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/write_batch.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

// How a ledger line's category is written by hand or by a rule: whether a rule gave
// it, its custom category, its VAT and whether it carries none. What is not given is
// removed from the line.
struct LedgerCategoryWrite {
    bool autoAssigned = false;
    std::optional<QString> customCategoryId;
    std::optional<double> vatAmount;
    bool vatExempt = false;
};

} // namespace ravelin

// The writes the bank and card ledgers share for their lines' links and categories.
namespace ravelin::ledger {

// The fields an update of a line of the ledger's record (BankLedgerEntry,
// CreditCardLedgerEntry) writes for its category.
template <typename Entry>
QVariantMap categoryFields(BankCategory category, const LedgerCategoryWrite& write)
{
    const QVariant removed = platform::FieldValue::deleteField();
    return {{Entry::kCategoryId, bankCategoryName(category)}, {Entry::kAutoAssigned, write.autoAssigned},
        {Entry::kCustomCategoryId, write.customCategoryId ? QVariant(*write.customCategoryId) : removed},
        {Entry::kVatAmount, write.vatAmount ? QVariant(*write.vatAmount) : removed},
        {Entry::kVatExempt, write.vatExempt ? QVariant(true) : removed}};
}

// For each link, an update of its line's document in the ledger collection setting the
// field to the invoice id.
QList<platform::WriteBuilder> matchedInvoiceWrites(
    const QString& ledgerPath, const QList<LedgerInvoiceLink>& links, const QString& field);
// For each link, one update of its line's document setting the field to the invoice id
// and removing the fields named.
QList<platform::WriteBuilder> linkWrites(const QString& ledgerPath, const QList<LedgerInvoiceLink>& links,
    const QString& field, const QStringList& removed);
// For each line, an update of its document removing the field.
QList<platform::WriteBuilder> fieldRemovals(const QString& ledgerPath, const QStringList& lineIds, const QString& field);

// A ledger line as a one-off read found it: whether it is stored, the invoice it is
// matched to, and its version, for a write held to the line as read
// (WriteBatch::requireUpdateTime); the version is empty while a write of this device to
// the line is still on its way.
struct StoredLineLink {
    bool exists = false;
    std::optional<QString> matchedInvoiceId;
    QString updateTime;
};
QCoro::Task<StoredLineLink> storedLineLink(std::shared_ptr<platform::DocumentStore> store, QString linePath, QString field);
// The write, applied only while the document it writes last still has the version.
platform::WriteBuilder heldToVersion(platform::WriteBuilder write, QString updateTime);

// The invoice the stored line is matched to now, read from the store; none when the
// line names none or is not stored.
QCoro::Task<std::optional<QString>> storedMatchedInvoice(
    std::shared_ptr<platform::DocumentStore> store, QString linePath, QString field);
// The same for many lines of the ledger collection, looked up 30 at a time, one query
// after another: each stored line that names an invoice, with that invoice.
QCoro::Task<QHash<QString, QString>> storedMatchedInvoices(
    std::shared_ptr<platform::DocumentStore> store, QString ledgerPath, QStringList lineIds, QString field);

} // namespace ravelin::ledger
