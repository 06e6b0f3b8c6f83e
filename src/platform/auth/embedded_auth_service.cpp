/*
 * Runs the sign-in service on top of AccountStore: it validates input on the caller's side, sends
 * the blocking store call to the background and then updates the signed-in state. Jobs capture the
 * shared store and their arguments by value, so they can finish after the service is destroyed; a
 * QPointer tells the resumed coroutine whether members may still be touched. Changes of account go
 * through setUser, which keeps the token, the generation count and the stateChanged signal in
 * step. Password checks are also bracketed by begin and finish or abandon on the attempt counter.
 */
#include "platform/auth/embedded_auth_service.h"

#include "platform/auth/account_store.h"
#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <array>

namespace ravelin::platform {

namespace {

// The cloud service's own minimum.
constexpr qsizetype kMinPasswordLength = 6;

using Code = AuthError::Code;

AuthError failure(Code code)
{
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added code.
    switch (code) {
    case Code::WrongPassword:
        return AuthError(code, QStringLiteral("Incorrect password."));
    case Code::InvalidCredential:
        return AuthError(code, QStringLiteral("Incorrect e-mail or password."));
    case Code::EmailAlreadyInUse:
        return AuthError(code, QStringLiteral("An account already exists for that e-mail address."));
    case Code::WeakPassword:
        // The number is written out here and must be changed together with kMinPasswordLength.
        return AuthError(code, QStringLiteral("The password must be at least 6 characters."));
    case Code::InvalidEmail:
        return AuthError(code, QStringLiteral("That does not look like an e-mail address."));
    case Code::TooManyAttempts:
        return AuthError(code, QStringLiteral("Too many attempts. Try again in a minute."));
    case Code::NotSignedIn:
        return AuthError(code, QStringLiteral("Not signed in."));
    // These codes have no wording of their own, and the error returned for them carries Other
    // rather than the code passed in.
    case Code::RequiresRecentLogin:
    case Code::Network:
    case Code::Other:
        break;
    }
    return AuthError(Code::Other, QStringLiteral("Signing in failed."));
}

// The service was destroyed while the call was under way.
AuthError closed() { return AuthError(Code::Other, QStringLiteral("The sign-in service was closed.")); }

// One at sign with text before it, and a domain of at least two labels, with no
// blanks or control characters anywhere.
bool looksLikeEmail(const QString& address)
{
    const qsizetype at = address.indexOf(u'@');
    // Covers a missing at sign (-1), nothing before it (0) and a second one further on.
    if (at <= 0 || at != address.lastIndexOf(u'@'))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const QStringList labels = address.mid(at + 1).split(u'.');
    return labels.size() >= 2 && !labels.contains(QString());
}

// Eight 32-bit words are 32 random bytes, which give 43 characters of URL-safe base64 without
// padding. The token carries no information about the account.
QString newIdToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words))
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

EmbeddedAuthService::EmbeddedAuthService(QString databasePath, QString installationId, Clock clock, QObject* parent)
    : AuthService(parent),
      store_(std::make_shared<AccountStore>(std::move(databasePath))),
      installationId_(std::move(installationId)),
      attempts_(clock ? std::move(clock) : Clock(&std::chrono::steady_clock::now))
{
    // Waits for the event loop, so the creator can connect to stateChanged() first. With this as
    // context, the timer does nothing if the service is destroyed before it fires.
    QTimer::singleShot(0, this, [this] { startDetached(restore(), QStringLiteral("Restoring the sign-in")); });
}

EmbeddedAuthService::~EmbeddedAuthService() = default;

QCoro::Task<> EmbeddedAuthService::restore()
{
    QPointer self(this);
    // Taken before the wait. If it is 0 here and a sign-in completes meanwhile, setUser raises it
    // to 1 and the restored result is discarded below.
    const quint64 generation = generation_;
    std::optional<AuthUser> user;
    auto job = [store = store_, installation = installationId_] { return store->restoreSession(installation); };
    try {
        user = co_await runInBackground(std::move(job));
    } catch (const std::exception& e) {
        // The installation starts signed out; signing in reports the store's failure.
        CrashLog::record(errorMessage(e), QString(), QStringLiteral("Restoring the sign-in"));
    }
    // After a store failure user is still empty, and it is passed on all the same so that the
    // first state gets reported. self is tested first because generation_ is a member.
    if (self && generation == generation_)
        setUser(std::move(user));
}

void EmbeddedAuthService::setUser(std::optional<AuthUser> user)
{
    // Counted even when the account stays the same, so a sign-out that finishes before the restore
    // also outdates it.
    ++generation_;
    const bool first = !hasInitialState_;
    hasInitialState_ = true;
    // The token belongs to a uid: it survives a change of e-mail address but not a sign-out or a
    // switch of account.
    if (!user || !user_ || user->uid != user_->uid)
        idToken_.clear();
    // The first call emits even when nobody is signed in, since empty equals empty and listeners
    // would otherwise never hear of the initial state.
    if (!first && user == user_)
        return;
    user_ = std::move(user);
    emit stateChanged();
}

// Returns a copy, which a coroutine can keep across a wait while user_ changes.
AuthUser EmbeddedAuthService::signedInUser() const
{
    if (!user_)
        throw failure(Code::NotSignedIn);
    return *user_;
}

