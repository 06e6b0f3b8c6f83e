/*
 * Watches the staff list and writes single users. The listener and the query list share one
 * ordered query; the writes first get the store through storeForWrite, which throws when no store
 * id is set, and keep that handle until the write is done.
 */
#include "repositories/firestore_app_user_repository.h"

namespace ravelin {

platform::ListenerRegistration FirestoreAppUserRepository::watchAll(
    std::function<void(QList<AppUser>)> onUsers, platform::DocumentStore::ErrorCallback onError) const
{
    // onError is copied into the callback because it serves two sources: a record that fails to
    // parse and the listener's own errors.
    return store().listen(
        byNameQuery(),
        [onUsers = std::move(onUsers), onError](const platform::QuerySnapshot& snapshot) {
            QList<AppUser> users;
            try {
                for (const auto& doc : snapshot.documents)
                    users.append(AppUser::fromMap(doc.data));
            } catch (const std::exception& e) {
                onError(errorMessage(e));
                // One unreadable user gives up the whole delivery, so the receiver does not get a
                // partial list.
                return;
            }
            onUsers(users);
        },
        onError);
}

QCoro::Task<> FirestoreAppUserRepository::save(AppUser user) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kCollection, user.id), user.toMap());
}

QCoro::Task<> FirestoreAppUserRepository::remove(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kCollection, id));
}

QCoro::Task<> FirestoreAppUserRepository::updatePinHash(QString id, QString pinHash) const
{
    const auto documents = storeForWrite();
    QVariantMap fields;
    // Only this field goes into the update; save would replace the whole user with the caller's
    // copy.
    fields.insert(kPinHashField, pinHash);
    co_await documents->update(document(kCollection, id), fields);
}

platform::Query FirestoreAppUserRepository::byNameQuery() const
{
    return platform::Query(collection(kCollection)).orderBy(QStringLiteral("name"));
}

QList<RepositoryQuery> FirestoreAppUserRepository::queries() const
{
    return {
        {QStringLiteral("staff by name"), byNameQuery()},
    };
}

} // namespace ravelin
