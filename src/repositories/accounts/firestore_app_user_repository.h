#pragma once

#include "models/accounts/app_user.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <functional>

namespace ravelin {

// The store's staff users, collection "app_users" (id = user id, listed by name).
class FirestoreAppUserRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("app_users");
    // One document whose revision every checked change of the users raises under the
    // version it read, so that two devices changing the users at once are put in order.
    static inline const QString kGuardCollection = QStringLiteral("app_users_guard");
    static inline const QString kGuardDocument = QStringLiteral("revision");
    static constexpr int kMostCheckedAttempts = 5;

    // Given the users as stored (those that can be read), throws to refuse a change.
    using StoredUsersCheck = std::function<void(const QList<AppUser>& stored)>;

    FirestoreAppUserRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The users ordered by name, again after every change, with the number of
    // documents left out because they cannot be read. Each such document is reported
    // through onUnreadable (its id and why) when it first appears or changes;
    // onError ends the listener.
    platform::ListenerRegistration watchAll(std::function<void(QList<AppUser>, int unreadable)> onUsers,
        std::function<void(const QString& id, const QString& message)> onUnreadable,
        platform::DocumentStore::ErrorCallback onError) const;

    // Writes the whole record at its id, replacing what was there.
    QCoro::Task<> save(AppUser user) const;
    QCoro::Task<> remove(QString id) const;
    // The same writes, made only while `check` passes on the users read afresh from the
    // store: the users and the guard are read, checked, and written with the guard's
    // revision raised under the version read. A change committed by another device in
    // between fails that condition, and the users are read and checked again (at most
    // kMostCheckedAttempts times), so of two devices each demoting one of two Admin
    // users the second is judged on the first's outcome.
    QCoro::Task<> saveChecked(AppUser user, StoredUsersCheck check) const;
    QCoro::Task<> removeChecked(QString id, StoredUsersCheck check) const;
    // Changes only the stored PIN form; fails when the user no longer exists.
    QCoro::Task<> updatePinHash(QString id, QString pinHash) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query byNameQuery() const;
    QCoro::Task<> commitChecked(platform::WriteBuilder write, StoredUsersCheck check) const;
};

} // namespace ravelin
