#include "repositories/stock/firestore_restock_repository.h"

#include "platform/document_store/write_batch.h"
#include "platform/error.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace ravelin {

platform::ListenerRegistration FirestoreRestockRepository::watchSession(
    std::function<void(std::optional<QVariantMap>)> onSession, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        sessionPath(),
        [onSession = std::move(onSession)](const platform::DocumentSnapshot& snapshot) {
            onSession(snapshot.exists ? std::optional<QVariantMap>(snapshot.data) : std::nullopt);
        },
        std::move(onError));
}

QCoro::Task<std::optional<QVariantMap>> FirestoreRestockRepository::getSession() const
{
    const auto documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(sessionPath());
    co_return snapshot.exists ? std::optional<QVariantMap>(snapshot.data) : std::nullopt;
}

QCoro::Task<> FirestoreRestockRepository::saveSession(QVariantMap session) const
{
    const auto documents = storeForWrite();
    co_await documents->set(sessionPath(), std::move(session));
}

QCoro::Task<> FirestoreRestockRepository::clearSession() const
{
    const auto documents = storeForWrite();
    co_await documents->remove(sessionPath());
}

QCoro::Task<> FirestoreRestockRepository::mergeSessionFields(QVariantMap fields) const
{
    const auto documents = storeForWrite();
    const QStringList names = fields.keys();
    co_await documents->mergeFields(sessionPath(), std::move(fields), names);
}

QCoro::Task<std::optional<FirestoreRestockRepository::VersionedSession>> FirestoreRestockRepository::getVersionedSession()
    const
{
    const auto documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(sessionPath());
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return VersionedSession{snapshot.data, snapshot.updateTime};
}

QCoro::Task<> FirestoreRestockRepository::replaceSessionIfUnchanged(QVariantMap session, QString updateTime) const
{
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    batch.set(sessionPath(), std::move(session));
    if (!updateTime.isEmpty())
        batch.requireUpdateTime(updateTime);
    co_await documents->commit(std::move(batch));
}

bool FirestoreRestockRepository::isCompleted(const QVariantMap& session)
{
    return session.value(kSubmission).toMap().value(kCompleted).toBool();
}

QCoro::Task<std::optional<FirestoreRestockRepository::VersionedSession>> FirestoreRestockRepository::readWithVersion()
    const
{
    constexpr int kReads = 8;
    for (int read = 1;; ++read) {
        std::optional<VersionedSession> found = co_await getVersionedSession();
        if (!found || !found->updateTime.isEmpty())
            co_return found;
        if (read == kReads)
            throw Error(QStringLiteral("The restock session is still being saved on this device; try again in a moment."));
        co_await QCoro::sleepFor(std::chrono::milliseconds(50 * read));
    }
}

QCoro::Task<FirestoreRestockRepository::Claim> FirestoreRestockRepository::claimSession(
    QString deviceId, QString transferId, QDateTime at) const
{
    // Each try loses only to another write of the document in between.
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        const std::optional<VersionedSession> read = co_await readWithVersion();
        if (!read)
            co_return Claim::absent;
        const QVariantMap submission = read->data.value(kSubmission).toMap();
        if (!submission.isEmpty() && submission.value(kDeviceId).toString() != deviceId)
            co_return Claim::takenElsewhere;
        if (isCompleted(read->data))
            co_return Claim::completed;
        if (submission.value(kTransferId).toString() == transferId)
            co_return Claim::claimed;
        QVariantMap claimed = read->data;
        claimed.insert(kSubmission,
            QVariantMap{{kDeviceId, deviceId}, {kTransferId, transferId}, {kAt, at.toString(Qt::ISODateWithMs)}});
        try {
            co_await replaceSessionIfUnchanged(std::move(claimed), read->updateTime);
            co_return Claim::claimed;
        } catch (const platform::WritePreconditionError&) {
            if (attempt == kTries)
                throw;
        }
    }
}

QCoro::Task<> FirestoreRestockRepository::markCompleted(QString transferId, QDateTime at) const
{
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        const std::optional<VersionedSession> read = co_await readWithVersion();
        if (!read)
            co_return;
        QVariantMap submission = read->data.value(kSubmission).toMap();
        if (submission.value(kTransferId).toString() != transferId || isCompleted(read->data))
            co_return;
        submission.insert(kCompleted, true);
        submission.insert(kCompletedAt, at.toString(Qt::ISODateWithMs));
        QVariantMap marked = read->data;
        marked.insert(kSubmission, submission);
        try {
            co_await replaceSessionIfUnchanged(std::move(marked), read->updateTime);
            co_return;
        } catch (const platform::WritePreconditionError&) {
            if (attempt == kTries)
                throw;
        }
    }
}

} // namespace ravelin
