#include "repositories/accounts/firestore_app_user_repository.h"

#include <QSet>

namespace ravelin {

platform::ListenerRegistration FirestoreAppUserRepository::watchAll(
    std::function<void(QList<AppUser>, int unreadable)> onUsers,
    std::function<void(const QString& id, const QString& message)> onUnreadable,
    platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        byNameQuery(),
        [onUsers = std::move(onUsers), onUnreadable = std::move(onUnreadable)](const platform::QuerySnapshot& snapshot) {
            // One unreadable user must not hide the others: the selection screen and
            // the permissions depend on the list. Only a document new or changed in
            // this snapshot is reported, so each problem is told once.
            QSet<QString> changed;
            for (const auto& change : snapshot.changes)
                changed.insert(change.document.id);
            QList<AppUser> users;
            users.reserve(snapshot.documents.size());
            int unreadable = 0;
            for (const auto& doc : snapshot.documents) {
                try {
                    users.append(AppUser::fromMap(doc.data));
                } catch (const std::exception& e) {
                    ++unreadable;
                    if (changed.contains(doc.id))
                        onUnreadable(doc.id, errorMessage(e));
                }
            }
            onUsers(users, unreadable);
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
    fields.insert(AppUser::kPinHash, pinHash);
    co_await documents->update(document(kCollection, id), fields);
}

platform::Query FirestoreAppUserRepository::byNameQuery() const
{
    return platform::Query(collection(kCollection)).orderBy(AppUser::kName);
}

QList<RepositoryQuery> FirestoreAppUserRepository::queries() const
{
    return {
        {QStringLiteral("staff by name"), byNameQuery()},
    };
}

} // namespace ravelin
