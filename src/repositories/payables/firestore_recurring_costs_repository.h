#pragma once

#include "models/payables/recurring_cost.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// Known regular outgoings, id = the cost's id.
class FirestoreRecurringCostsRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("recurring_costs");

    FirestoreRecurringCostsRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every cost that has a name, by name.
    QCoro::Task<QList<RecurringCost>> getAll() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
