#pragma once

#include "platform/document_store/document_path.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/query.h"
#include "platform/document_store/write_batch.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {

struct SnapshotMetadata {
    // This store instance has written to the document (or query result) and the
    // write is not yet committed where every device sees it.
    bool hasPendingWrites = false;
    bool fromCache = false;
    bool operator==(const SnapshotMetadata&) const = default;
};

// One document as read. Values are QVariant: null (nullptr), bool, qint64, double,
// QString, QDateTime (timestamp, UTC), QByteArray (bytes), QVariantList, QVariantMap.
// Maps come back with their keys sorted.
struct DocumentSnapshot {
    QString path;
    QString id;
    bool exists = false;
    QVariantMap data;
    SnapshotMetadata metadata;
    // The version of the document as last written, an opaque text that only its own
    // store compares (WriteBatch::requireUpdateTime). Given by one-off reads of a
    // document that exists and has no write of this instance pending; empty otherwise,
    // and always in listeners' snapshots.
    QString updateTime;
    bool operator==(const DocumentSnapshot&) const = default;
};

struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    DocumentSnapshot document;
    int oldIndex = -1; // -1 when added
    int newIndex = -1; // -1 when removed
    bool operator==(const DocumentChange&) const = default;
};

struct QuerySnapshot {
    QList<DocumentSnapshot> documents;
    // Against the previous snapshot of the same listener; every document is "added"
    // in a listener's first snapshot and in a one-off read.
    QList<DocumentChange> changes;
    SnapshotMetadata metadata;
    // The point in the store's history a one-off read was taken at, an opaque text that
    // only its own store reads (DocumentStore::changesSince). Empty in listeners'
    // snapshots and from a store that keeps no such history.
    QString readTime;
    bool operator==(const QuerySnapshot&) const = default;
};

// What became of the documents a query gives since a one-off read of it, all as of one
// later moment.
struct QueryChanges {
    // The documents changed since, or asked for, that the query gives now, in its order.
    QList<DocumentSnapshot> documents;
    // The ids of those changed since, or asked for, that it does not give now: changed
    // out of it, or removed.
    QStringList leftOut;
    // How many documents the query gives now, when `leftOut` may not name every document
    // removed since (a reader holding the earlier read tells from it whether one went);
    // none when it does.
    std::optional<qsizetype> size;
    // The point of this read, for the next.
    QString readTime;
    bool operator==(const QueryChanges&) const = default;
};

// Keeps a live listener registered; dropping it (or remove()) stops the listener.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    explicit ListenerRegistration(std::function<void()> remove) : remove_(std::move(remove)) {}
    ListenerRegistration(ListenerRegistration&& other) noexcept : remove_(std::exchange(other.remove_, {})) {}
    ListenerRegistration& operator=(ListenerRegistration&& other) noexcept
    {
        if (this != &other) {
            remove();
            remove_ = std::exchange(other.remove_, {});
        }
        return *this;
    }
    ~ListenerRegistration() { remove(); }

    void remove()
    {
        if (auto fn = std::exchange(remove_, {}))
            fn();
    }
    bool isActive() const { return bool(remove_); }

private:
    std::function<void()> remove_;
};

// The document database every repository uses, shaped like the cloud database: a
// tree of collections and documents addressed by path. Reads and commits are
// asynchronous; failures are ravelin::Error with a readable message (a failed
// update or create: WritePreconditionError). Values are kept as written, with ints
// read back as qint64 and timestamps in UTC; sameValue() compares them exactly.
//
// Listeners get an initial snapshot (a missing document as one that does not exist),
// then one snapshot per change of the data they cover, never for a change of
// metadata alone. A snapshot raised by this instance's own write carries
// hasPendingWrites; the confirmation that follows is delivered only when it changes
// the data, as a resolved server timestamp does.
//
// Callbacks run on the UI thread from its event loop, never inside a call into the
// store: the first snapshot, or the error of a listener that cannot run, comes after
// listen() has returned. An error ends its listener. A callback must not throw.
class DocumentStore {
public:
    using DocumentCallback = std::function<void(const DocumentSnapshot&)>;
    using QueryCallback = std::function<void(const QuerySnapshot&)>;
    using ErrorCallback = std::function<void(const QString& message)>;

    virtual ~DocumentStore() = default;

    // The named database this store addresses (the embedded store has only one).
    virtual QString databaseId() const = 0;
    // Whether the store is this computer's own (the embedded store), so that nothing
    // written to it reaches another installation.
    virtual bool isThisComputersOwn() const = 0;

    virtual QCoro::Task<DocumentSnapshot> get(QString documentPath) = 0;
    virtual QCoro::Task<QuerySnapshot> get(Query query) = 0;
    // What changed in the documents of the query since the one-off read (or the earlier
    // changesSince) that gave `readTime`, with the documents of `ids` as they stand
    // whether they changed or not; none when the store cannot say (it keeps no history,
    // the history no longer reaches back, the query has a limit), when the reader must
    // read the query whole. This base can never say.
    virtual QCoro::Task<std::optional<QueryChanges>> changesSince(Query query, QString readTime, QStringList ids);

    // Commits the batch atomically; completes when the write is durable where every
    // device reads. An invalid batch fails before anything is written.
    virtual QCoro::Task<> commit(WriteBatch batch) = 0;

    virtual ListenerRegistration listen(QString documentPath, DocumentCallback onSnapshot, ErrorCallback onError) = 0;
    virtual ListenerRegistration listen(Query query, QueryCallback onSnapshot, ErrorCallback onError) = 0;

    // Single writes, each its own batch.
    QCoro::Task<> set(QString path, QVariantMap data);
    QCoro::Task<> merge(QString path, QVariantMap data);
    QCoro::Task<> mergeFields(QString path, QVariantMap data, QStringList fields);
    QCoro::Task<> update(QString path, QVariantMap fieldPaths);
    QCoro::Task<> create(QString path, QVariantMap data);
    QCoro::Task<> remove(QString path);
};

} // namespace ravelin::platform
