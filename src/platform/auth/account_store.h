#pragma once

#include "platform/auth/auth_service.h"
#include "platform/auth/password_hash.h"
#include "platform/sqlite_database.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <optional>

namespace ravelin::platform {

// The embedded accounts and the remembered sessions, in their own tables of the local
// store's SQLite file. Every call blocks on the file or on a password hash, so it is
// made from a worker thread; calls from several threads are safe. Failures of the file
// are AuthError with the code Other.
class AccountStore {
public:
    explicit AccountStore(QString databasePath);
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // The account of the installation's remembered session. A session whose account
    // no longer exists is forgotten.
    std::optional<AuthUser> restoreSession(const QString& installation);
    void rememberSession(const QString& installation, const QString& uid);
    void forgetSession(const QString& installation);

    // The account with this address when the password is its own. An unknown address
    // costs a full password check too, so the two refusals take the same time.
    std::optional<AuthUser> checkCredential(const QString& email, const QString& password);
    // Whether the password is that of the account; false when the account is gone.
    bool checkPassword(const QString& uid, const QString& password);

    // The new account, or nothing when the address already has one. The address is
    // stored trimmed and compared in lower case.
    std::optional<AuthUser> createAccount(const QString& email, const QString& password);
    // False when the account is gone.
    bool setPassword(const QString& uid, const QString& password);

    enum class EmailChange { Changed, Taken, NoAccount };
    EmailChange setEmail(const QString& uid, const QString& email);

private:
    template <typename Operation>
    auto withDatabase(Operation&& operation);
    SqliteDatabase& database();

    QString path_;
    QMutex mutex_;
    std::optional<SqliteDatabase> db_;
    // What an unknown address is checked against, so that it takes as long as a wrong
    // password; made of random bytes, so start-up pays no hashing for it.
    const QByteArray dummyHash_ = unmatchableHash();
};

} // namespace ravelin::platform
