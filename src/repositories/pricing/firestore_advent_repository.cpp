/*
 * Stores gift sets and one shop-wide costing document, and reads them back once or as a live list.
 * The one-off methods are not coroutines themselves: they build the path or batch while the
 * repository is there, then hand the shared store to a local coroutine, so the repository may go
 * while the task is under way. An edit that must not overwrite another device's takes its version
 * from getSet and passes it to replaceIfUnchanged; upsert and saveConfig check no version.
 */
#include "repositories/pricing/firestore_advent_repository.h"

namespace ravelin {

namespace {

// Store and batch are taken by value so that both live in the coroutine's frame until the commit
// ends.
QCoro::Task<> commit(std::shared_ptr<platform::DocumentStore> store, platform::WriteBatch batch)
{
    co_await store->commit(std::move(batch));
}

// A missing document gives no set and an empty version, the very pair that makes
// replaceIfUnchanged create the document.
QCoro::Task<FirestoreAdventRepository::StoredSet> readSet(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    if (!snapshot.exists)
        co_return FirestoreAdventRepository::StoredSet{};
    co_return FirestoreAdventRepository::StoredSet{AdventSet::fromMap(snapshot.data), snapshot.updateTime};
}

// readOne also gives none for a document that exists but holds no data, so that case yields the
// defaults too.
QCoro::Task<AdventConfig> readConfig(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const std::optional<AdventConfig> config = co_await repository::readOne<AdventConfig>(store, std::move(path));
    co_return config.value_or(AdventConfig());
}

} // namespace

QList<RepositoryQuery> FirestoreAdventRepository::queries() const
{
    return {{QStringLiteral("advent sets"), platform::Query(collection(kCollection))}};
}

platform::ListenerRegistration FirestoreAdventRepository::watch(
    std::function<void(repository::ReadableList<AdventSet>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<AdventSet>(
        store(), platform::Query(collection(kCollection)), std::move(onList), std::move(onError));
}

QCoro::Task<> FirestoreAdventRepository::upsert(AdventSet set) const
{
    platform::WriteBatch batch;
    batch.set(document(kCollection, set.id), set.toMap());
    return commit(storeForWrite(), std::move(batch));
}

QCoro::Task<> FirestoreAdventRepository::remove(QString setId) const
{
    platform::WriteBatch batch;
    batch.remove(document(kCollection, setId));
    return commit(storeForWrite(), std::move(batch));
}

QCoro::Task<FirestoreAdventRepository::StoredSet> FirestoreAdventRepository::getSet(QString setId) const
{
    return readSet(storeHandle(), document(kCollection, setId));
}

QCoro::Task<> FirestoreAdventRepository::replaceIfUnchanged(AdventSet set, QString updateTime) const
{
    platform::WriteBatch batch;
    // Without a version there is nothing to compare, so create is used: it fails if the set's
    // document is already there, instead of replacing it. With a version, the whole set is
    // replaced only while the document still has it.
    if (updateTime.isEmpty())
        batch.create(document(kCollection, set.id), set.toMap());
    else
        batch.set(document(kCollection, set.id), set.toMap()).requireUpdateTime(updateTime);
    return commit(storeForWrite(), std::move(batch));
}

QCoro::Task<AdventConfig> FirestoreAdventRepository::getConfig() const
{
    return readConfig(storeHandle(), document(AdventConfig::kCollection, AdventConfig::kDocument));
}

QCoro::Task<> FirestoreAdventRepository::saveConfig(AdventConfig config) const
{
    platform::WriteBatch batch;
    batch.set(document(AdventConfig::kCollection, AdventConfig::kDocument), config.toMap());
    return commit(storeForWrite(), std::move(batch));
}

} // namespace ravelin
