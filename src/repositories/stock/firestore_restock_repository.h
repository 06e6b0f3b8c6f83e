#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QDateTime>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ravelin {

// The restock session shared between devices, one document (models/stock/restock_session.h).
// Store errors reach the caller unchanged.
class FirestoreRestockRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("restock_active");
    static inline const QString kSession = QStringLiteral("session");
    // The field a device sets when it submits the session's transfer, and its fields:
    // the device, the transfer (the id of its journal entry), when it was claimed and,
    // once the stock has moved, `completed` with its time. Readers pass over fields they
    // do not know, so a session with `completed` reads as claimed on earlier versions.
    static inline const QString kSubmission = QStringLiteral("submission");
    static inline const QString kDeviceId = QStringLiteral("deviceId");
    static inline const QString kTransferId = QStringLiteral("transferId");
    static inline const QString kAt = QStringLiteral("at");
    static inline const QString kCompleted = QStringLiteral("completed");
    static inline const QString kCompletedAt = QStringLiteral("completedAt");

    // Whether the session's transfer has been done (by any device).
    static bool isCompleted(const QVariantMap& session);

    FirestoreRestockRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The document's data on every change; none while it does not exist.
    platform::ListenerRegistration watchSession(std::function<void(std::optional<QVariantMap>)> onSession,
        platform::DocumentStore::ErrorCallback onError) const;
    // The document's data read once; none when it does not exist.
    QCoro::Task<std::optional<QVariantMap>> getSession() const;
    // Writes the map as the whole document, replacing every field that was there.
    QCoro::Task<> saveSession(QVariantMap session) const;
    QCoro::Task<> clearSession() const;
    // Writes only the map's fields into the document (made when there is none), so
    // the lines and figures another device keeps there stay.
    QCoro::Task<> mergeSessionFields(QVariantMap fields) const;

    // The document with the version it was read at (empty when this store instance has
    // a write of it pending); none when it does not exist.
    struct VersionedSession {
        QVariantMap data;
        QString updateTime;
    };
    QCoro::Task<std::optional<VersionedSession>> getVersionedSession() const;
    // Writes the map as the whole document only while it is still at the version read
    // (WritePreconditionError otherwise); without a version, whatever it holds.
    QCoro::Task<> replaceSessionIfUnchanged(QVariantMap session, QString updateTime) const;

    // Marks the session as being submitted by this device's transfer (`submission`:
    // device id, transfer id, time), written only under the version it read and read
    // again when another write came between or one of this store instance was still on
    // its way. A session already marked by another device, or whose transfer is done,
    // is left as it is.
    enum class Claim { claimed, absent, takenElsewhere, completed };
    QCoro::Task<Claim> claimSession(QString deviceId, QString transferId, QDateTime at) const;
    // Marks the transfer's claim `completed`, under the version read; a session gone or
    // claimed by another transfer is left as it is.
    QCoro::Task<> markCompleted(QString transferId, QDateTime at) const;

    // The session as read, with a version to write under: read again while a write of
    // this store instance is on its way (it gives none); fails when one stays pending.
    QCoro::Task<std::optional<VersionedSession>> readWithVersion() const;

private:
    QString sessionPath() const { return document(kCollection, kSession); }
};

} // namespace ravelin
