/*
 * Deletes a supplier and its reorder rules together. removeWithRules hands a copy of the
 * repository to removeOnCopy, which joins the rules the caller names with those a query finds in
 * the store, then commits one delete per rule and the supplier's own at the end. The same rules
 * query is also listed by queries().
 */
#include "repositories/suppliers/firestore_supplier_repository.h"

#include "platform/document_store/document_store.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"

#include <QSet>

namespace ravelin {

platform::Query FirestoreSupplierRepository::rulesQuery(const QString& supplierId) const
{
    return platform::Query(collection(FirestoreReorderThresholdRepository::kThresholds))
        .where(ReorderThreshold::kSupplierId, platform::Query::Op::Equal, supplierId);
}

QList<RepositoryQuery> FirestoreSupplierRepository::queries() const
{
    QList<RepositoryQuery> all = CollectionRepository::queries();
    all << RepositoryQuery{QStringLiteral("a supplier's reorder rules"), rulesQuery(QStringLiteral("s1"))};
    return all;
}

QCoro::Task<> FirestoreSupplierRepository::removeWithRules(QString id, QStringList ruleVariantIds) const
{
    return removeOnCopy(*this, std::move(id), std::move(ruleVariantIds));
}

QCoro::Task<> FirestoreSupplierRepository::removeOnCopy(
    FirestoreSupplierRepository repository, QString id, QStringList ruleVariantIds)
{
    QSet<QString> ruleIds;
    for (const QString& variantId : ruleVariantIds)
        ruleIds.insert(FirestoreReorderThresholdRepository::documentId(variantId));
    const std::shared_ptr<platform::DocumentStore> store = repository.storeHandle();
    platform::Query rules = repository.rulesQuery(id);
    const platform::QuerySnapshot stored = co_await store->get(std::move(rules));
    for (const platform::DocumentSnapshot& rule : stored.documents)
        ruleIds.insert(rule.id);
    QList<platform::WriteBuilder> builders;
    builders.reserve(ruleIds.size() + 1);
    for (const QString& ruleId : ruleIds) {
        builders.append([path = repository.document(FirestoreReorderThresholdRepository::kThresholds, ruleId)](
                            platform::WriteBatch& batch) { batch.remove(path); });
    }
    // With 600 rules there are 601 deletes: 500 in the first chunk, then 101 with the supplier's
    // as the last.
    builders.append([path = repository.document(kCollection, id)](platform::WriteBatch& batch) { batch.remove(path); });
    co_await repository.commitBatches(std::move(builders));
}

} // namespace ravelin
