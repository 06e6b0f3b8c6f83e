/*
 * Seeds the system roles or raises their permissions to the current defaults. It reads the whole
 * collection first, gathers one write per role that needs it, and commits them together at the
 * end.
 */
#include "repositories/accounts/firestore_app_role_repository.h"

#include "models/accounts/app_permission.h"

namespace ravelin {

namespace {

// Copies the path and the role's map into the builder, which runs later, when the role itself may
// be gone.
platform::WriteBuilder setRole(const QString& path, const AppRole& role)
{
    return [path, map = role.toMap()](platform::WriteBatch& batch) { batch.set(path, map); };
}

} // namespace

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
            // A role that records no version counts as 0, so it is offered the defaults added
            // since 0.
            const int seeded = role.defaultsVersion.value_or(0);
            if (!role.isSystem || seeded >= AppPermission::kDefaultsVersion)
                continue;
            // Only keys newer than the recorded version are added, so an older default that
            // someone took away stays away.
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

// Unsorted on purpose of reach: a Firestore orderBy leaves out documents lacking the sorted field,
// and a role without a name must still count here.
platform::Query FirestoreAppRoleRepository::allQuery() const
{
    return platform::Query(collection(kCollection));
}

QList<RepositoryQuery> FirestoreAppRoleRepository::queries() const
{
    QList<RepositoryQuery> issued = CollectionRepository::queries();
    issued.append({QStringLiteral("every role"), allQuery()});
    return issued;
}

} // namespace ravelin
