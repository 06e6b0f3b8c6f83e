#pragma once

#include "models/app_role.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <functional>

namespace ravelin {

// The store's roles, collection "app_roles" (id = role id, listed by name).
class FirestoreAppRoleRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("app_roles");

    FirestoreAppRoleRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The roles ordered by name, again after every change.
    platform::ListenerRegistration watchAll(
        std::function<void(QList<AppRole>)> onRoles, platform::DocumentStore::ErrorCallback onError) const;
};

} // namespace ravelin
