/*
 * Names the fixed-asset collection and passes the store and store id to the base class; it adds no
 * reads or writes.
 */
#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The fixed-asset register.
class FirestoreFixedAssetRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("fixed_assets");

    FirestoreFixedAssetRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
