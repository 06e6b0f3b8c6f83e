#pragma once

#include "models/accounts/app_role.h"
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

    // The roles ordered by name, again after every change. A snapshot holding a
    // record that cannot be read is reported through onError and the listener stays.
    platform::ListenerRegistration watchAll(
        std::function<void(QList<AppRole>)> onRoles, platform::DocumentStore::ErrorCallback onError) const;

    // Writes the whole record at its id, replacing what was there.
    QCoro::Task<> save(AppRole role) const;
    QCoro::Task<> remove(QString id) const;

    // Seeds the six system roles into an empty collection. Otherwise brings each
    // system role up to the current default sets: it gains only the default keys
    // introduced after the version it records (all current defaults, once, when it
    // records none) and then records the current version. Custom roles and roles
    // already at the current version are not written.
    QCoro::Task<> ensureDefaultRoles() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query byNameQuery() const;
    platform::Query allQuery() const;
};

} // namespace ravelin
