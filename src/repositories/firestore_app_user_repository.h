#pragma once

#include "models/app_user.h"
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

    // The users ordered by name, again after every change.
    platform::ListenerRegistration watchAll(
        std::function<void(QList<AppUser>)> onUsers, platform::DocumentStore::ErrorCallback onError) const;
};

} // namespace ravelin
