#pragma once

#include "models/payables/planned_payment.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// Planned payments of supplier invoices, id = the payment's id.
class FirestorePlannedPaymentRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("planned_payments");

    FirestorePlannedPaymentRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every planned payment that has a date, earliest first.
    QCoro::Task<QList<PlannedPayment>> getAll() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
