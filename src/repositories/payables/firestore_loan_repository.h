#pragma once

#include "models/payables/loan.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The shop's term loans, id = the loan's id, listed newest start date first.
class FirestoreLoanRepository : public CollectionRepository<Loan> {
public:
    static inline const QString kCollection = QStringLiteral("loans");

    FirestoreLoanRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId),
            {kCollection, QStringLiteral("loans, newest first"), Loan::kStartDate,
                platform::Query::Direction::Descending})
    {
    }
};

} // namespace ravelin
