/*
 * Reads, watches and writes one configuration document of a store, the one picked at construction.
 * Reads and listening take their address from path(), writes from writablePath(), which adds the
 * check for a connected store. Both run in the call itself, before a task exists, so a refused
 * store id comes out of the call and not out of the awaited task.
 */
#include "repositories/firestore_store_config_repository.h"

#include "repositories/record_read.h"

#include "platform/document_store/document_path.h"
#include "platform/document_store/field_value.h"

namespace ravelin {

// The coroutines hold the store, so a repository may go while its call is under way.
namespace {
QCoro::Task<> mergeConfiguration(
    std::shared_ptr<platform::DocumentStore> store, QString path, StoreConfiguration fields)
{
    co_await store->mergeFields(std::move(path), fields.toMap(), fields.mergeMask());
}
} // namespace

FirestoreStoreConfigRepository::FirestoreStoreConfigRepository(
    std::shared_ptr<platform::DocumentStore> store, QString storeId, Document document)
    : FirestoreRepository(std::move(store), std::move(storeId)), document_(document)
{
}

QString FirestoreStoreConfigRepository::path() const
{
    // Called for its check alone: without it an empty id would quietly address the placeholder
    // store through the base class.
    storeSegment(storeId());
    const QString path = FirestoreRepository::document(
        kCollection, document_ == Document::Secrets ? kSecretsDocument : kDocument);
    platform::DocumentPath::requireDocument(path);
    return path;
}

QString FirestoreStoreConfigRepository::writablePath() const
{
    // Must come before path(): with an empty store id both checks refuse, and the first one
    // decides which error the caller sees.
    requireStoreForWrite();
    return path();
}

QCoro::Task<std::optional<StoreConfiguration>> FirestoreStoreConfigRepository::read() const
{
    return readRecord<StoreConfiguration>(storeHandle(), path());
}

QCoro::Task<> FirestoreStoreConfigRepository::merge(StoreConfiguration fields) const
{
    return mergeConfiguration(storeHandle(), writablePath(), std::move(fields));
}

platform::ListenerRegistration FirestoreStoreConfigRepository::listen(
    Callback onSnapshot, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        path(),
        [onSnapshot = std::move(onSnapshot)](const platform::DocumentSnapshot& snapshot) {
            // A missing document reaches the callback as an empty configuration, not through
            // onError.
            onSnapshot(snapshot.exists ? StoreConfiguration::fromMap(snapshot.data) : StoreConfiguration(),
                snapshot.metadata.hasPendingWrites);
        },
        std::move(onError));
}

void FirestoreStoreConfigRepository::create(platform::WriteBatch& batch, const StoreConfiguration& fields) const
{
    batch.create(writablePath(), fields.toMap());
}

void FirestoreStoreConfigRepository::update(platform::WriteBatch& batch, const StoreConfiguration& fields) const
{
    batch.update(writablePath(), fields.toMap());
}

void FirestoreStoreConfigRepository::merge(platform::WriteBatch& batch, const StoreConfiguration& fields) const
{
    batch.mergeFields(writablePath(), fields.toMap(), fields.mergeMask());
}

void FirestoreStoreConfigRepository::removeFields(platform::WriteBatch& batch, const QStringList& fields) const
{
    QVariantMap deletions;
    for (const QString& field : fields)
        deletions.insert(field, platform::FieldValue::deleteField());
    // The list of names is also the merge mask, so fields outside it stay as they are.
    batch.mergeFields(writablePath(), deletions, fields);
}

} // namespace ravelin
