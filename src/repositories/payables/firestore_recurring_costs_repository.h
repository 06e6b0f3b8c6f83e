#pragma once

#include "models/payables/recurring_cost.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// Known regular outgoings, id = the cost's id, listed by name (only those that have one).
class FirestoreRecurringCostsRepository : public CollectionRepository<RecurringCost> {
public:
    static inline const QString kCollection = QStringLiteral("recurring_costs");

    FirestoreRecurringCostsRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId),
            {kCollection, QStringLiteral("recurring costs by name"), RecurringCost::kName})
    {
    }
};

} // namespace ravelin
