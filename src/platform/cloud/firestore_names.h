#pragma once

#include <QString>

#include <optional>

namespace ravelin::platform {

// The resource names of one database: "projects/{p}/databases/{d}/documents/{path}".
class FirestoreNames {
public:
    FirestoreNames(QString projectId, QString databaseId);

    const QString& databaseId() const { return databaseId_; }
    // "projects/{p}/databases/{d}/documents", the parent of root collections.
    const QString& documentsRoot() const { return root_; }
    QString document(const QString& path) const { return root_ + u'/' + path; }
    // The document path that a name of this database gives, or nullopt for a name of
    // another database.
    std::optional<QString> pathOf(const QString& name) const;
    // The name under which a collection's documents are queried: the root, or the
    // document that holds a sub-collection.
    QString parentOfCollection(const QString& collectionPath) const;

private:
    QString databaseId_;
    QString root_;
};

} // namespace ravelin::platform
