#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin {

// Supplier checks, company-register records and the reminder settings. Failures of
// the store reach the caller as they are.
class FirestoreDueDiligenceRepository : public FirestoreRepository {
public:
    static inline const QString kChecks = QStringLiteral("due_diligence_checks");
    static inline const QString kCompanyRecords = QStringLiteral("supplier_company_records");
    static inline const QString kConfig = QStringLiteral("due_diligence_config");
    static inline const QString kReminders = QStringLiteral("reminders");
    static inline const QString kReminderAddressError = QStringLiteral("Enter one e-mail address.");
    static inline const QString kOtherCheckRecorded =
        QStringLiteral("Another check of this supplier and register is already recorded at that moment.");

    FirestoreDueDiligenceRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Records a check under its id. Checks are evidence, kept for years, so a recorded
    // one is never overwritten: writing the same check again leaves it (and the
    // certificate path it has gained) as it is, and a different check under the same
    // id fails with kOtherCheckRecorded.
    QCoro::Task<> upsert(DueDiligenceCheck check) const;
    // Sets the stored certificate's path on a recorded check; fails with the store's
    // not-found error when the check was never written.
    QCoro::Task<> updatePdfPath(QString checkId, QString storagePath) const;
    // Every check, newest first by the moment it was made (checks of one moment in the
    // store's order), again after every change. Each list is read on the thread pool:
    // a long history would stop the window at every change; one overtaken by a later
    // change before it was read is let go through the releaser.
    platform::ListenerRegistration stream(std::function<void(QList<DueDiligenceCheck>)> onChecks,
        platform::DocumentStore::ErrorCallback onError, std::shared_ptr<platform::ValueReleaser> releaser) const;
    // Writes the supplier's company record whole, under the supplier's id.
    QCoro::Task<> upsertCompanyRecord(CompanyRecord record) const;
    // Every supplier's stored company record, again after every change.
    platform::ListenerRegistration streamCompanyRecords(
        std::function<void(QList<CompanyRecord>)> onRecords, platform::DocumentStore::ErrorCallback onError) const;
    // Stores the address the weekly compliance reminder goes to, trimmed, with the
    // time of the change; an empty one turns the reminder off. The server's mailer
    // takes it as it is, so anything but one plain address fails with
    // kReminderAddressError and nothing is stored.
    QCoro::Task<> setReminderEmail(QString address) const;
    // The stored reminder address; none when the reminder is off or was never set.
    QCoro::Task<std::optional<QString>> reminderEmail() const;

    // One address: a single "@" with text before it, a dot with text either side in
    // the part after it, no blanks or control characters, at most 254 characters.
    static bool isOneEmailAddress(const QString& address);

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query checksQuery() const;
    QString remindersPath() const;
};

} // namespace ravelin
