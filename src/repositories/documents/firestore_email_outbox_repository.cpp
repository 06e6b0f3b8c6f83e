/*
 * Reads, writes and watches e-mail outbox records, with each write tied to the state the caller
 * last saw. A caller asks recordState first, then either creates the record or rewrites it with
 * the update time that read returned. The public methods check the id and build the path or batch,
 * then hand a shared store handle to free coroutines, which therefore do not depend on the
 * repository staying alive.
 */
#include "repositories/documents/firestore_email_outbox_repository.h"

#include "models/stored_fields.h"
#include "platform/error.h"

namespace ravelin {

using platform::Query;

namespace {

QCoro::Task<FirestoreEmailOutboxRepository::RecordState> readState(
    std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    FirestoreEmailOutboxRepository::RecordState state;
    state.exists = snapshot.exists;
    // A missing document also ends up as queued, so callers have to look at `exists` before they
    // rely on the status.
    state.status = emailStatusFromWire(
        stored::optionalText(snapshot.data, EmailOutboxEntry::kStatus));
    state.updateTime = snapshot.updateTime;
    for (const QVariant& address : snapshot.data.value(EmailOutboxEntry::kTo).toList())
        state.to.append(address.toString());
    co_return state;
}

QCoro::Task<> commitBatch(std::shared_ptr<platform::DocumentStore> store, platform::WriteBatch batch)
{
    co_await store->commit(std::move(batch));
}

EmailOutboxRow rowOf(const platform::DocumentSnapshot& document)
{
    EmailOutboxRow row{document.id, std::nullopt, {}};
    try {
        row.entry = EmailOutboxEntry::fromJson(document.id, document.data);
    } catch (const std::exception& e) {
        row.unreadable = errorMessage(e);
    }
    return row;
}

} // namespace

void FirestoreEmailOutboxRepository::requireEmailId(const QString& emailId)
{
    if (emailId.isEmpty() || emailId.contains(u'/'))
        throw Error(QStringLiteral("The email id \"%1\" cannot name an outbox record.").arg(emailId));
}

QCoro::Task<FirestoreEmailOutboxRepository::RecordState> FirestoreEmailOutboxRepository::recordState(
    QString emailId) const
{
    // This method is no coroutine, so a bad id throws here at the call and not when the task is
    // awaited.
    requireEmailId(emailId);
    return readState(storeHandle(), document(kCollection, emailId));
}

QCoro::Task<> FirestoreEmailOutboxRepository::create(QString emailId, QVariantMap record) const
{
    requireEmailId(emailId);
    platform::WriteBatch batch;
    batch.create(document(kCollection, emailId), std::move(record));
    return commitBatch(storeForWrite(), std::move(batch));
}

QCoro::Task<> FirestoreEmailOutboxRepository::rewrite(QString emailId, QVariantMap record, QString updateTime) const
{
    requireEmailId(emailId);
    platform::WriteBatch batch;
    // `updateTime` has to be the one recordState returned for this id; a write made since then
    // fails the commit instead of being overwritten.
    batch.set(document(kCollection, emailId), std::move(record)).requireUpdateTime(updateTime);
    return commitBatch(storeForWrite(), std::move(batch));
}

platform::ListenerRegistration FirestoreEmailOutboxRepository::watchRecent(
    std::function<void(QList<EmailOutboxRow>)> onRows, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        recentQuery(),
        [onRows = std::move(onRows)](const platform::QuerySnapshot& snapshot) {
            QList<EmailOutboxRow> rows;
            rows.reserve(snapshot.documents.size());
            for (const platform::DocumentSnapshot& document : snapshot.documents)
                rows.append(rowOf(document));
            onRows(std::move(rows));
        },
        std::move(onError));
}

Query FirestoreEmailOutboxRepository::recentQuery() const
{
    // The limit applies to the descending order: of 130 records the 100 newest are listed and the
    // 30 oldest are dropped.
    return Query(collection(kCollection)).orderBy(EmailOutboxEntry::kCreatedAt, Query::Direction::Descending).limit(kRecentLimit);
}

QList<RepositoryQuery> FirestoreEmailOutboxRepository::queries() const
{
    return {{QStringLiteral("recent emails"), recentQuery()}};
}

} // namespace ravelin
