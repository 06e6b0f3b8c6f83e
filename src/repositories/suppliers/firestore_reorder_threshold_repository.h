#pragma once

#include "models/suppliers/reorder_threshold.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// The per-variant reorder rules and the supplier reorder screen's drafts (one per
// supplier, id = the supplier id).
class FirestoreReorderThresholdRepository : public FirestoreRepository {
public:
    static inline const QString kThresholds = QStringLiteral("reorder_thresholds");
    static inline const QString kDrafts = QStringLiteral("reorder_drafts");

    FirestoreReorderThresholdRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The document id of a variant's rule: the variant id, or the last segment of an
    // online-store global id ("gid://…/123" gives "123"), which holds slashes.
    static QString documentId(const QString& variantId);

    // Every rule, in the store's order.
    QCoro::Task<QList<ReorderThreshold>> getAll() const;
    // Sets each rule whole, in chunks of 500 committed one after another. Refused
    // without a store id.
    QCoro::Task<> batchUpsert(QList<ReorderThreshold> thresholds) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
