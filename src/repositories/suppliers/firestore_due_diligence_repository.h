#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Supplier checks, company-register records and the reminder settings.
class FirestoreDueDiligenceRepository : public FirestoreRepository {
public:
    static inline const QString kChecks = QStringLiteral("due_diligence_checks");
    static inline const QString kCompanyRecords = QStringLiteral("supplier_company_records");
    static inline const QString kConfig = QStringLiteral("due_diligence_config");
    static inline const QString kReminders = QStringLiteral("reminders");

    FirestoreDueDiligenceRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
