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

QList<RepositoryQuery> FirestoreDueDiligenceRepository::queries() const
{
    return {{QStringLiteral("supplier checks, newest first"), checksQuery()}};
}

} // namespace ravelin
