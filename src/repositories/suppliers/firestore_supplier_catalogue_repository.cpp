/*
 * Reads and writes supplier catalogue rows in bulk. The three list reads build a query and share
 * readRows, which turns documents into rows and skips those that fail. batchUpsert and batchImport
 * each pack their rows into an encode function and hand it to writeEncoded, which runs it on a
 * worker, makes one write builder per document and commits them in batches. They differ in what a
 * document is left with: the first replaces it, the second merges into it.
 */
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/document_store/field_value.h"
#include "repositories/changed_fields.h"

namespace ravelin {

namespace {

const QString kUnreadableSource = QStringLiteral("supplier-catalogue-read");

// Takes the store and the query by value, so both live in the coroutine while the answer is
// awaited.
QCoro::Task<QList<SupplierProduct>> readRows(std::shared_ptr<platform::DocumentStore> store, platform::Query query)
{
    const platform::QuerySnapshot snapshot = co_await store->get(std::move(query));
    QList<SupplierProduct> rows;
    rows.reserve(snapshot.documents.size());
    for (const platform::DocumentSnapshot& document : snapshot.documents) {
        // The try covers a single row, so with three documents and a damaged second one the first
        // and third are still returned.
        try {
            rows.append(SupplierProduct::fromMap(document.data));
        } catch (const std::exception& e) {
            platform::CrashLog::record(QStringLiteral("The catalogue row %1 cannot be read and is left out: %2")
                                           .arg(document.path, errorMessage(e)),
                QString(), kUnreadableSource);
        }
    }
    co_return rows;
}

} // namespace

QCoro::Task<QList<SupplierProduct>> FirestoreSupplierCatalogueRepository::getAll() const
{
    return readRows(storeHandle(), listQuery());
}

QCoro::Task<QList<SupplierProduct>> FirestoreSupplierCatalogueRepository::getForSupplier(QString supplierId) const
{
    return readRows(storeHandle(), supplierQuery(supplierId));
}

QCoro::Task<QList<SupplierProduct>> FirestoreSupplierCatalogueRepository::getMappedTo(QString productId) const
{
    return readRows(storeHandle(), mappedQuery(productId));
}

QCoro::Task<> FirestoreSupplierCatalogueRepository::batchUpsert(QList<SupplierProduct> rows) const
{
    if (rows.isEmpty())
        co_return;
    requireStoreForWrite();
    // The function owns its copy of the rows and touches nothing of the repository, since it runs
    // on another thread.
    auto encode = [rows] {
        Documents documents;
        documents.reserve(rows.size());
        for (const SupplierProduct& row : rows)
            documents.append({row.id, row.toMap()});
        return documents;
    };
    QCoro::Task<> writing = writeEncoded(std::move(encode), Whole::set);
    co_await std::move(writing);
}

QCoro::Task<> FirestoreSupplierCatalogueRepository::batchImport(QList<Change> changes) const
{
    if (changes.isEmpty())
        co_return;
    requireStoreForWrite();
    auto encode = [changes = std::move(changes)] {
        const QStringList imported = SupplierProduct::importedFields();
        Documents documents;
        documents.reserve(changes.size());
        for (const Change& change : changes) {
            const QVariantMap stored = change.after.toMap();
            // A new row has no before state, so its whole map is the starting point; a known row
            // starts from its differences only.
            QVariantMap fields = change.before ? repository::changedFields(change.before->toMap(), stored) : stored;
            // Imported fields are sent even when unchanged, which the difference alone would leave
            // out. One that toMap leaves out is sent as a delete marker, because a merge would
            // otherwise keep its old value.
            for (const QString& field : imported)
                fields.insert(field, stored.contains(field) ? stored.value(field) : platform::FieldValue::deleteField());
            documents.append({change.after.id, std::move(fields)});
        }
        return documents;
    };
    QCoro::Task<> writing = writeEncoded(std::move(encode), Whole::merged);
    co_await std::move(writing);
}

QCoro::Task<> FirestoreSupplierCatalogueRepository::writeEncoded(std::function<Documents()> encode, Whole whole) const
{
    const Documents documents = co_await platform::runInBackground(std::move(encode));
    QList<platform::WriteBuilder> builders;
    builders.reserve(documents.size());
    for (const auto& [id, data] : documents) {
        // Each builder carries its own path and data, because it is called later, by the commit,
        // after this loop's variables are gone.
        builders.append([path = document(kCollection, id), data, whole](platform::WriteBatch& batch) {
            if (whole == Whole::set)
                batch.set(path, data);
            else
                batch.merge(path, data);
        });
    }
    QCoro::Task<> committing = commitBatches(std::move(builders));
    co_await std::move(committing);
}

QCoro::Task<> FirestoreSupplierCatalogueRepository::batchDelete(QStringList ids) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(ids.size());
    for (const QString& id : ids)
        builders.append([path = document(kCollection, id)](platform::WriteBatch& batch) { batch.remove(path); });
    co_await commitBatches(std::move(builders));
}

platform::Query FirestoreSupplierCatalogueRepository::supplierQuery(const QString& supplierId) const
{
    platform::Query query(collection(kCollection));
    query.where(SupplierProduct::kSupplierIdKey, platform::Query::Op::Equal, supplierId);
    return query;
}

platform::Query FirestoreSupplierCatalogueRepository::mappedQuery(const QString& productId) const
{
    platform::Query query(collection(kCollection));
    query.where(SupplierProduct::kShopifyProductIdKey, platform::Query::Op::Equal, productId);
    return query;
}

QList<RepositoryQuery> FirestoreSupplierCatalogueRepository::queries() const
{
    // Built by the same functions as the reads, so the queries listed here have the shape of those
    // really sent.
    return CollectionRepository::queries()
        + QList<RepositoryQuery>{{QStringLiteral("supplier catalogue of one supplier"), supplierQuery(QStringLiteral("u1"))},
            {QStringLiteral("supplier catalogue rows mapped to one product"),
                mappedQuery(QStringLiteral("gid://shopify/Product/1"))}};
}

} // namespace ravelin
