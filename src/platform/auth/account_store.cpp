/*
 * Keeps accounts and remembered sessions in two SQLite tables and answers the sign-in questions
 * about them. Public calls run their SQL through withDatabase, which takes the mutex, has
 * database() open the file on first use and turns SQLite failures into AuthError. Password hashing
 * and checking happen outside that lock, so one slow hash does not hold up other threads' queries.
 * Addresses are matched by a normalized key kept beside the spelling the user typed, and a session
 * row may outlive its account until restoreSession clears it.
 */
#include "platform/auth/account_store.h"

#include "platform/auth/password_hash.h"
#include "platform/private_files.h"

#include <QMutexLocker>

#include <sodium.h>

#include <chrono>

using namespace std::chrono_literals;

namespace ravelin::platform {

namespace {

// How long a statement waits while the document store's connection writes.
constexpr auto kBusyTimeout = 5000ms;
constexpr int kUidLength = 28;

AuthError storeFailure(const QString& why)
{
    return AuthError(AuthError::Code::Other, QStringLiteral("The local account store could not be used: %1").arg(why));
}

// Letters and digits, like the ids of the cloud's accounts.
QString newUid()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString uid;
    uid.reserve(kUidLength);
    // sizeof counts the terminating zero, so one is taken off: indexes run from 0 to 61 over the
    // 62 characters. randombytes_uniform gives each the same chance, which a plain remainder would
    // not.
    for (int i = 0; i < kUidLength; ++i)
        uid.append(QLatin1Char(kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)]));
    return uid;
}

QString emailKey(const QString& email) { return email.trimmed().toLower(); }

// The column numbers are those of the caller's SELECT, counted from 0, while bound parameters
// count from 1.
AuthUser userOf(const SqliteStatement& row, int uidColumn, int emailColumn)
{
    return AuthUser{row.columnText(uidColumn), row.columnText(emailColumn), false};
}

} // namespace

AccountStore::AccountStore(QString databasePath) : path_(std::move(databasePath)) {}

// The lock is held from opening the database until the operation returns, so operations must not
// call withDatabase again: the mutex is not recursive. Results have to be copied out of the
// statement before returning. An AuthError thrown by database() passes through unchanged.
template <typename Operation>
auto AccountStore::withDatabase(Operation&& operation)
{
    QMutexLocker locker(&mutex_);
    try {
        return operation(database());
    } catch (const SqliteError& e) {
        throw storeFailure(e.message());
    }
}

// Call with mutex_ held; db_ has no other protection.
SqliteDatabase& AccountStore::database()
{
    if (!db_) {
        // The file holds password hashes.
        try {
            // This failure is a plain Error, which withDatabase does not catch, so it is converted
            // here.
            makePrivateDatabase(path_);
        } catch (const Error& e) {
            throw storeFailure(e.message());
        }
        SqliteDatabase db(path_);
        // Set before the statements that follow, so that they too wait for another connection's
        // write instead of failing at once.
        db.setBusyTimeout(kBusyTimeout);
        db.enableWriteAheadLog();
        // In write-ahead mode, Full syncs the log at each commit, so a finished password or e-mail
        // change survives a power loss.
        db.setSynchronous(SqliteDatabase::Synchronous::Full);
        db.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS auth_accounts ("
            " uid TEXT PRIMARY KEY NOT NULL, email TEXT NOT NULL, email_key TEXT NOT NULL UNIQUE,"
            " password_hash TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS auth_session (installation TEXT PRIMARY KEY NOT NULL, uid TEXT NOT NULL);"));
        // Stored only once the set-up has succeeded. If a step above throws, db_ stays empty and
        // the next call starts again from the beginning.
        db_.emplace(std::move(db));
    }
    return *db_;
}

std::optional<AuthUser> AccountStore::restoreSession(const QString& installation)
{
    return withDatabase([&](SqliteDatabase& db) -> std::optional<AuthUser> {
        // The LEFT JOIN tells two cases apart: no row means no remembered session, while a row
        // with a null e-mail means a session whose account is missing. An inner join would return
        // nothing for both.
        SqliteStatement select = db.prepare(QStringLiteral(
            "SELECT s.uid, a.email FROM auth_session s LEFT JOIN auth_accounts a ON a.uid = s.uid"
            " WHERE s.installation = ?1"));
        select.bindText(1, installation);
        if (!select.step())
            return std::nullopt;
        // The e-mail column is NOT NULL, so a null here can only come from the join finding no
        // account.
        if (select.columnType(1) == SqliteStatement::Type::Null) {
            SqliteStatement erase = db.prepare(QStringLiteral("DELETE FROM auth_session WHERE installation = ?1"));
            erase.bindText(1, installation);
            erase.step();
            return std::nullopt;
        }
        return userOf(select, 0, 1);
    });
}

