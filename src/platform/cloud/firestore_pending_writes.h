#pragma once

#include "platform/cloud/firestore_rest_client.h"
#include "platform/cloud/firestore_write_encoder.h"
#include "platform/document_store/write_batch.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace ravelin::platform {

// A document's state: its data, or none when there is no document.
using DocumentState = std::optional<QVariantMap>;

// This device's writes that the database has not yet confirmed, oldest first, and
// what they make of the documents they touch (the view this device's listeners show).
class FirestorePendingWrites {
public:
    void add(quint64 id, WriteBatch batch);
    void remove(quint64 id);
    bool isEmpty() const { return batches_.empty(); }

    bool touches(const QString& path) const;
    // The documents of the collection that the pending writes touch.
    QSet<QString> pathsIn(const QString& collection) const;

    // The document as the pending writes leave it, from its state on the server;
    // nullopt when a write needs the document's data and `base` is not known. A
    // server timestamp reads as null here; a write whose condition fails changes
    // nothing (the database will refuse its batch).
    std::optional<DocumentState> apply(const QString& path, const std::optional<DocumentState>& base) const;

private:
    struct Batch {
        quint64 id;
        WriteBatch batch;
    };
    std::vector<Batch> batches_;
};

// The document as a confirmed batch left it: its writes applied to `base`, server
// timestamps as the commit time and each transform's value as the database gave it.
// nullopt when `base` is not known and the batch's writes need it.
std::optional<DocumentState> committedState(const WriteBatch& batch, const QList<EncodedWrite>& encoded,
    const CommitResult& result, const QDateTime& commitTime, const QString& path,
    const std::optional<DocumentState>& base);

} // namespace ravelin::platform
