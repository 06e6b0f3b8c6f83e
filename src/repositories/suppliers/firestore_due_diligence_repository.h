#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <functional>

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

    // Every check, newest first, again after every change.
    platform::ListenerRegistration watchChecks(
        std::function<void(QList<DueDiligenceCheck>)> onChecks, platform::DocumentStore::ErrorCallback onError) const;
    // Records a check under its id; checks are never changed or deleted afterwards.
    QCoro::Task<> saveCheck(DueDiligenceCheck check) const;
    // Every supplier's stored company record, again after every change.
    platform::ListenerRegistration watchCompanyRecords(
        std::function<void(QList<CompanyRecord>)> onRecords, platform::DocumentStore::ErrorCallback onError) const;
    // Writes the supplier's company record whole, under the supplier's id.
    QCoro::Task<> saveCompanyRecord(CompanyRecord record) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query checksQuery() const;
};

} // namespace ravelin
