/*
 * Reads a work claim together with its update time, which the caller hands back to replace() so
 * that the write holds only for that version.
 */
#include "repositories/firestore_work_claim_repository.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

namespace {

// Takes the store by value, so the read does not need the repository to live on.
QCoro::Task<std::optional<FirestoreWorkClaimRepository::Stored>> readClaim(
    std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return FirestoreWorkClaimRepository::Stored{WorkClaim::fromMap(snapshot.data), snapshot.updateTime};
}

} // namespace

QCoro::Task<std::optional<FirestoreWorkClaimRepository::Stored>> FirestoreWorkClaimRepository::read(QString key) const
{
    return readClaim(storeHandle(), document(kCollection, key));
}

QCoro::Task<> FirestoreWorkClaimRepository::create(QString key, WorkClaim claim) const
{
    // Says that no document was read, which makes this a create.
    return replaceAsRead(document(kCollection, key), claim.toMap(), false, QString());
}

QCoro::Task<> FirestoreWorkClaimRepository::replace(QString key, WorkClaim claim, QString updateTime) const
{
    return replaceAsRead(document(kCollection, key), claim.toMap(), true, std::move(updateTime));
}

} // namespace ravelin
