#include "repositories/stock/firestore_restock_repository.h"

namespace ravelin {

platform::ListenerRegistration FirestoreRestockRepository::watchSession(
    std::function<void(std::optional<QVariantMap>)> onSession, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        sessionPath(),
        [onSession = std::move(onSession)](const platform::DocumentSnapshot& snapshot) {
            onSession(snapshot.exists ? std::optional<QVariantMap>(snapshot.data) : std::nullopt);
        },
        std::move(onError));
}

QCoro::Task<std::optional<QVariantMap>> FirestoreRestockRepository::getSession() const
{
    const auto documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(sessionPath());
    co_return snapshot.exists ? std::optional<QVariantMap>(snapshot.data) : std::nullopt;
}

QCoro::Task<> FirestoreRestockRepository::saveSession(QVariantMap session) const
{
    const auto documents = storeForWrite();
    co_await documents->set(sessionPath(), std::move(session));
}

QCoro::Task<> FirestoreRestockRepository::clearSession() const
{
    const auto documents = storeForWrite();
    co_await documents->remove(sessionPath());
}

} // namespace ravelin