// The last step of both signing in and registering. The session is written before the state
// changes, so if the store fails the call throws and the previous account stays current.
QCoro::Task<AuthUser> EmbeddedAuthService::start(AuthUser user)
{
    QPointer self(this);
    auto job = [store = store_, installation = installationId_, uid = user.uid] {
        store->rememberSession(installation, uid);
    };
    co_await runInBackground(std::move(job));
    if (!self)
        throw closed();
    setUser(user);
    co_return user;
}

QCoro::Task<AuthUser> EmbeddedAuthService::signIn(QString email, QString password)
{
    const QString address = email.trimmed();
    if (!looksLikeEmail(address))
        throw failure(Code::InvalidEmail);
    // Lower case, as in the store's comparison, so different spellings of an address share one
    // count. reauthenticate builds the same key and therefore adds to the same count.
    const QString key = address.toLower();
    // An attempt admitted here must be closed by exactly one finish or abandon, or it would count
    // as running for good.
    if (!attempts_.begin(key))
        throw failure(Code::TooManyAttempts);
    QPointer self(this);
    std::optional<AuthUser> user;
    auto job = [store = store_, address, password] { return store->checkCredential(address, password); };
    try {
        user = co_await runInBackground(std::move(job));
    } catch (...) {
        // A store failure says nothing about the password, so the attempt is withdrawn rather than
        // counted as a failure.
        if (self)
            attempts_.abandon(key);
        throw;
    }
    if (!self)
        throw closed();
    attempts_.finish(key, user.has_value());
    if (!user)
        throw failure(Code::InvalidCredential);
    co_return co_await start(*user);
}

QCoro::Task<AuthUser> EmbeddedAuthService::registerAccount(QString email, QString password)
{
    const QString address = email.trimmed();
    if (!looksLikeEmail(address))
        throw failure(Code::InvalidEmail);
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. The
    // password is not trimmed.
    if (password.size() < kMinPasswordLength)
        throw failure(Code::WeakPassword);
    QPointer self(this);
    auto job = [store = store_, address, password] { return store->createAccount(address, password); };
    const std::optional<AuthUser> user = co_await runInBackground(std::move(job));
    if (!user)
        throw failure(Code::EmailAlreadyInUse);
    // The account already exists in the store at this point, even though the caller gets an error.
    if (!self)
        throw closed();
    co_return co_await start(*user);
}

QCoro::Task<> EmbeddedAuthService::signOut()
{
    // The remembered session is deleted first. If that fails, the exception leaves the account
    // signed in, so the screen and the next start agree.
    QPointer self(this);
    auto job = [store = store_, installation = installationId_] { store->forgetSession(installation); };
    co_await runInBackground(std::move(job));
    if (self)
        setUser(std::nullopt);
}

QCoro::Task<> EmbeddedAuthService::reauthenticate(QString password)
{
    const AuthUser user = signedInUser();
    const QString key = user.email.toLower();
    if (!attempts_.begin(key))
        throw failure(Code::TooManyAttempts);
    QPointer self(this);
    bool matches = false;
    auto job = [store = store_, uid = user.uid, password] { return store->checkPassword(uid, password); };
    try {
        matches = co_await runInBackground(std::move(job));
    } catch (...) {
        if (self)
            attempts_.abandon(key);
        throw;
    }
    // Only the counter needs the service; the answer itself is still given after its destruction.
    if (self)
        attempts_.finish(key, matches);
    if (!matches)
        throw failure(Code::WrongPassword);
}

QCoro::Task<> EmbeddedAuthService::changePassword(QString newPassword)
{
    const AuthUser user = signedInUser();
    if (newPassword.size() < kMinPasswordLength)
        throw failure(Code::WeakPassword);
    // No member is used after the wait, so no QPointer is needed here.
    auto job = [store = store_, uid = user.uid, newPassword] { return store->setPassword(uid, newPassword); };
    const bool changed = co_await runInBackground(std::move(job));
    if (!changed)
        throw failure(Code::NotSignedIn);
}

QCoro::Task<> EmbeddedAuthService::changeEmail(QString newEmail)
{
    const AuthUser user = signedInUser();
    const QString address = newEmail.trimmed();
    if (!looksLikeEmail(address))
        throw failure(Code::InvalidEmail);
    QPointer self(this);
    auto job = [store = store_, uid = user.uid, address] { return store->setEmail(uid, address); };
    const auto change = co_await runInBackground(std::move(job));
    switch (change) {
    case AccountStore::EmailChange::Taken:
        throw failure(Code::EmailAlreadyInUse);
    case AccountStore::EmailChange::NoAccount:
        throw failure(Code::NotSignedIn);
    case AccountStore::EmailChange::Changed:
        break;
    }
    // Another account may have signed in, or this one out, during the wait; the store has changed
    // either way, but the current user is updated only if it is still the same account.
    if (self && user_ && user_->uid == user.uid)
        setUser(AuthUser{user.uid, address, false});
}

QCoro::Task<QString> EmbeddedAuthService::idToken(bool forceRefresh)
{
    if (!user_)
        throw failure(Code::NotSignedIn);
    // The token is made on first request and reused until setUser clears it or the caller forces a
    // new one.
    if (forceRefresh || idToken_.isEmpty()) {
        idToken_ = newIdToken();
        // Registered before the caller receives it, so it is known to the crash log ahead of any
        // use.
        CrashLog::addSecret(idToken_);
    }
    // A copy: the coroutine library moves from a non-const lvalue given to co_return.
    co_return QString(idToken_);
}

} // namespace ravelin::platform
