#pragma once

#include "platform/error.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::platform {

// A signed-in account of the sign-in service.
struct AuthUser {
    QString uid;
    QString email;
    bool isAnonymous = false;
    bool operator==(const AuthUser&) const = default;
};

// A refused sign-in call. The code lets screens choose their own words (for example
// "Incorrect password." at the administrator override); the message is a readable
// default that names nothing about other accounts.
class AuthError : public Error {
public:
    enum class Code {
        WrongPassword, // re-authentication of the signed-in account with a wrong password
        InvalidCredential, // sign-in with an unknown e-mail or a wrong password
        EmailAlreadyInUse,
        WeakPassword,
        InvalidEmail,
        TooManyAttempts,
        NotSignedIn,
        RequiresRecentLogin,
        Network,
        Other,
    };
    AuthError(Code code, QString message) : Error(std::move(message)), code_(code) {}
    Code code() const { return code_; }

private:
    Code code_;
};

// E-mail and password accounts. stateChanged() is emitted on every change of the
// signed-in account and once when the first state is known.
class AuthService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False until the service has reported its first state (the restored session).
    virtual bool hasInitialState() const = 0;
    virtual std::optional<AuthUser> currentUser() const = 0;

    virtual QCoro::Task<AuthUser> signIn(QString email, QString password) = 0;
    virtual QCoro::Task<AuthUser> registerAccount(QString email, QString password) = 0;
    virtual QCoro::Task<> signOut() = 0;
    virtual QCoro::Task<> reauthenticate(QString password) = 0;
    virtual QCoro::Task<> changePassword(QString newPassword) = 0;
    // In the cloud a verification link goes to the new address and the change takes
    // effect when it is followed; the embedded service changes it at once.
    virtual QCoro::Task<> changeEmail(QString newEmail) = 0;
    // Whether changeEmail changes the address at once rather than through a link.
    virtual bool changesEmailAtOnce() const = 0;
    // The signed-in account's identity token for calls to the cloud functions.
    virtual QCoro::Task<QString> idToken(bool forceRefresh = false) = 0;

signals:
    void stateChanged();
};

} // namespace ravelin::platform
