#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Employees, pay runs, pension letters and the re-enrolment document.
class FirestorePayrollRepository : public FirestoreRepository {
public:
    static inline const QString kEmployees = QStringLiteral("employees");
    static inline const QString kPayrollRuns = QStringLiteral("payroll_runs");
    static inline const QString kPensionLetters = QStringLiteral("pension_letters");
    static inline const QString kPensionConfig = QStringLiteral("pension_config");
    static inline const QString kReEnrolment = QStringLiteral("reEnrolment");

    FirestorePayrollRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }
};

} // namespace ravelin
