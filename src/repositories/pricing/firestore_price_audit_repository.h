#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The audit of price and cost changes.
class FirestorePriceAuditRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("price_audit");

    FirestorePriceAuditRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
