#pragma once

#include "platform/auth/auth_service.h"
#include "platform/auth/sign_in_attempts.h"

#include <memory>

namespace ravelin::platform {

class AccountStore;

// Accounts kept on this machine, in tables of their own in the embedded document
// store's SQLite file, with Argon2id password hashes. The signed-in account is
// remembered per installation, so a restart signs it in again; the first state is
// reported shortly after construction, never within it.
class EmbeddedAuthService : public AuthService {
    Q_OBJECT
public:
    using Clock = SignInAttempts::Clock;

    // The installation id keys the remembered session, so that installations sharing
    // the file keep their own. The clock times the sign-in lockout.
    EmbeddedAuthService(QString databasePath, QString installationId, Clock clock = {}, QObject* parent = nullptr);
    ~EmbeddedAuthService() override;

    bool hasInitialState() const override { return hasInitialState_; }
    std::optional<AuthUser> currentUser() const override { return user_; }

    QCoro::Task<AuthUser> signIn(QString email, QString password) override;
    QCoro::Task<AuthUser> registerAccount(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<> reauthenticate(QString password) override;
    QCoro::Task<> changePassword(QString newPassword) override;
    // There is no mail here: the new address takes effect at once, without the
    // verification link that the cloud service sends.
    QCoro::Task<> changeEmail(QString newEmail) override;
    bool changesEmailAtOnce() const override { return true; }
    QCoro::Task<QString> idToken(bool forceRefresh = false) override;

private:
    QCoro::Task<> restore();
    QCoro::Task<AuthUser> start(AuthUser user);
    void setUser(std::optional<AuthUser> user);
    AuthUser signedInUser() const;

    std::shared_ptr<AccountStore> store_;
    QString installationId_;
    SignInAttempts attempts_;
    std::optional<AuthUser> user_;
    bool hasInitialState_ = false;
    // Counts the changes of the signed-in account, so that a restored session does not
    // overwrite a sign-in that finished first.
    quint64 generation_ = 0;
    QString idToken_;
};

} // namespace ravelin::platform
