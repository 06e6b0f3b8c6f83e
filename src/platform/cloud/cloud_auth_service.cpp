/*
 * Runs e-mail and password accounts over REST and keeps one signed-in session at a time. Account
 * calls go through callAccounts() and post(), which turn every failure they recognise into an
 * AuthError, and a good answer passes through tokensOf() to startSession(), which replaces the
 * session. Every start or end of a session raises generation_, and work that waited compares it,
 * or the account's uid, before touching the session. Since listeners and callers may destroy the
 * service during a wait, coroutines test a QPointer or use only locals afterwards. ID tokens come
 * from idToken(), which hands out the held one or joins the single running renew().
 */
#include "platform/cloud/cloud_auth_service.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/http_client.h"
#include "platform/secure_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <coroutine>
#include <vector>

namespace ravelin::platform {

using Code = AuthError::Code;

// What an accounts answer gives for a new session, filled by tokensOf(). The expiresIn lifetime
// counts from when the answer arrives; startSession() turns it into a clock time.
struct CloudAuthService::Tokens {
    QString idToken;
    QString refreshToken;
    qint64 expiresIn = 0; // seconds
    QString uid;
    QString email;
};

// One renewal of the ID token, which every caller that asks meanwhile waits for.
struct CloudAuthService::Refresh {
    bool done = false;
    QString token;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiting;

    // Ends the renewal for everyone waiting on it. The result is stored before the first waiter
    // resumes, because await_resume() reads it at once. Waiters run inside this call, one after
    // another, so the caller must hold a shared pointer to this object and must not count on the
    // service still being there afterwards.
    void finish(QString fresh, std::exception_ptr failure)
    {
        done = true;
        token = std::move(fresh);
        error = std::move(failure);
        // The list is emptied into a temporary first, so nothing a resumed coroutine does can
        // change the list being walked.
        for (std::coroutine_handle<> handle : std::exchange(waiting, {}))
            handle.resume();
    }

