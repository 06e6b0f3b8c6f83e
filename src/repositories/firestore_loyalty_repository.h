#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// One loyalty account per customer, id = the last segment of the customer's global id.
class FirestoreLoyaltyRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("loyalty");

    FirestoreLoyaltyRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
