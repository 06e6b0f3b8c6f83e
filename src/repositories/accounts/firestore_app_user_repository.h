#pragma once

#include "models/accounts/app_user.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <functional>

namespace ravelin {

// The store's staff users, collection "app_users" (id = user id, listed by name).
class FirestoreAppUserRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("app_users");

    FirestoreAppUserRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The users ordered by name, again after every change, with the number of
    // documents left out because they cannot be read. Each such document is reported
    // through onUnreadable (its id and why) when it first appears or changes;
    // onError ends the listener.
    platform::ListenerRegistration watchAll(std::function<void(QList<AppUser>, int unreadable)> onUsers,
        std::function<void(const QString& id, const QString& message)> onUnreadable,
        platform::DocumentStore::ErrorCallback onError) const;

    // Writes the whole record at its id, replacing what was there.
    QCoro::Task<> save(AppUser user) const;
    QCoro::Task<> remove(QString id) const;
    // Changes only the stored PIN form; fails when the user no longer exists.
    QCoro::Task<> updatePinHash(QString id, QString pinHash) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query byNameQuery() const;
};

} // namespace ravelin
