#pragma once

#include "fakes/raw_http_server.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace ravelin::fakes {

// A stand-in for the cloud sign-in service over loopback: the account calls of its
// REST interface (v1 accounts:signUp, :signInWithPassword, :update, :sendOobCode) and
// the secure token exchange ("/v1/token", refresh_token grant), with the documented
// JSON shapes and error codes ({"error": {"code": 400, "message": "EMAIL_EXISTS"}}).
// ID tokens are JWTs whose payload carries user_id, email and exp. Tests expire ID
// tokens, revoke sessions and refuse calls to see how clients cope.
class FakeSignIn : public QObject {
    Q_OBJECT
public:
    explicit FakeSignIn(QString apiKey = QStringLiteral("test-api-key"), QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }
    const QString& apiKey() const { return apiKey_; }

    // Gives the new account's id.
    QString addAccount(const QString& email, const QString& password);
    void disableAccount(const QString& email);
    // The uid an ID token was issued to, while it is valid and unexpired.
    std::optional<QString> uidOf(const QString& idToken) const;

    // Every ID token issued so far stops being accepted.
    void expireIdTokens();
    // Every refresh token issued so far is refused (TOKEN_EXPIRED).
    void revokeSessions();
    // The next account call is refused with this error code.
    void refuseNextWith(const QString& code) { refuseNext_ = code; }
    // The account calls made with an ID token want one from a sign-in of the last second.
    void requireRecentSignIn(bool required) { requireRecent_ = required; }

    // The address changes of sendOobCode, not yet followed.
    const QList<QJsonObject>& emailChangeRequests() const { return emailChanges_; }
    // Follows the link of the last address change.
    void followEmailChangeLink();
    int tokenExchanges() const { return exchanges_; }
    const QList<ReceivedRequest>& received() const { return server_.received(); }

private:
    struct Account {
        QString uid;
        QString email;
        QString password;
        bool disabled = false;
    };
    struct IdToken {
        QString uid;
        QDateTime expires;
        QDateTime signedInAt;
    };
    struct Session {
        QString uid;
        bool revoked = false;
        QDateTime signedInAt;
    };

    ScriptedReply handle(const ReceivedRequest& request);
    ScriptedReply accounts(const QString& method, const QJsonObject& body);
    ScriptedReply exchange(const QByteArray& form);
    QJsonObject issue(const Account& account, QDateTime signedInAt);
    Account* byEmail(const QString& email);
    Account* byUid(const QString& uid);
    const IdToken* validToken(const QString& idToken) const;

    QString apiKey_;
    RawHttpServer server_;
    QList<Account> accounts_;
    QHash<QString, IdToken> idTokens_;
    QHash<QString, Session> sessions_;
    QList<QJsonObject> emailChanges_;
    QString refuseNext_;
    bool requireRecent_ = false;
    int exchanges_ = 0;
    int serial_ = 0;
};

} // namespace ravelin::fakes
