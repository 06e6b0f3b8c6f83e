#pragma once

#include "models/payables/planned_payment.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// Planned payments of supplier invoices, id = the payment's id, listed earliest date first
// (only those that have a date).
class FirestorePlannedPaymentRepository : public CollectionRepository<PlannedPayment> {
public:
    static inline const QString kCollection = QStringLiteral("planned_payments");

    FirestorePlannedPaymentRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId),
            {kCollection, QStringLiteral("planned payments by date"), PlannedPayment::kPlannedDate})
    {
    }
};

} // namespace ravelin
