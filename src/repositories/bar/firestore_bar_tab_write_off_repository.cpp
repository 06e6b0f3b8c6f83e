/*
 * Stores write-offs and moves them between written off and reinstated. Creating never replaces a
 * stored record, and reinstating is tied to the version read, so that one device's change is not
 * undone or repeated by another. Listing uses the same query that queries() reports.
 */
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/document_store.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<> FirestoreBarTabWriteOffRepository::create(BarTabWriteOff writeOff) const
{
    const auto documents = storeForWrite();
    const QString path = document(kCollection, writeOff.id);
    bool exists = false;
    try {
        co_await documents->create(path, writeOff.toMap());
    } catch (const platform::WritePreconditionError&) {
        // Only noted here, since C++ forbids co_await inside a catch handler; the follow-up read
        // comes after it.
        exists = true;
    }
    if (!exists)
        co_return;
    // Stored before (its answer lost, or a kept copy stored again): another device may
    // have reinstated it since, which a second write must not undo.
    const platform::DocumentSnapshot stored = co_await documents->get(path);
    // Removed between the refused create and this read: failing keeps the caller from taking the
    // write-off as stored.
    if (!stored.exists)
        throw Error(QStringLiteral("The write-off could not be stored: it was there and is gone."));
}

QCoro::Task<QList<BarTabWriteOff>> FirestoreBarTabWriteOffRepository::getAll() const
{
    return repository::readAll<BarTabWriteOff>(storeHandle(), allQuery());
}

QCoro::Task<bool> FirestoreBarTabWriteOffRepository::markReinstated(QString id, QDateTime at) const
{
    const auto documents = storeForWrite();
    const QString path = document(kCollection, id);
    // Each round reads afresh and ends in a result or an exception, unless another write came
    // first. Say devices A and B both read the record as written off: A commits, B's commit fails
    // its condition, B reads again, finds it reinstated and returns false. So only one of them
    // gets true.
    for (;;) {
        const platform::DocumentSnapshot stored = co_await documents->get(path);
        if (!stored.exists)
            throw Error(QStringLiteral("The write-off is no longer in the store."));
        if (BarTabWriteOff::fromMap(stored.data).status != WriteOffStatus::writtenOff)
            co_return false;
        QVariantMap fields;
        fields.insert(BarTabWriteOff::kStatus, stored::enumName(WriteOffStatus::reinstated, kWriteOffStatusNames));
        fields.insert(BarTabWriteOff::kReinstatedAt, stored::isoText(at));
        platform::WriteBatch batch;
        // Status and time change together, and only if the document is still the one just judged.
        batch.update(path, std::move(fields)).requireUpdateTime(stored.updateTime);
        bool changedMeanwhile = false;
        try {
            co_await documents->commit(std::move(batch));
        } catch (const platform::WritePreconditionError&) {
            changedMeanwhile = true;
        }
        if (!changedMeanwhile)
            co_return true;
    }
}

// Reverses both fields markReinstated() sets: the status goes back and the time is deleted rather
// than left blank, so no trace of the mark remains.
QCoro::Task<> FirestoreBarTabWriteOffRepository::unmarkReinstated(QString id) const
{
    const auto documents = storeForWrite();
    const QString path = document(kCollection, id);
    QVariantMap fields;
    fields.insert(BarTabWriteOff::kStatus, stored::enumName(WriteOffStatus::writtenOff, kWriteOffStatusNames));
    fields.insert(BarTabWriteOff::kReinstatedAt, platform::FieldValue::deleteField());
    co_await documents->update(path, std::move(fields));
}

platform::Query FirestoreBarTabWriteOffRepository::allQuery() const
{
    return platform::Query(collection(kCollection)).orderBy(BarTabWriteOff::kWrittenOffAt, platform::Query::Direction::Descending);
}

QList<RepositoryQuery> FirestoreBarTabWriteOffRepository::queries() const
{
    return {
        {QStringLiteral("bar tab write-offs, newest first"), allQuery()},
    };
}

} // namespace ravelin
