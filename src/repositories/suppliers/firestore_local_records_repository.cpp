/*
 * Reads the documents a collection already holds, then commits a create for each given record
 * whose id is not among them.
 */
#include "repositories/suppliers/firestore_local_records_repository.h"

#include "platform/document_store/document_store.h"

#include <QSet>

namespace ravelin {

QCoro::Task<int> FirestoreLocalRecordsRepository::createMissing(
    QString collectionName, QList<QPair<QString, QVariantMap>> records) const
{
    const auto store = storeForWrite();
    const QString path = collection(collectionName);
    const platform::Query all(path);
    const platform::QuerySnapshot existing = co_await store->get(all);
    QSet<QString> present;
    for (const auto& doc : existing.documents)
        present.insert(doc.id);

    QList<platform::WriteBuilder> builders;
    for (const auto& [id, data] : records) {
        if (id.isEmpty() || present.contains(id))
            continue;
        // Noting the id at once makes the first of two records with the same id win; a second
        // create for it would fail.
        present.insert(id);
        const QString documentPath = path + u'/' + id;
        builders.append([documentPath, data](platform::WriteBatch& batch) { batch.create(documentPath, data); });
    }
    // Counted before the builders are moved away.
    const int created = int(builders.size());
    co_await commitBatches(std::move(builders));
    co_return created;
}

} // namespace ravelin
