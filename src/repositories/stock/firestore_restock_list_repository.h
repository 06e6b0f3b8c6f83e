#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The supplier restock list, one document per variant and supplier.
class FirestoreRestockListRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("restock_list");

    FirestoreRestockListRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
