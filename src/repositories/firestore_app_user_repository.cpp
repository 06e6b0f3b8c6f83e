#include "repositories/firestore_app_user_repository.h"

namespace ravelin {

platform::ListenerRegistration FirestoreAppUserRepository::watchAll(
    std::function<void(QList<AppUser>)> onUsers, platform::DocumentStore::ErrorCallback onError) const
{
    platform::Query query(collection(kCollection));
    query.orderBy(QStringLiteral("name"));
    return store().listen(
        query,
        [onUsers = std::move(onUsers)](const platform::QuerySnapshot& snapshot) {
            QList<AppUser> users;
            for (const auto& doc : snapshot.documents)
                users.append(AppUser::fromMap(doc.data, doc.id));
            onUsers(users);
        },
        std::move(onError));
}

} // namespace ravelin
