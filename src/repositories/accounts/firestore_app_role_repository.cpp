#include "repositories/accounts/firestore_app_role_repository.h"

#include "models/accounts/app_permission.h"

namespace ravelin {

namespace {

platform::WriteBuilder setRole(const QString& path, const AppRole& role)
{
    return [path, map = role.toMap()](platform::WriteBatch& batch) { batch.set(path, map); };
}

} // namespace

platform::ListenerRegistration FirestoreAppRoleRepository::watchAll(
    std::function<void(QList<AppRole>)> onRoles, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        byNameQuery(),
        [onRoles = std::move(onRoles), onError](const platform::QuerySnapshot& snapshot) {
            QList<AppRole> roles;
            try {
                for (const auto& doc : snapshot.documents)
                    roles.append(AppRole::fromMap(doc.data));
            } catch (const std::exception& e) {
                onError(errorMessage(e));
                return;
            }
            onRoles(roles);
        },
        onError);
}

QCoro::Task<> FirestoreAppRoleRepository::save(AppRole role) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kCollection, role.id), role.toMap());
}

QCoro::Task<> FirestoreAppRoleRepository::remove(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kCollection, id));
}

QCoro::Task<> FirestoreAppRoleRepository::ensureDefaultRoles() const
{
    const auto documents = storeForWrite();
    const platform::QuerySnapshot existing = co_await documents->get(allQuery());
    QList<platform::WriteBuilder> writes;
    if (existing.documents.isEmpty()) {
        for (const AppRole& role : AppRole::buildDefaultRoles())
            writes.append(setRole(document(kCollection, role.id), role));
    } else {
        for (const auto& doc : existing.documents) {
            AppRole role = AppRole::fromMap(doc.data);
            const int seeded = role.defaultsVersion.value_or(0);
            if (!role.isSystem || seeded >= AppPermission::kDefaultsVersion)
                continue;
            for (const QString& key : AppPermission::defaultsAddedSince(role.name, seeded)) {
                if (!role.permissions.contains(key))
                    role.permissions.append(key);
            }
            role.hasPermissions = true;
            role.defaultsVersion = AppPermission::kDefaultsVersion;
            writes.append(setRole(document(kCollection, role.id), role));
        }
    }
    if (!writes.isEmpty())
        co_await commitBatches(std::move(writes));
}

platform::Query FirestoreAppRoleRepository::byNameQuery() const
{
    return platform::Query(collection(kCollection)).orderBy(QStringLiteral("name"));
}

platform::Query FirestoreAppRoleRepository::allQuery() const
{
    return platform::Query(collection(kCollection));
}

QList<RepositoryQuery> FirestoreAppRoleRepository::queries() const
{
    return {
        {QStringLiteral("roles by name"), byNameQuery()},
        {QStringLiteral("every role"), allQuery()},
    };
}

} // namespace ravelin
