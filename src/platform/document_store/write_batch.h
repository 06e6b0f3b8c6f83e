#pragma once

#include "platform/error.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace ravelin::platform {

// One write of a batch.
struct Write {
    enum class Kind {
        Set, // replace the document with data
        Merge, // merge data into the document, nested maps merged key by key
        MergeFields, // replace only the named fields (dotted paths) with their values in data
        Update, // change the dotted field paths in data; fails when the document does not exist
        Create, // fails when the document exists
        Delete,
    };

    Kind kind = Kind::Set;
    QString path;
    QVariantMap data; // field transforms (FieldValue) may stand anywhere a value can
    QStringList fields; // MergeFields only
    // When not empty, the write applies only while the document exists with this
    // update time (as a one-off read gave it); otherwise the batch fails.
    QString updateTime;

    bool operator==(const Write&) const = default;
};

// A write whose condition on its document failed, which fails its whole batch: an
// update of a document that does not exist, a create of one that does, or a write
// that required an update time the document no longer has.
class WritePreconditionError : public Error {
public:
    enum class Reason { NotFound, AlreadyExists, Changed };

    WritePreconditionError(QString message, Reason reason) : Error(std::move(message)), reason_(reason) {}
    Reason reason() const noexcept { return reason_; }

private:
    Reason reason_;
};

// Writes committed together, all or none. At most kMaxWrites in one batch.
class WriteBatch {
public:
    static constexpr int kMaxWrites = 500;

    WriteBatch& set(const QString& path, QVariantMap data);
    WriteBatch& merge(const QString& path, QVariantMap data);
    WriteBatch& mergeFields(const QString& path, QVariantMap data, QStringList fields);
    // Keys of data are dotted field paths ("printRequest.id").
    WriteBatch& update(const QString& path, QVariantMap fieldPaths);
    WriteBatch& create(const QString& path, QVariantMap data);
    WriteBatch& remove(const QString& path);
    // Makes the write added last conditional on its document still having the update
    // time a one-off read gave (`DocumentSnapshot::updateTime`), so that a change made
    // since by anyone fails the batch with WritePreconditionError (Changed) instead of
    // being overwritten. Throws ravelin::Error without a write to condition, for an
    // empty update time, or on a create, which requires the document to be absent.
    WriteBatch& requireUpdateTime(const QString& updateTime);

    const QList<Write>& writes() const { return writes_; }
    int size() const { return int(writes_.size()); }
    bool isEmpty() const { return writes_.isEmpty(); }
    // The documents the writes touch.
    QSet<QString> paths() const;

    // Throws ravelin::Error, before anything is written, for a bad path, too many
    // writes, a bad field name or field path, a field mask naming a field absent from
    // data, two update paths where one holds the other, a value the store cannot hold
    // (another type, a list in a list, maps nested over 20 deep, a timestamp outside
    // the years 1 to 9999), or a field transform where the cloud refuses one: any
    // transform inside a list, deleteField outside a merge or the top level of an
    // update.
    void validate() const;

private:
    QList<Write> writes_;
};

// A callback that adds its writes to a batch; lists of them are committed in chunks.
using WriteBuilder = std::function<void(WriteBatch&)>;

} // namespace ravelin::platform
