#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Customers' requests for products the shop lacks.
class FirestoreCustomerRequestRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("customer_requests");

    FirestoreCustomerRequestRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
