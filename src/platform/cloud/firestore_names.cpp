/*
 * Converts between document paths and full resource names by adding or cutting off the documents
 * root of one database.
 */
#include "platform/cloud/firestore_names.h"

namespace ravelin::platform {

// root_ is built from databaseId_, so databaseId_ must stay declared before it.
FirestoreNames::FirestoreNames(QString projectId, QString databaseId)
    : databaseId_(std::move(databaseId)),
      root_(QStringLiteral("projects/%1/databases/%2/documents").arg(projectId, databaseId_))
{
}

std::optional<QString> FirestoreNames::pathOf(const QString& name) const
{
    // The slash test rejects names that merely begin with the same characters; the root alone,
    // with or without a final slash, has no path.
    if (!name.startsWith(root_) || name.size() <= root_.size() + 1 || name.at(root_.size()) != u'/')
        return std::nullopt;
    return name.mid(root_.size() + 1);
}

QString FirestoreNames::parentOfCollection(const QString& collectionPath) const
{
    const qsizetype slash = collectionPath.lastIndexOf(u'/');
    // "rooms/r1/messages" gives the name of document "rooms/r1", and "rooms" gives the root.
    return slash < 0 ? root_ : document(collectionPath.left(slash));
}

} // namespace ravelin::platform
