#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The configured card-fee rates, one document of the shared "config" collection.
class FirestorePaymentRatesRepository : public FirestoreRepository {
public:
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kDocument = QStringLiteral("payment_rates");

    FirestorePaymentRatesRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
