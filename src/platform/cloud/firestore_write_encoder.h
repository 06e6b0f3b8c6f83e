#pragma once

#include "platform/cloud/firestore_names.h"
#include "platform/document_store/write_batch.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace ravelin::platform {

// One write of a batch as the database's commit takes it.
struct EncodedWrite {
    QJsonObject json;
    // The field of each entry of "updateTransforms", in order, as the commit's
    // "transformResults" answer them.
    QList<QStringList> transformPaths;
    // Whether sending the write a second time leaves what the first left: false for
    // an increment, an array union or removal, a create, and a write that requires an
    // update time.
    bool repeatable = true;
};

// Field paths as the database writes them: segments joined by ".", each segment that
// is not a plain name (a letter or "_", then letters, digits and "_") between
// backticks, with backticks and backslashes escaped.
QString encodeFieldPath(const QStringList& segments);

// The write of a checked batch: a set or create replaces the whole document, a merge
// names every leaf of its data in the update mask, a merge of named fields and an
// update name their fields; field transforms go to "updateTransforms", a deleted field
// is named in the mask with no value; an update must find the document and a create
// must not; a write that requires an update time sends it as its condition.
EncodedWrite encodeWrite(const Write& write, const FirestoreNames& names);

} // namespace ravelin::platform
