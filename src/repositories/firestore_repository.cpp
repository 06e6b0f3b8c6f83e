/*
 * Builds document paths under one store and commits writes in batches of limited size. With an
 * empty store id, paths lead to a placeholder store, while the write helpers throw through
 * requireStoreForWrite before they commit. The write coroutines copy the shared store pointer into
 * a local, so the store stays alive while they are suspended.
 */
#include "repositories/firestore_repository.h"

#include "platform/document_store/document_store.h"
#include "platform/error.h"

#include <QRegularExpression>

namespace ravelin {

FirestoreRepository::FirestoreRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
    : store_(std::move(store)), storeId_(std::move(storeId))
{
}

QString FirestoreRepository::sanitiseStoreId(const QString& address)
{
    if (address.isEmpty())
        return {};
    static const QRegularExpression runs(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression edges(QStringLiteral("^_+|_+$"));
    // Lower-casing has to come first, since the pattern treats capitals as separators: " Café 9 "
    // becomes "_caf_9_" and, with its edges trimmed, "caf_9".
    QString id = address.toLower();
    id.replace(runs, QStringLiteral("_"));
    id.remove(edges);
    return id;
}

const QString& FirestoreRepository::storeSegment(const QString& storeId)
{
    if (storeId.isEmpty() || storeId.contains(u'/'))
        throw Error(QStringLiteral("The store id \"%1\" cannot name a store.").arg(storeId));
    // This is the argument itself, so the caller's string has to outlive the returned reference.
    return storeId;
}

QString FirestoreRepository::collection(const QString& name) const
{
    const QString store = storeId_.isEmpty() ? kUnconfiguredStore : storeId_;
    return kStoresCollection + u'/' + store + u'/' + name;
}

QString FirestoreRepository::document(const QString& collectionName, const QString& id) const
{
    return collection(collectionName) + u'/' + id;
}

void FirestoreRepository::requireStoreForWrite() const
{
    if (storeId_.isEmpty())
        throw Error(kNoStoreError);
}

QCoro::Task<> FirestoreRepository::replaceAsRead(QString path, QVariantMap data, bool existed, QString updateTime) const
{
    platform::WriteBatch batch;
    // A document that was there must still carry the update time that was read, and one that was
    // absent must still be absent, or the commit fails.
    if (existed)
        batch.set(path, std::move(data)).requireUpdateTime(updateTime);
    else
        batch.create(path, std::move(data));
    const std::shared_ptr<platform::DocumentStore> store = storeForWrite();
    co_await store->commit(std::move(batch));
}

const std::shared_ptr<platform::DocumentStore>& FirestoreRepository::storeForWrite() const
{
    requireStoreForWrite();
    return store_;
}

QCoro::Task<> FirestoreRepository::commitBatches(QList<platform::WriteBuilder> builders) const
{
    requireStoreForWrite();
    // Held by the call: the repository may be gone before the last chunk is committed.
    const std::shared_ptr<platform::DocumentStore> store = store_;
    // With chunks of 500, 1200 builders give commits of 500, 500 and 200; when a later one fails,
    // the earlier ones stay written.
    for (qsizetype position = 0; position < builders.size(); position += kBatchSize) {
        platform::WriteBatch batch;
        const qsizetype end = std::min(position + kBatchSize, builders.size());
        for (qsizetype i = position; i < end; ++i)
            builders[i](batch);
        co_await store->commit(std::move(batch));
    }
}

QCoro::Task<> FirestoreRepository::commitGroups(QList<QList<platform::WriteBuilder>> groups) const
{
    requireStoreForWrite();
    const std::shared_ptr<platform::DocumentStore> store = store_;
    platform::WriteBatch batch;
    for (const QList<platform::WriteBuilder>& group : groups) {
        // A group that does not fit moves whole to the next batch: 498 queued writes and a group
        // of 3 commit the 498 first. The sum counts one write per builder.
        if (!batch.isEmpty() && batch.size() + group.size() > kBatchSize) {
            co_await store->commit(std::exchange(batch, platform::WriteBatch()));
        }
        for (const platform::WriteBuilder& build : group) {
            build(batch);
            // A group larger than a batch is split here: 1200 writes into an empty batch commit
            // 500 twice and leave 200, which later groups may join.
            if (batch.size() >= kBatchSize)
                co_await store->commit(std::exchange(batch, platform::WriteBatch()));
        }
    }
    if (!batch.isEmpty())
        co_await store->commit(std::move(batch));
}

} // namespace ravelin