void AccountStore::rememberSession(const QString& installation, const QString& uid)
{
    withDatabase([&](SqliteDatabase& db) {
        // The installation is the primary key, so a second sign-in replaces the uid rather than
        // adding a row. The uid is not checked against auth_accounts here.
        SqliteStatement upsert = db.prepare(QStringLiteral(
            "INSERT INTO auth_session (installation, uid) VALUES (?1, ?2)"
            " ON CONFLICT (installation) DO UPDATE SET uid = excluded.uid"));
        upsert.bindText(1, installation).bindText(2, uid);
        upsert.step();
    });
}

void AccountStore::forgetSession(const QString& installation)
{
    withDatabase([&](SqliteDatabase& db) {
        SqliteStatement erase = db.prepare(QStringLiteral("DELETE FROM auth_session WHERE installation = ?1"));
        erase.bindText(1, installation);
        erase.step();
    });
}

std::optional<AuthUser> AccountStore::checkCredential(const QString& email, const QString& password)
{
    struct Found {
        AuthUser user;
        QByteArray hash;
    };
    // Only the row is read under the lock. The user and hash are copied into Found so that the
    // password check can run after the lock is released.
    const std::optional<Found> found = withDatabase([&](SqliteDatabase& db) -> std::optional<Found> {
        SqliteStatement select =
            db.prepare(QStringLiteral("SELECT uid, email, password_hash FROM auth_accounts WHERE email_key = ?1"));
        select.bindText(1, emailKey(email));
        if (!select.step())
            return std::nullopt;
        return Found{userOf(select, 0, 1), select.columnText(2).toLatin1()};
    });
    if (!found) {
        // The result is dropped on purpose: the call is made only for the time it takes.
        verifyPassword(dummyHash_, password);
        return std::nullopt;
    }
    if (!verifyPassword(found->hash, password))
        return std::nullopt;
    return found->user;
}

bool AccountStore::checkPassword(const QString& uid, const QString& password)
{
    const std::optional<QByteArray> hash = withDatabase([&](SqliteDatabase& db) -> std::optional<QByteArray> {
        SqliteStatement select = db.prepare(QStringLiteral("SELECT password_hash FROM auth_accounts WHERE uid = ?1"));
        select.bindText(1, uid);
        if (!select.step())
            return std::nullopt;
        return select.columnText(0).toLatin1();
    });
    return hash && verifyPassword(*hash, password);
}

std::optional<AuthUser> AccountStore::createAccount(const QString& email, const QString& password)
{
    // Hashed before the lock is taken, which means the work is spent even when the address turns
    // out to be in use.
    const QByteArray hash = hashPassword(password);
    const AuthUser user{newUid(), email.trimmed(), false};
    const bool created = withDatabase([&](SqliteDatabase& db) {
        // The UNIQUE key decides in a single statement, so two registrations of one address cannot
        // both succeed, as they could with a separate check first. Only a clash of email_key is
        // ignored; a repeated uid would still raise an error.
        SqliteStatement insert = db.prepare(QStringLiteral(
            "INSERT INTO auth_accounts (uid, email, email_key, password_hash) VALUES (?1, ?2, ?3, ?4)"
            " ON CONFLICT (email_key) DO NOTHING"));
        insert.bindText(1, user.uid).bindText(2, user.email).bindText(3, emailKey(email));
        insert.bindText(4, QString::fromLatin1(hash));
        insert.step();
        // One changed row means the account was inserted, none that the address was already there.
        return db.changes() == 1;
    });
    if (!created)
        return std::nullopt;
    return user;
}

bool AccountStore::setPassword(const QString& uid, const QString& password)
{
    const QByteArray hash = hashPassword(password);
    return withDatabase([&](SqliteDatabase& db) {
        SqliteStatement update =
            db.prepare(QStringLiteral("UPDATE auth_accounts SET password_hash = ?2 WHERE uid = ?1"));
        update.bindText(1, uid).bindText(2, QString::fromLatin1(hash));
        update.step();
        // SQLite counts a matched row even when its values stay the same, so zero means that the
        // uid does not exist.
        return db.changes() == 1;
    });
}

AccountStore::EmailChange AccountStore::setEmail(const QString& uid, const QString& email)
{
    return withDatabase([&](SqliteDatabase& db) {
        // Keeps the check and the update together, and only the successful path reaches commit().
        SqliteTransaction transaction(db);
        SqliteStatement holder = db.prepare(QStringLiteral("SELECT uid FROM auth_accounts WHERE email_key = ?1"));
        holder.bindText(1, emailKey(email));
        if (holder.step() && holder.columnText(0) != uid)
            return EmailChange::Taken;
        SqliteStatement update =
            db.prepare(QStringLiteral("UPDATE auth_accounts SET email = ?2, email_key = ?3 WHERE uid = ?1"));
        update.bindText(1, uid).bindText(2, email.trimmed()).bindText(3, emailKey(email));
        update.step();
        if (db.changes() != 1)
            return EmailChange::NoAccount;
        transaction.commit();
        return EmailChange::Changed;
    });
}

} // namespace ravelin::platform
