/*
 * Builds the document writes that link ledger lines to invoices or unlink them, and reads back
 * which invoice a line is matched to. The builders write nothing themselves: each is a function
 * that adds its update when given a batch, so the caller decides which writes are committed
 * together. The name of the linking field is passed in, so the same code serves different ledgers.
 */
#include "repositories/payables/ledger_link_writes.h"

#include "platform/document_store/field_value.h"

namespace ravelin::ledger {

namespace {
// The path and fields are held by value, because the builder may run long after the arguments are
// gone.
platform::WriteBuilder updatingField(QString path, QString field, QVariant value)
{
    return [path = std::move(path), fields = QVariantMap{{field, value}}](platform::WriteBatch& batch) {
        batch.update(path, fields);
    };
}
} // namespace

QList<platform::WriteBuilder> matchedInvoiceWrites(
    const QString& ledgerPath, const QList<LedgerInvoiceLink>& links, const QString& field)
{
    QList<platform::WriteBuilder> writes;
    writes.reserve(links.size());
    for (const LedgerInvoiceLink& link : links)
        writes.append(updatingField(ledgerPath + u'/' + link.lineId, field, link.invoiceId));
    return writes;
}

QList<platform::WriteBuilder> linkWrites(const QString& ledgerPath, const QList<LedgerInvoiceLink>& links,
    const QString& field, const QStringList& removed)
{
    QList<platform::WriteBuilder> writes;
    writes.reserve(links.size());
    for (const LedgerInvoiceLink& link : links) {
        QVariantMap fields{{field, link.invoiceId}};
        // The removals share the link's update, so both take effect together. A name in removed
        // equal to field would replace the invoice id just set, as insert overwrites.
        for (const QString& name : removed)
            fields.insert(name, platform::FieldValue::deleteField());
        writes.append([path = ledgerPath + u'/' + link.lineId, fields = std::move(fields)](platform::WriteBatch& batch) {
            batch.update(path, fields);
        });
    }
    return writes;
}

QList<platform::WriteBuilder> fieldRemovals(const QString& ledgerPath, const QStringList& lineIds, const QString& field)
{
    QList<platform::WriteBuilder> writes;
    writes.reserve(lineIds.size());
    for (const QString& id : lineIds)
        writes.append(updatingField(ledgerPath + u'/' + id, field, platform::FieldValue::deleteField()));
    return writes;
}

QCoro::Task<StoredLineLink> storedLineLink(std::shared_ptr<platform::DocumentStore> store, QString linePath, QString field)
{
    const platform::DocumentSnapshot line = co_await store->get(std::move(linePath));
    StoredLineLink stored;
    stored.exists = line.exists;
    stored.updateTime = line.updateTime;
    // A missing field gives an invalid QVariant, which fails the string test below and so leaves
    // the line unmatched.
    const QVariant matched = line.data.value(field);
    if (line.exists && matched.typeId() == QMetaType::QString && !matched.toString().isEmpty())
        stored.matchedInvoiceId = matched.toString();
    co_return stored;
}

// Ties a write to the version of the document read earlier, such as the updateTime from
// storedLineLink. requireUpdateTime is given no path, so it is called straight after the write it
// belongs to.
platform::WriteBuilder heldToVersion(platform::WriteBuilder write, QString updateTime)
{
    return [write = std::move(write), updateTime = std::move(updateTime)](platform::WriteBatch& batch) {
        write(batch);
        batch.requireUpdateTime(updateTime);
    };
}

// None means either a missing line or an unmatched one; storedLineLink tells the two apart through
// exists.
QCoro::Task<std::optional<QString>> storedMatchedInvoice(
    std::shared_ptr<platform::DocumentStore> store, QString linePath, QString field)
{
    const StoredLineLink stored = co_await storedLineLink(std::move(store), std::move(linePath), std::move(field));
    co_return stored.matchedInvoiceId;
}

QCoro::Task<QHash<QString, QString>> storedMatchedInvoices(
    std::shared_ptr<platform::DocumentStore> store, QString ledgerPath, QStringList lineIds, QString field)
{
    // Firestore takes at most 30 values in an "in" filter, so 65 distinct ids are read in lookups
    // of 30, 30 and 5, one after another. An empty list reads nothing.
    constexpr qsizetype kIdsPerLookup = 30;
    QHash<QString, QString> matched;
    lineIds.removeDuplicates();
    for (qsizetype at = 0; at < lineIds.size(); at += kIdsPerLookup) {
        QVariantList ids;
        for (const QString& id : lineIds.mid(at, kIdsPerLookup))
            ids.append(id);
        const platform::QuerySnapshot snapshot =
            co_await store->get(platform::Query(ledgerPath).where(platform::Query::kDocumentId, platform::Query::Op::In, ids));
        for (const platform::DocumentSnapshot& line : snapshot.documents) {
            const QVariant invoice = line.data.value(field);
            // Lines that are missing, or whose field is empty or no string, get no entry, so
            // callers must not expect a key for every id.
            if (invoice.typeId() == QMetaType::QString && !invoice.toString().isEmpty())
                matched.insert(line.id, invoice.toString());
        }
    }
    co_return matched;
}

} // namespace ravelin::ledger
