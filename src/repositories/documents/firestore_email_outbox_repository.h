#pragma once

#include "models/documents/email_outbox_entry.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <functional>

namespace ravelin {

// One document of the outbox as the e-mail log lists it: its entry, or why it could
// not be read, so that one damaged record does not hide the others.
struct EmailOutboxRow {
    QString id;
    std::optional<EmailOutboxEntry> entry;
    QString unreadable;
    bool operator==(const EmailOutboxRow&) const = default;
};

// The store's e-mail outbox, "email_outbox", one record per e-mail under its
// deterministic id. The program only ever adds a record or rewrites a failed one,
// each under a condition on what it read, so two devices asking at once cannot both
// write: the second finds the first's record.
class FirestoreEmailOutboxRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("email_outbox");
    static constexpr int kRecentLimit = 100;

    FirestoreEmailOutboxRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    struct RecordState {
        bool exists = false;
        EmailStatus status = EmailStatus::queued; // a missing or unknown status reads as queued
        QString updateTime; // for rewriteFailed
        QStringList to; // the recipients it is for
    };

    // Throws ravelin::Error for an id that is empty or holds "/", which would address
    // another collection.
    static void requireEmailId(const QString& emailId);

    QCoro::Task<RecordState> recordState(QString emailId) const;
    // Writes a new record; WritePreconditionError (AlreadyExists) when one is there.
    QCoro::Task<> create(QString emailId, QVariantMap record) const;
    // Replaces the record whole while it is still as read (its update time);
    // WritePreconditionError (Changed) when anyone wrote it since.
    QCoro::Task<> rewrite(QString emailId, QVariantMap record, QString updateTime) const;

    // The newest records by `createdAt` (none without it), at most 100, after every
    // change.
    platform::ListenerRegistration watchRecent(
        std::function<void(QList<EmailOutboxRow>)> onRows, platform::DocumentStore::ErrorCallback onError) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query recentQuery() const;
};

} // namespace ravelin
