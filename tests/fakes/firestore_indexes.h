#pragma once

#include "platform/document_store/query.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin::fakes {

// The composite indexes of a database, read from a firestore.indexes.json file, and
// the rule by which the database refuses a query no index serves: single-field
// indexes serve any number of equalities (==, in, array-contains) alone, and an
// inequality or ordering on one field alone; anything that orders or ranges on a field
// besides equalities, or on two fields, needs a composite index whose fields are the
// equality fields (in any order), then the ordering fields in the query's order and
// directions (a range counts as ordering on its field, after the explicit ones).
class FirestoreIndexes {
public:
    // Throws ravelin::Error when the text is not such a file.
    void add(const QByteArray& indexesJson);
    void addFile(const QString& path);

    // Why the query cannot run, or nullopt when an index serves it.
    std::optional<QString> missingIndexFor(const platform::Query& query) const;

private:
    struct Field {
        QString path;
        QString order; // "ASCENDING", "DESCENDING", or empty for an array index
        bool contains = false;
    };
    struct Index {
        QString collectionGroup;
        QList<Field> fields;
    };
    QList<Index> indexes_;
};

} // namespace ravelin::fakes
