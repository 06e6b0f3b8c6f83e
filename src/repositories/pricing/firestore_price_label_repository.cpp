#include "repositories/pricing/firestore_price_label_repository.h"

namespace ravelin {

QCoro::Task<> FirestorePriceLabelRepository::batchCreate(QList<PriceLabelChange> changes) const
{
    if (changes.isEmpty())
        co_return;
    QList<platform::WriteBuilder> builders;
    builders.reserve(changes.size());
    for (const PriceLabelChange& change : changes) {
        builders.append([path = document(kCollection, change.id), data = change.toMap()](platform::WriteBatch& batch) {
            batch.set(path, data);
        });
    }
    co_await commitBatches(std::move(builders));
}

} // namespace ravelin