    // Lets a coroutine co_await a renewal that another one is running. It holds a share of the
    // Refresh, so the result outlives refreshing_ being reset.
    struct Awaiter {
        std::shared_ptr<Refresh> refresh;
        // A finished renewal must not suspend the caller: finish() has already walked the list,
        // and nobody would resume it.
        bool await_ready() const noexcept { return refresh->done; }
        void await_suspend(std::coroutine_handle<> handle) { refresh->waiting.push_back(handle); }
        QString await_resume() const
        {
            // Each waiter gets the same outcome: the shared exception thrown again, or its own
            // copy of the token.
            if (refresh->error)
                std::rethrow_exception(refresh->error);
            return refresh->token;
        }
    };
};

namespace {

// The kind of call an error code came from. Only Reauthenticate changes the result, in errorFor();
// the other two read alike.
enum class Context { SignIn, Reauthenticate, Account };

const QString kExpired = QStringLiteral("Your sign-in has expired. Please sign in again.");
// renew() recognises a disabled account by comparing the error's message with this text, so
// errorFor() has to use this same constant.
const QString kDisabled = QStringLiteral("This account has been disabled.");

// The service's error code: the first word of error.message ("WEAK_PASSWORD : …").
QString errorCodeOf(const HttpResponse& response)
{
    const QString message = QJsonDocument::fromJson(response.body)
                                .object()
                                .value(QStringLiteral("error"))
                                .toObject()
                                .value(QStringLiteral("message"))
                                .toString();
    // A body that is not JSON, or has no error.message, falls through the chain as empty values
    // and gives an empty code, which errorFor() reports as "no reason given".
    return message.section(u' ', 0, 0).trimmed();
}

// Turns a service code into the error shown to the user. The choice of AuthError code also steers
// renew(): Network keeps the session, while any other code ends it.
AuthError errorFor(const QString& code, Context context)
{
    if (code == u"EMAIL_NOT_FOUND" || code == u"INVALID_PASSWORD" || code == u"INVALID_LOGIN_CREDENTIALS") {
        // A bad password while signed in is WrongPassword, since the e-mail is already known.
        // INVALID_LOGIN_CREDENTIALS from signIn() gives InvalidCredential instead, and its message
        // does not say which of the two was wrong.
        if (context == Context::Reauthenticate)
            return AuthError(Code::WrongPassword, QStringLiteral("Incorrect password."));
        return AuthError(Code::InvalidCredential, QStringLiteral("Incorrect e-mail or password."));
    }
    if (code == u"EMAIL_EXISTS")
        return AuthError(Code::EmailAlreadyInUse, QStringLiteral("An account already exists for that e-mail address."));
    if (code == u"WEAK_PASSWORD")
        return AuthError(Code::WeakPassword, QStringLiteral("The password must be at least 6 characters."));
    if (code == u"INVALID_EMAIL" || code == u"MISSING_EMAIL")
        return AuthError(Code::InvalidEmail, QStringLiteral("That does not look like an e-mail address."));
    if (code == u"TOO_MANY_ATTEMPTS_TRY_LATER")
        return AuthError(Code::TooManyAttempts, QStringLiteral("Too many attempts. Try again later."));
    if (code == u"CREDENTIAL_TOO_OLD_LOGIN_AGAIN")
        return AuthError(
            Code::RequiresRecentLogin, QStringLiteral("Please enter your password again to make this change."));
    if (code == u"USER_DISABLED")
        return AuthError(Code::Other, kDisabled);
    if (code == u"OPERATION_NOT_ALLOWED")
        return AuthError(Code::Other, QStringLiteral("E-mail and password sign-in is not enabled for this shop."));
    if (code == u"TOKEN_EXPIRED" || code == u"INVALID_ID_TOKEN" || code == u"USER_NOT_FOUND")
        return AuthError(Code::NotSignedIn, kExpired);
    return AuthError(Code::Other,
        QStringLiteral("The sign-in service refused the request (%1).")
            .arg(code.isEmpty() ? QStringLiteral("no reason given") : code));
}

// Sends one POST and gives the JSON object of a 200 answer. The arguments are taken by value
// because the coroutine may outlive the caller's temporaries; network is a reference and must stay
// alive until the call ends.
QCoro::Task<QJsonObject> post(
    QNetworkAccessManager& network, QUrl url, QByteArray contentType, QByteArray body, int timeoutMs, Context context)
{
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    request.body = std::move(body);
    request.idleTimeoutMs = timeoutMs;
    request.totalTimeoutMs = timeoutMs;
    HttpClient http(network);
    HttpResponse response;
    try {
        response = co_await http.send(std::move(request));
    } catch (const TransportError& e) {
        throw AuthError(Code::Network, QStringLiteral("Could not reach the sign-in service: %1").arg(e.message()));
    }
    // Server trouble counts as Network, like a failed connection, so an outage during a renewal
    // does not sign the account out. The body is not searched for a code here.
    if (response.status >= 500)
        throw AuthError(
            Code::Network, QStringLiteral("The sign-in service is not available (HTTP %1).").arg(response.status));
    if (response.status != 200)
        throw errorFor(errorCodeOf(response), context);
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    if (!doc.isObject())
        throw AuthError(Code::Network, QStringLiteral("The sign-in service sent an answer that cannot be read."));
    co_return doc.object();
}

// Builds the address of one accounts method: "signUp" gives the path /v1/accounts:signUp with the
// API key as the query.
QCoro::Task<QJsonObject> callAccounts(
    QNetworkAccessManager& network, CloudAuthOptions options, QString method, QJsonObject body, Context context)
{
    QUrl url = options.identityToolkitUrl;
    url.setPath(QStringLiteral("/v1/accounts:") + method);
    url.setQuery(QUrlQuery{{QStringLiteral("key"), options.apiKey}});
    co_return co_await post(network, url, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact),
        options.timeoutMs, context);
}

// The claims of an ID token (a JWT: header, payload and signature, base64url).
QJsonObject claimsOf(const QString& idToken)
{
    // Only the middle part is decoded: of "h.p.s" that is "p". Text that does not decode to a JSON
    // object gives an empty object, and renew() then keeps the address it has.
    const QByteArray payload = QByteArray::fromBase64(
        idToken.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QJsonDocument::fromJson(payload).object();
}

// The stored form of a session. restore() reads these same three keys, and it treats a session
// without a refreshToken or uid as signed out.
QString sessionJson(const QString& refreshToken, const AuthUser& user)
{
    return QString::fromUtf8(QJsonDocument(
        QJsonObject{{QStringLiteral("refreshToken"), refreshToken}, {QStringLiteral("uid"), user.uid},
            {QStringLiteral("email"),
                user.email}}).toJson(QJsonDocument::Compact));
}

// Keeps the session for the next start. A failure leaves the account signed in for
// this run only, and is logged.
QCoro::Task<> saveSession(std::shared_ptr<SecureStore> secrets, QString json)
{
    // Works on its own share of the store and never on the service, which a listener may have
    // destroyed by the time this runs.
    try {
        co_await secrets->write(CloudAuthService::kSessionKey, json);
    } catch (const std::exception& e) {
        CrashLog::record(errorMessage(e), QString(), QStringLiteral("CloudAuthService"));
    }
}

// Reads an accounts answer, and throws before any session state has changed when a token or the
// uid is missing. The e-mail may be empty; changePassword() fills it in.
CloudAuthService::Tokens tokensOf(const QJsonObject& answer)
{
    CloudAuthService::Tokens t;
    t.idToken = answer.value(QStringLiteral("idToken")).toString();
    t.refreshToken = answer.value(QStringLiteral("refreshToken")).toString();
    // The lifetime is read as text, such as "3600". Anything that is not a string of digits gives
    // 0, so the token counts as expired at once and the next idToken() renews it.
    t.expiresIn = answer.value(QStringLiteral("expiresIn")).toString().toLongLong();
    t.uid = answer.value(QStringLiteral("localId")).toString();
    t.email = answer.value(QStringLiteral("email")).toString();
    if (t.idToken.isEmpty() || t.refreshToken.isEmpty() || t.uid.isEmpty())
        throw AuthError(Code::Network, QStringLiteral("The sign-in service sent an answer without a session."));
    return t;
}

} // namespace

CloudAuthService::CloudAuthService(
    CloudAuthOptions options, QNetworkAccessManager& network, std::shared_ptr<SecureStore> secrets, QObject* parent)
    : AuthService(parent), options_(std::move(options)), network_(network), secrets_(std::move(secrets))
{
    // The restore waits for the event loop, so whoever creates the service can connect to
    // stateChanged() first. With this as the context, the timer does not fire once the service is
    // destroyed.
    QTimer::singleShot(0, this, [this] { startDetached(restore(), QStringLiteral("Restoring the sign-in")); });
}

CloudAuthService::~CloudAuthService() = default;

// The one place where user_ changes. The first call always emits, even when nobody is signed in,
// because listeners wait for the initial state. The signal comes last, since a listener may
// destroy the service.
void CloudAuthService::setUser(std::optional<AuthUser> user)
{
    const bool changed = user != user_ || !hasInitialState_;
    user_ = std::move(user);
    hasInitialState_ = true;
    if (changed)
        emit stateChanged();
}

// Gives a copy, which stays valid across a wait while user_ may change. After a session that ended
// by itself, the error carries the reason for that.
AuthUser CloudAuthService::signedInUser() const
{
    if (!user_)
        throw AuthError(
            Code::NotSignedIn, signOutReason_.isEmpty() ? QStringLiteral("Not signed in.") : signOutReason_);
    return *user_;
}

// Static, because the service may already be gone and self null. Call it right after a wait,
// before touching any member.
void CloudAuthService::requireSameAccount(
    const QPointer<CloudAuthService>& self, const AuthUser& user, const QString& what)
{
    if (!self)
        throw AuthError(Code::Other, QStringLiteral("The sign-in service was closed."));
    if (!self->user_ || self->user_->uid != user.uid)
        throw AuthError(
            Code::Other, QStringLiteral("The signed-in account changed before its %1 could be changed.").arg(what));
}

// Brings back the saved session without contacting the service: the account shows as signed in at
// once, and the refresh token is first tried when somebody asks for an ID token.
QCoro::Task<> CloudAuthService::restore()
{
    QPointer<CloudAuthService> self(this);
    const quint64 generation = generation_;
    std::optional<QString> saved;
    try {
        saved = co_await secrets_->read(kSessionKey);
    } catch (const std::exception& e) {
        CrashLog::record(errorMessage(e), QString(), QStringLiteral("CloudAuthService"));
    }
    if (!self)
        co_return;
    // A sign-in or sign-out finished while the store was being read. The saved session is older
    // than that and must not replace it.
    if (generation != generation_) {
        hasInitialState_ = true;
        co_return;
    }
    const QJsonObject session = saved ? QJsonDocument::fromJson(saved->toUtf8()).object() : QJsonObject();
    const QString refreshToken = session.value(QStringLiteral("refreshToken")).toString();
    const QString uid = session.value(QStringLiteral("uid")).toString();
    if (refreshToken.isEmpty() || uid.isEmpty()) {
        setUser(std::nullopt);
        co_return;
    }
    CrashLog::addSecret(refreshToken);
    refreshToken_ = refreshToken;
    setUser(AuthUser{uid, session.value(QStringLiteral("email")).toString(), false});
}

// Makes the given tokens the current session and saves it. Raising generation_ first makes a
// restore or renewal still under way leave this session alone.
QCoro::Task<AuthUser> CloudAuthService::startSession(Tokens tokens)
{
    ++generation_;
    CrashLog::addSecret(tokens.idToken);
    CrashLog::addSecret(tokens.refreshToken);
    idToken_ = tokens.idToken;
    idTokenExpiry_ = QDateTime::currentDateTimeUtc().addSecs(tokens.expiresIn);
    refreshToken_ = tokens.refreshToken;
    signOutReason_.clear();
    const AuthUser user{tokens.uid, tokens.email, false};
    const std::shared_ptr<SecureStore> secrets = secrets_;
    const QString json = sessionJson(tokens.refreshToken, user);
    // Listeners of the state may end this service: nothing here is used after it.
    setUser(user);
    co_await saveSession(secrets, json);
    co_return user;
}

// The current session stays as it is until the answer has been read in full, so a failed sign-in
// changes nothing.
QCoro::Task<AuthUser> CloudAuthService::signIn(QString email, QString password)
{
    QPointer<CloudAuthService> self(this);
    // Named first: g++ 12 cannot take an initializer list inside a co_await.
    const QJsonObject body{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password},
        {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer
        = co_await callAccounts(network_, options_, QStringLiteral("signInWithPassword"), body, Context::SignIn);
    if (!self)
        throw AuthError(Code::Other, QStringLiteral("The sign-in service was closed."));
    co_return co_await startSession(tokensOf(answer));
}

QCoro::Task<AuthUser> CloudAuthService::registerAccount(QString email, QString password)
{
    QPointer<CloudAuthService> self(this);
    // Named first: g++ 12 cannot take an initializer list inside a co_await.
    const QJsonObject body{{QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password},
        {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer
        = co_await callAccounts(network_, options_, QStringLiteral("signUp"), body, Context::Account);
    if (!self)
        throw AuthError(Code::Other, QStringLiteral("The sign-in service was closed."));
    co_return co_await startSession(tokensOf(answer));
}

// Signs out in memory first, so the account is gone at once even when the store is slow. Unlike
// endSession(), a failed removal reaches the caller, who would otherwise not learn that the saved
// session is still there.
QCoro::Task<> CloudAuthService::signOut()
{
    ++generation_;
    idToken_.clear();
    refreshToken_.clear();
    signOutReason_.clear();
    const std::shared_ptr<SecureStore> secrets = secrets_;
    setUser(std::nullopt);
    co_await secrets->remove(kSessionKey);
}

QCoro::Task<> CloudAuthService::endSession(QString reason)
{
    ++generation_;
    idToken_.clear();
    refreshToken_.clear();
    // Set before setUser(), so that a listener of stateChanged() can already read why the session
    // ended.
    signOutReason_ = reason;
    const std::shared_ptr<SecureStore> secrets = secrets_;
    setUser(std::nullopt);
    try {
        co_await secrets->remove(kSessionKey);
    } catch (const std::exception& e) {
        CrashLog::record(errorMessage(e), QString(), QStringLiteral("CloudAuthService"));
    }
}

// Checks the password by signing in again with the account's own address. Success replaces the
// session's tokens with newly issued ones, which a following changePassword() then sends.
QCoro::Task<> CloudAuthService::reauthenticate(QString password)
{
    QPointer<CloudAuthService> self(this);
    const AuthUser user = signedInUser();
    // Named first: g++ 12 cannot take an initializer list inside a co_await.
    const QJsonObject body{{QStringLiteral("email"), user.email}, {QStringLiteral("password"), password},
        {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer = co_await callAccounts(
        network_, options_, QStringLiteral("signInWithPassword"), body, Context::Reauthenticate);
    const Tokens tokens = tokensOf(answer);
    // The order matters: self is tested before user_ is touched. The answer must also belong to
    // the same uid, or the session would silently move to another account.
    if (!self || !user_ || user_->uid != user.uid || tokens.uid != user.uid)
        throw AuthError(Code::Other, QStringLiteral("The signed-in account changed while its password was checked."));
    co_await startSession(tokens);
}

QCoro::Task<> CloudAuthService::changePassword(QString newPassword)
{
    QPointer<CloudAuthService> self(this);
    const AuthUser user = signedInUser();
    const QString token = co_await idToken(false);
    requireSameAccount(self, user, QStringLiteral("password"));
    // Named first: g++ 12 cannot take an initializer list inside a co_await.
    const QJsonObject body{{QStringLiteral("idToken"), token}, {QStringLiteral("password"), newPassword},
        {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer
        = co_await callAccounts(network_, options_, QStringLiteral("update"), body, Context::Account);
    // The change signs every other session out; this one carries on with new tokens.
    Tokens tokens = tokensOf(answer);
    // Without this, startSession() would save and show an empty address.
    if (tokens.email.isEmpty())
        tokens.email = user.email;
    // The password has already changed at the service by now, so a missing service or another
    // account is no error here; the new tokens are simply dropped.
    if (self && user_ && user_->uid == tokens.uid)
        co_await startSession(tokens);
}

QCoro::Task<> CloudAuthService::changeEmail(QString newEmail)
{
    QPointer<CloudAuthService> self(this);
    const AuthUser user = signedInUser();
    const QString token = co_await idToken(false);
    requireSameAccount(self, user, QStringLiteral("e-mail address"));
    // Named first: g++ 12 cannot take an initializer list inside a co_await.
    const QJsonObject body{{QStringLiteral("requestType"), QStringLiteral("VERIFY_AND_CHANGE_EMAIL")},
        {QStringLiteral("idToken"), token}, {QStringLiteral("newEmail"), newEmail.trimmed()}};
    // The answer is not needed. user_ keeps the old address until renew() finds another one in a
    // later ID token.
    co_await callAccounts(network_, options_, QStringLiteral("sendOobCode"), body, Context::Account);
}

QCoro::Task<QString> CloudAuthService::idToken(bool forceRefresh)
{
    // Called only for its exception: renew() reads user_ without a test of its own.
    signedInUser();
    const QDateTime soon = QDateTime::currentDateTimeUtc().addSecs(options_.refreshMargin.count());
    // With a margin of 300 seconds and a token that expires at 13:00:00, a call at 12:54:59 still
    // gets the held token, and one at 12:55:00 renews it.
    if (!forceRefresh && !idToken_.isEmpty() && soon < idTokenExpiry_)
        co_return QString(idToken_);
    co_return co_await renew();
}

QCoro::Task<QString> CloudAuthService::renew()
{
    // A second caller joins the running exchange, even when it asked for a forced refresh.
    if (refreshing_) {
        Refresh::Awaiter joined{refreshing_};
        co_return co_await joined;
    }
    QPointer<CloudAuthService> self(this);
    const auto run = std::make_shared<Refresh>();
    refreshing_ = run;
    const quint64 generation = generation_;
    const QString uid = user_->uid;

    QUrl url = options_.secureTokenUrl;
    url.setPath(QStringLiteral("/v1/token"));
    url.setQuery(QUrlQuery{{QStringLiteral("key"), options_.apiKey}});
    // A form body gives "+" and "&" a meaning of their own, so the token is percent-encoded: "a+b"
    // goes out as "a%2Bb".
    const QByteArray form = "grant_type=refresh_token&refresh_token=" + QUrl::toPercentEncoding(refreshToken_);
    QJsonObject answer;
    std::exception_ptr error;
    try {
        answer = co_await post(
            network_, url, "application/x-www-form-urlencoded", form, options_.timeoutMs, Context::Account);
    } catch (...) {
        // Kept for later, because C++ does not allow co_await inside a handler and ending the
        // session has to wait for the store.
        error = std::current_exception();
    }
    if (!self) {
        // The waiters must be resumed even though the service is gone, or they would stay
        // suspended for good.
        run->finish(QString(),
            std::make_exception_ptr(AuthError(Code::Other, QStringLiteral("The sign-in service was closed."))));
        throw AuthError(Code::Other, QStringLiteral("The sign-in service was closed."));
    }
    // Cleared before the result is handed out, so a later caller starts a new exchange instead of
    // getting this one's old result or failure.
    refreshing_.reset();

    // Refused: the session is over (revoked, password changed elsewhere, account
    // disabled or deleted). Not reached: it carries on, and the caller is told.
    QString ended;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const AuthError& e) {
            if (e.code() != Code::Network)
                ended = e.message() == kDisabled ? kDisabled : kExpired;
        } catch (...) {
        }
    }
    const QString fresh = answer.value(QStringLiteral("id_token")).toString();
    // An answer without a token, or for another uid, cannot carry this session on and counts as a
    // refusal.
    if (!error && (fresh.isEmpty() || answer.value(QStringLiteral("user_id")).toString() != uid))
        ended = kExpired;

    if (!ended.isEmpty()) {
        error = std::make_exception_ptr(AuthError(Code::NotSignedIn, ended));
        // If another session started during the exchange, the refusal concerns the old one: the
        // callers still get the error, but the new session stays.
        if (generation == generation_)
            co_await endSession(ended);
    } else if (!error && generation == generation_) {
        CrashLog::addSecret(fresh);
        idToken_ = fresh;
        idTokenExpiry_ = QDateTime::currentDateTimeUtc().addSecs(
            answer.value(QStringLiteral("expires_in")).toString().toLongLong());
        // The service may hand out a new refresh token. It has to be saved, or the next start
        // would try the old one.
        const QString rotated = answer.value(QStringLiteral("refresh_token")).toString();
        const QString email = claimsOf(fresh).value(QStringLiteral("email")).toString();
        const bool emailChanged = !email.isEmpty() && email != user_->email;
        const bool tokenChanged = !rotated.isEmpty() && rotated != refreshToken_;
        if (tokenChanged) {
            CrashLog::addSecret(rotated);
            refreshToken_ = rotated;
        }
        // Everything needed later is copied into locals before setUser(), whose listeners may
        // destroy the service. From there on only these locals and run are used.
        const AuthUser user{user_->uid, emailChanged ? email : user_->email, false};
        const std::shared_ptr<SecureStore> secrets = secrets_;
        const QString json = sessionJson(refreshToken_, user);
        if (emailChanged)
            setUser(user);
        if (tokenChanged || emailChanged)
            co_await saveSession(secrets, json);
    }
    // Comes after the state is stored or the session ended, so a resumed waiter sees the new
    // state. On a refusal the error is NotSignedIn, not the service's own error.
    run->finish(fresh, error);
    if (error)
        std::rethrow_exception(error);
    co_return fresh;
}

} // namespace ravelin::platform
