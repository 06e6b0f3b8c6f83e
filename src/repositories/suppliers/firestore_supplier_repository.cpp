#include "repositories/suppliers/firestore_supplier_repository.h"

#include "repositories/suppliers/firestore_reorder_threshold_repository.h"

namespace ravelin {

QCoro::Task<> FirestoreSupplierRepository::removeWithRules(QString id, QStringList ruleVariantIds) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(ruleVariantIds.size() + 1);
    for (const QString& variantId : ruleVariantIds) {
        builders.append([path = document(FirestoreReorderThresholdRepository::kThresholds,
                             FirestoreReorderThresholdRepository::documentId(variantId))](
                            platform::WriteBatch& batch) { batch.remove(path); });
    }
    builders.append([path = document(kCollection, id)](platform::WriteBatch& batch) { batch.remove(path); });
    co_await commitBatches(std::move(builders));
}

} // namespace ravelin
