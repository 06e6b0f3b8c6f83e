#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Bar tabs closed without a sale.
class FirestoreBarTabWriteOffRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("bar_tab_write_offs");

    FirestoreBarTabWriteOffRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
