#pragma once

#include "models/people/payroll_config.h"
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

    // The defaults when there is no document.
    QCoro::Task<PayrollConfig> getPayrollConfig() const;
    // Writes the whole document, replacing what was stored.
    QCoro::Task<> savePayrollConfig(PayrollConfig config) const;
    // Merges only the settings that differ between the two, so that another device's
    // change of other settings survives; nothing is written when none differ.
    QCoro::Task<> saveChanged(PayrollConfig before, PayrollConfig after) const;
};

} // namespace ravelin
