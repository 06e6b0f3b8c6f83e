#include "repositories/suppliers/firestore_reorder_threshold_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QString FirestoreReorderThresholdRepository::documentId(const QString& variantId)
{
    return variantId.section(u'/', -1);
}

QCoro::Task<QList<ReorderThreshold>> FirestoreReorderThresholdRepository::getAll() const
{
    return repository::readAll<ReorderThreshold>(storeHandle(), allQuery());
}

QCoro::Task<> FirestoreReorderThresholdRepository::batchUpsert(QList<ReorderThreshold> thresholds) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(thresholds.size());
    for (const ReorderThreshold& threshold : thresholds) {
        builders.append([path = document(kThresholds, documentId(threshold.variantId)), data = threshold.toMap()](
                            platform::WriteBatch& batch) { batch.set(path, data); });
    }
    co_await commitBatches(std::move(builders));
}

platform::Query FirestoreReorderThresholdRepository::allQuery() const
{
    return platform::Query(collection(kThresholds));
}

QList<RepositoryQuery> FirestoreReorderThresholdRepository::queries() const
{
    return {
        {QStringLiteral("reorder thresholds"), allQuery()},
    };
}

} // namespace ravelin
