#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The queue of shelf labels to change after a price change.
class FirestorePriceLabelRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("price_label_changes");

    FirestorePriceLabelRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
