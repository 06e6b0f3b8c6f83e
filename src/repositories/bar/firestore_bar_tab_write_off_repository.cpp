#include "repositories/bar/firestore_bar_tab_write_off_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/document_store.h"
#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<> FirestoreBarTabWriteOffRepository::create(BarTabWriteOff writeOff) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kCollection, writeOff.id), writeOff.toMap());
}

QCoro::Task<QList<BarTabWriteOff>> FirestoreBarTabWriteOffRepository::getAll() const
{
    return repository::readAll<BarTabWriteOff>(storeHandle(), allQuery());
}

QCoro::Task<> FirestoreBarTabWriteOffRepository::markReinstated(QString id, QDateTime at) const
{
    const auto documents = storeForWrite();
    QVariantMap fields;
    fields.insert(BarTabWriteOff::kStatus, stored::enumName(WriteOffStatus::reinstated, kWriteOffStatusNames));
    fields.insert(BarTabWriteOff::kReinstatedAt, stored::isoText(at));
    co_await documents->update(document(kCollection, id), std::move(fields));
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
