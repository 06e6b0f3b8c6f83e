/*
 * Stores one membership document per account, addressed by account id directly under the root
 * collection and so without a store id. Reads go through readRecord; direct writes go through two
 * small coroutines that replace or delete the whole document. The batch form of save shares path()
 * and toMap() with the direct one, so both write the same content to the same place.
 */
#include "repositories/firestore_membership_repository.h"

#include "repositories/record_read.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

// The coroutines hold the store, so a repository may go while its call is under way.
namespace {
QCoro::Task<> writeMembership(std::shared_ptr<platform::DocumentStore> store, QString path, QVariantMap data)
{
    co_await store->set(std::move(path), std::move(data));
}
QCoro::Task<> removeMembership(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    co_await store->remove(std::move(path));
}
} // namespace

FirestoreMembershipRepository::FirestoreMembershipRepository(std::shared_ptr<platform::DocumentStore> store)
    : store_(std::move(store))
{
}

QString FirestoreMembershipRepository::path(const QString& uid) { return kCollection + u'/' + uid; }

QCoro::Task<std::optional<StoreMembership>> FirestoreMembershipRepository::membership(QString uid) const
{
    return readRecord<StoreMembership>(store_, path(uid));
}

QCoro::Task<> FirestoreMembershipRepository::save(QString uid, StoreMembership membership) const
{
    return writeMembership(store_, path(uid), membership.toMap());
}

QCoro::Task<> FirestoreMembershipRepository::remove(QString uid) const
{
    return removeMembership(store_, path(uid));
}

void FirestoreMembershipRepository::save(
    platform::WriteBatch& batch, const QString& uid, const StoreMembership& membership) const
{
    // Only queues the write: nothing reaches the store until the caller commits the batch.
    batch.set(path(uid), membership.toMap());
}

} // namespace ravelin
