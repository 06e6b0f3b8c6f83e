/*
 * Supplies the collection names for director loans and their entries, and passes the store and
 * store id to the base class; it adds no reads or writes.
 */
#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Director and intercompany loan accounts and their movements.
class FirestoreDirectorLoanRepository : public FirestoreRepository {
public:
    static inline const QString kLoans = QStringLiteral("director_loans");
    static inline const QString kEntries = QStringLiteral("director_loan_entries");

    FirestoreDirectorLoanRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
