#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The picking session shared between devices, one document.
class FirestoreRestockRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("restock_active");
    static inline const QString kSession = QStringLiteral("session");

    FirestoreRestockRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
