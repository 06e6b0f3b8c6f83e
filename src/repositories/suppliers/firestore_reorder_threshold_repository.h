#pragma once

#include "models/suppliers/reorder_threshold.h"
#include "repositories/collection_repository.h"

#include <QHash>

#include <optional>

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

    static inline const QString kQuantities = QStringLiteral("quantities");
    static inline const QString kSavedAt = QStringLiteral("savedAt");

    // A supplier's unfinished reorder quantities by line key: any stored number is cut
    // to a whole one and null entries are skipped; empty without a draft, or when its
    // quantities are not a map.
    QCoro::Task<QHash<QString, qint64>> loadDraft(QString supplierId) const;
    // Replaces the supplier's draft with the quantities, stamped with the server's time.
    QCoro::Task<> saveDraft(QString supplierId, QHash<QString, qint64> quantities) const;
    QCoro::Task<> deleteDraft(QString supplierId) const;
    // The version the supplier's draft is stored at; none without one.
    QCoro::Task<std::optional<QString>> draftVersion(QString supplierId) const;
    // Deletes the draft while it is still stored at that version (an edit saved since is
    // kept): platform::WritePreconditionError otherwise.
    QCoro::Task<> deleteDraftAsRead(QString supplierId, QString version) const;

private:
    static QString ruleDocumentId(const ReorderThreshold& threshold) { return documentId(threshold.variantId); }
};

} // namespace ravelin
