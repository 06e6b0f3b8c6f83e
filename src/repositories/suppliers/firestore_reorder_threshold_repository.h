#pragma once

#include "models/suppliers/reorder_threshold.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The per-variant reorder rules, listed in the store's order, and the supplier reorder
// screen's drafts (one per supplier, id = the supplier id).
class FirestoreReorderThresholdRepository : public CollectionRepository<ReorderThreshold> {
public:
    static inline const QString kThresholds = QStringLiteral("reorder_thresholds");
    static inline const QString kDrafts = QStringLiteral("reorder_drafts");

    FirestoreReorderThresholdRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId), {kThresholds, QStringLiteral("reorder thresholds")},
            &ruleDocumentId)
    {
    }

    // The document id of a variant's rule: the variant id, or the last segment of an
    // online-store global id ("gid://…/123" gives "123"), which holds slashes.
    static QString documentId(const QString& variantId);

private:
    static QString ruleDocumentId(const ReorderThreshold& threshold) { return documentId(threshold.variantId); }
};

} // namespace ravelin
