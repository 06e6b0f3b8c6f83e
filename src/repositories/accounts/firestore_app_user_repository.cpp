#include "repositories/accounts/firestore_app_user_repository.h"

#include "platform/document_store/field_value.h"
#include "platform/error.h"

#include <QSet>

#include <qcoro/qcorotimer.h>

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

// The arguments of the awaited calls are named first: g++ 12 destroys temporaries of a
// co_await expression twice.
QCoro::Task<> FirestoreAppUserRepository::saveChecked(AppUser user, StoredUsersCheck check) const
{
    const QString path = document(kCollection, user.id);
    const QVariantMap data = user.toMap();
    const platform::WriteBuilder write = [path, data](platform::WriteBatch& batch) { batch.set(path, data); };
    co_await commitChecked(write, std::move(check));
}

QCoro::Task<> FirestoreAppUserRepository::removeChecked(QString id, StoredUsersCheck check) const
{
    const QString path = document(kCollection, id);
    const platform::WriteBuilder write = [path](platform::WriteBatch& batch) { batch.remove(path); };
    co_await commitChecked(write, std::move(check));
}

QCoro::Task<> FirestoreAppUserRepository::commitChecked(platform::WriteBuilder write, StoredUsersCheck check) const
{
    const auto documents = storeForWrite();
    const QString guardPath = document(kGuardCollection, kGuardDocument);
    for (int attempt = 1;; ++attempt) {
        // The guard first: a change committed after this read moves its version, so
        // the users read next are at least as new as the version the write requires.
        const platform::DocumentSnapshot guard = co_await documents->get(guardPath);
        const platform::Query everyone = byNameQuery();
        const platform::QuerySnapshot stored = co_await documents->get(everyone);
        QList<AppUser> users;
        for (const auto& doc : stored.documents) {
            try {
                users.append(AppUser::fromMap(doc.data));
            } catch (const std::exception&) {
                // Unreadable: no one the checks can count on.
            }
        }
        check(users);
        // Read while a write of this device to the guard is still on its way, so without
        // a version to require: read again once it has gone.
        bool written = false;
        if (!guard.exists || !guard.updateTime.isEmpty()) {
            platform::WriteBatch batch;
            write(batch);
            const QVariantMap revision{{QStringLiteral("revision"), platform::FieldValue::increment(qint64(1))},
                {QStringLiteral("changedAt"), platform::FieldValue::serverTimestamp()}};
            if (guard.exists)
                batch.update(guardPath, revision).requireUpdateTime(guard.updateTime);
            else
                batch.create(guardPath, revision);
            try {
                co_await documents->commit(batch);
                written = true;
            } catch (const platform::WritePreconditionError&) {
                // Another change came first: judged again on the users it left.
            }
        }
        if (written)
            co_return;
        if (attempt >= kMostCheckedAttempts)
            throw Error(QStringLiteral(
                "The staff users were changed on another device at the same time, again and again: try again."));
        co_await QCoro::sleepFor(std::chrono::milliseconds(50 * attempt));
    }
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
