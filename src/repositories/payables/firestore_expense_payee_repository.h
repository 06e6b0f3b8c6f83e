#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Payees of expense receipts.
class FirestoreExpensePayeeRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("expense_payees");

    FirestoreExpensePayeeRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
