#pragma once

#include "platform/auth/auth_service.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace ravelin::platform {

class SecureStore;

struct CloudAuthOptions {
    QString apiKey;
    QUrl identityToolkitUrl = QUrl(QStringLiteral("https://identitytoolkit.googleapis.com"));
    QUrl secureTokenUrl = QUrl(QStringLiteral("https://securetoken.googleapis.com"));
    int timeoutMs = 60'000;
    // The ID token is renewed this long before it expires.
    std::chrono::seconds refreshMargin{300};
};

// E-mail and password accounts of the cloud sign-in service, over its REST interface
// (accounts:signInWithPassword, :signUp, :update, :sendOobCode, and the token
// exchange of the secure token service).
//
// The session (the refresh token, with the account's id and address) is kept in the
// secure store under kSessionKey, so a restart is still signed in; ID tokens live in
// memory only and are renewed before they expire, by one exchange however many
// callers ask at once. When the service refuses to renew (the session was revoked,
// the password changed elsewhere, the account was disabled) the account is signed out
// and lastSignOutReason() says why. The service's error codes map onto AuthError codes
// with readable messages.
class CloudAuthService : public AuthService {
    Q_OBJECT
public:
    static inline const QString kSessionKey = QStringLiteral("cloud_auth_session");

    CloudAuthService(CloudAuthOptions options, QNetworkAccessManager& network, std::shared_ptr<SecureStore> secrets,
        QObject* parent = nullptr);
    ~CloudAuthService() override;

    bool hasInitialState() const override { return hasInitialState_; }
    std::optional<AuthUser> currentUser() const override { return user_; }

    QCoro::Task<AuthUser> signIn(QString email, QString password) override;
    QCoro::Task<AuthUser> registerAccount(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> reauthenticate(QString password) override;
    QCoro::Task<> changePassword(QString newPassword) override;
    // Sends a verification link to the new address; the address changes when it is
    // followed, and shows here from the next renewed ID token.
    QCoro::Task<> changeEmail(QString newEmail) override;
    bool changesEmailAtOnce() const override { return false; }
    QCoro::Task<QString> idToken(bool forceRefresh = false) override;

    // Why the session ended without a sign-out (empty otherwise), to show on the
    // sign-in page.
    const QString& lastSignOutReason() const { return signOutReason_; }

    struct Tokens;

private:
    struct Refresh;

    QCoro::Task<> restore();
    QCoro::Task<AuthUser> startSession(Tokens tokens);
    QCoro::Task<QString> renew();
    QCoro::Task<> endSession(QString reason);
    void setUser(std::optional<AuthUser> user);
    AuthUser signedInUser() const;
    // After a wait: refuses to go on when the service has gone or another account
    // signed in meanwhile, naming what was to change ("password").
    static void requireSameAccount(const QPointer<CloudAuthService>& self, const AuthUser& user, const QString& what);

    CloudAuthOptions options_;
    QNetworkAccessManager& network_;
    std::shared_ptr<SecureStore> secrets_;
    std::optional<AuthUser> user_;
    bool hasInitialState_ = false;
    quint64 generation_ = 0;
    QString refreshToken_;
    QString idToken_;
    QDateTime idTokenExpiry_;
    std::shared_ptr<Refresh> refreshing_;
    QString signOutReason_;
};

} // namespace ravelin::platform
