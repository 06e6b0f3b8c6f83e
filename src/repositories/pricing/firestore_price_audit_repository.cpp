/*
 * Turns each audit record into one whole-document write and leaves the splitting and committing to
 * commitBatches.
 */
#include "repositories/pricing/firestore_price_audit_repository.h"

namespace ravelin {

QCoro::Task<> FirestorePriceAuditRepository::recordChanges(QList<PriceChangeAudit> records) const
{
    if (records.isEmpty())
        co_return;
    QList<platform::WriteBuilder> builders;
    builders.reserve(records.size());
    for (const PriceChangeAudit& record : records) {
        // Path and data are captured by value, because the builder runs after the loop's record is
        // out of scope.
        builders.append([path = document(kCollection, record.id), data = record.toMap()](platform::WriteBatch& batch) {
            batch.set(path, data);
        });
    }
    co_await commitBatches(std::move(builders));
}

} // namespace ravelin
