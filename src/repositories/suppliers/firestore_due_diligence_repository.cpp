#include "repositories/suppliers/firestore_due_diligence_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

platform::Query FirestoreDueDiligenceRepository::checksQuery() const
{
    return platform::Query(collection(kChecks)).orderBy(QStringLiteral("checkedAt"), platform::Query::Direction::Descending);
}

platform::ListenerRegistration FirestoreDueDiligenceRepository::watchChecks(
    std::function<void(QList<DueDiligenceCheck>)> onChecks, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<DueDiligenceCheck>(store(), checksQuery(), std::move(onChecks), std::move(onError));
}

QCoro::Task<> FirestoreDueDiligenceRepository::saveCheck(DueDiligenceCheck check) const
{
    const auto store = storeForWrite();
    co_await store->set(document(kChecks, check.id), check.toMap());
}

platform::ListenerRegistration FirestoreDueDiligenceRepository::watchCompanyRecords(
    std::function<void(QList<CompanyRecord>)> onRecords, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<CompanyRecord>(
        store(), platform::Query(collection(kCompanyRecords)), std::move(onRecords), std::move(onError));
}

QCoro::Task<> FirestoreDueDiligenceRepository::saveCompanyRecord(CompanyRecord record) const
{
    const auto store = storeForWrite();
    co_await store->set(document(kCompanyRecords, record.supplierId), record.toMap());
}

QList<RepositoryQuery> FirestoreDueDiligenceRepository::queries() const
{
    return {{QStringLiteral("supplier checks, newest first"), checksQuery()},
        {QStringLiteral("supplier company records"), platform::Query(collection(kCompanyRecords))}};
}

} // namespace ravelin
