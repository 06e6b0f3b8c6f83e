#pragma once

#include "models/accounts/app_role.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The store's roles, collection "app_roles" (id = role id, listed by name).
class FirestoreAppRoleRepository : public CollectionRepository<AppRole> {
public:
    static inline const QString kCollection = QStringLiteral("app_roles");

    FirestoreAppRoleRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId),
            {kCollection, QStringLiteral("roles by name"), AppRole::kName})
    {
    }

    // Seeds the six system roles into an empty collection. Otherwise brings each
    // system role up to the current default sets: it gains only the default keys
    // introduced after the version it records (all current defaults, once, when it
    // records none) and then records the current version. Custom roles and roles
    // already at the current version are not written.
    QCoro::Task<> ensureDefaultRoles() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
