/*
 * Listens to the roles query and turns each snapshot into a complete new list, so the receiver
 * replaces its roles rather than patching them.
 */
#include "repositories/firestore_app_role_repository.h"

namespace ravelin {

platform::ListenerRegistration FirestoreAppRoleRepository::watchAll(
    std::function<void(QList<AppRole>)> onRoles, platform::DocumentStore::ErrorCallback onError) const
{
    platform::Query query(collection(kCollection));
    query.orderBy(QStringLiteral("name"));
    return store().listen(
        query,
        [onRoles = std::move(onRoles)](const platform::QuerySnapshot& snapshot) {
            QList<AppRole> roles;
            // The role id comes from the document's id, passed beside its fields.
            for (const auto& doc : snapshot.documents)
                roles.append(AppRole::fromMap(doc.data, doc.id));
            onRoles(roles);
        },
        std::move(onError));
}

} // namespace ravelin
