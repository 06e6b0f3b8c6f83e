#pragma once

#include "models/payables/expense_payee.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// Payees of expense receipts, by name: watched, and deleted by id (remove); nothing here
// makes or edits one.
class FirestoreExpensePayeeRepository : public CollectionRepository<ExpensePayee> {
public:
    static inline const QString kCollection = QStringLiteral("expense_payees");

    FirestoreExpensePayeeRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(
            std::move(store), std::move(storeId), {kCollection, QStringLiteral("expense payees by name"), ExpensePayee::kName})
    {
    }
};

} // namespace ravelin
