#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Stock valuations at cost, daily and manual.
class FirestoreInventoryValuationRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("inventory_valuations");

    FirestoreInventoryValuationRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
