/*
 * Pairs the container's file storage with the authoritative store id, testing the storage first so
 * that a setup without one fails before the id is looked up.
 */
#include "providers/store_file_storage.h"

#include "platform/error.h"
#include "providers/account_store_id.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_repository.h"
#include "state/provider_container.h"

namespace ravelin {

QCoro::Task<StoreFileStorage> resolveStoreFileStorage(state::ProviderContainer& container, QString noStorage)
{
    std::shared_ptr<platform::FileStorage> storage = container.read(fileStorageProvider);
    if (!storage)
        throw Error(std::move(noStorage));
    // The storage is already held by a shared_ptr in this frame, so it outlives the wait.
    QString storeId = co_await resolveAuthoritativeStoreId(container);
    if (storeId.isEmpty())
        throw Error(FirestoreRepository::kNoStoreError);
    co_return StoreFileStorage{std::move(storage), std::move(storeId)};
}

} // namespace ravelin
