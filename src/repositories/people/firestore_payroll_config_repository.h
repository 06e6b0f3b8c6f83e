#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// The payroll settings, one document of the shared "config" collection.
class FirestorePayrollConfigRepository : public FirestoreRepository {
public:
    static inline const QString kConfig = QStringLiteral("config");
    static inline const QString kDocument = QStringLiteral("payroll");

    FirestorePayrollConfigRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
