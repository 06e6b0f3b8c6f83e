#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ravelin {

// The restock session shared between devices (models/stock/restock_session.h). A session
// that fits one document is stored as that one document. One too large for a document
// keeps its other fields there and its `items` in documents of the sub-collection
// "lines" (each `items`: a run of the entries, in order), named in order by the main
// document's `lineChunks` (each `id` and `hash`, the hash of its entries): a save writes
// only the runs whose entries changed, before the main document that names them, and
// removes the runs it no longer names with it. Callers see one map with every entry
// in `items` either way. Store errors reach the caller unchanged.
class FirestoreRestockRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("restock_active");
    static inline const QString kSession = QStringLiteral("session");
    static inline const QString kLinesCollection = QStringLiteral("lines");
    static inline const QString kLineChunks = QStringLiteral("lineChunks");
    static inline const QString kChunkId = QStringLiteral("id");
    static inline const QString kChunkHash = QStringLiteral("hash");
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

    FirestoreRestockRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId);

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
    // Takes the transfer's claim off the session (it was given up before any stock
    // moved), under the version read, so the session can be submitted again; a session
    // gone, done, or claimed by another transfer is left as it is.
    QCoro::Task<> releaseSubmission(QString transferId) const;

    // The session as read, with a version to write under: read again while a write of
    // this store instance is on its way (it gives none); fails when one stays pending.
    QCoro::Task<std::optional<VersionedSession>> readWithVersion() const;

    // What this repository last read or wrote of the runs: the main document's version
    // and the runs it names (when read with one), and the entries of recent runs by id
    // (a run's document is written once under a new id and never changed).
    struct KnownRuns {
        QString updateTime;
        QList<std::pair<QString, QString>> runs; // id, hash
        QHash<QString, QVariantList> entries;
    };

private:
    QString sessionPath() const { return document(kCollection, kSession); }
    QString linesPath() const { return sessionPath() + u'/' + kLinesCollection; }

    std::shared_ptr<KnownRuns> known_ = std::make_shared<KnownRuns>();
};

} // namespace ravelin
