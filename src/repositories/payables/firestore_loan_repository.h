#pragma once

#include "models/payables/loan.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// The shop's term loans, id = the loan's id.
class FirestoreLoanRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("loans");

    FirestoreLoanRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every loan, newest start date first.
    QCoro::Task<QList<Loan>> getAll() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
