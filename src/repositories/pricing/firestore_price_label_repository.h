#pragma once

#include "models/pricing/price_label_change.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// The queue of shelf labels to change after a price change: "price_label_changes",
// one record per document under its id.
class FirestorePriceLabelRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("price_label_changes");

    FirestorePriceLabelRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Writes each record whole at its id, replacing what was there, in chunks of 500
    // committed one after another; nothing for an empty list.
    QCoro::Task<> batchCreate(QList<PriceLabelChange> changes) const;
};

} // namespace ravelin
