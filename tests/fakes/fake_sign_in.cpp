/*
 * Answers sign-in requests over HTTP from accounts, id tokens and sessions kept in memory.
 * handle() checks the API key, then passes a form body to exchange() or a JSON body to accounts(),
 * and both end in issue(), which records an id token and a refresh token as a pair. Id tokens are
 * judged by looking them up in that record, not by reading their text, so expiring or revoking
 * works by changing the record. Sessions are keyed by refresh token and carry the time of the real
 * sign-in through each exchange.
 */
#include "fakes/fake_sign_in.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

namespace ravelin::fakes {

namespace {

// The code goes out as both the top-level message and the message of the single nested entry,
// always with status 400.
ScriptedReply error(const QString& code)
{
    const QJsonObject body{{QStringLiteral("error"),
        QJsonObject{{QStringLiteral("code"), 400}, {QStringLiteral("message"), code},
            {QStringLiteral("errors"),
                QJsonArray{
                    QJsonObject{{QStringLiteral("message"), code}, {QStringLiteral("domain"), QStringLiteral("global")},
                        {QStringLiteral("reason"), QStringLiteral("invalid")}}}}}}};
    return ScriptedReply::json(400, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

ScriptedReply ok(const QJsonObject& body)
{
    return ScriptedReply::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QString base64Url(const QJsonObject& json)
{
    return QString::fromLatin1(QJsonDocument(json)
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool looksLikeEmail(const QString& email)
{
    const qsizetype at = email.indexOf(u'@');
    return at > 0 && email.indexOf(u'.', at) > at + 1;
}

} // namespace

FakeSignIn::FakeSignIn(QString apiKey, QObject* parent)
    : QObject(parent), apiKey_(std::move(apiKey)), server_([this](const ReceivedRequest& r) { return handle(r); })
{
}

// Does not look for an existing account with the address; signUp does that before calling.
// byEmail() returns the first match, so a second account with the same address would not be found
// by it.
QString FakeSignIn::addAccount(const QString& email, const QString& password)
{
    const QString uid = QStringLiteral("uid%1").arg(++serial_);
    accounts_.append(Account{uid, email, password, false});
    return uid;
}

void FakeSignIn::disableAccount(const QString& email)
{
    if (Account* a = byEmail(email))
        a->disabled = true;
}

FakeSignIn::Account* FakeSignIn::byEmail(const QString& email)
{
    for (Account& a : accounts_) {
        if (a.email.compare(email, Qt::CaseInsensitive) == 0)
            return &a;
    }
    return nullptr;
}

FakeSignIn::Account* FakeSignIn::byUid(const QString& uid)
{
    for (Account& a : accounts_) {
        if (a.uid == uid)
            return &a;
    }
    return nullptr;
}

// Null for an unknown token and for one whose expiry is exactly now. The pointer leads into
// idTokens_, which issue() adds to, so finish with it before issuing.
const FakeSignIn::IdToken* FakeSignIn::validToken(const QString& idToken) const
{
    const auto it = idTokens_.constFind(idToken);
    if (it == idTokens_.constEnd() || it->expires <= QDateTime::currentDateTimeUtc())
        return nullptr;
    return &*it;
}

std::optional<QString> FakeSignIn::uidOf(const QString& idToken) const
{
    const IdToken* token = validToken(idToken);
    return token ? std::optional<QString>(token->uid) : std::nullopt;
}

// Touches id tokens alone: refresh tokens still exchange for new ones, and the exp claim inside
// the old token's text stays as it was.
void FakeSignIn::expireIdTokens()
{
    for (IdToken& t : idTokens_)
        t.expires = QDateTime::currentDateTimeUtc().addSecs(-1);
}

// Id tokens already given out stay valid until they expire; it is the next exchange that answers
// TOKEN_EXPIRED.
void FakeSignIn::revokeSessions()
{
    for (Session& s : sessions_)
        s.revoked = true;
}

void FakeSignIn::followEmailChangeLink()
{
    if (emailChanges_.isEmpty())
        return;
    // Takes the newest request first; older ones stay waiting for further calls.
    const QJsonObject change = emailChanges_.takeLast();
    if (Account* a = byUid(change.value(QStringLiteral("uid")).toString()))
        a->email = change.value(QStringLiteral("newEmail")).toString();
}

// signedInAt is separate from the time of issue: a refresh passes on the old one, so a new token
// does not count as a new sign-in.
QJsonObject FakeSignIn::issue(const Account& account, QDateTime signedInAt)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QJsonObject payload{{QStringLiteral("iss"), QStringLiteral("https://securetoken.example/demo-ravelin")},
        {QStringLiteral("user_id"), account.uid}, {QStringLiteral("sub"), account.uid},
        {QStringLiteral("email"), account.email}, {QStringLiteral("iat"), now.toSecsSinceEpoch()},
        {QStringLiteral("exp"), now.addSecs(3600).toSecsSinceEpoch()},
        {QStringLiteral("jti"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    // The last segment is the same for every token. What tells apart two tokens made for one
    // account in the same second is the random jti, which keeps their keys in idTokens_ distinct.
    const QString idToken = base64Url(QJsonObject{{QStringLiteral("alg"), QStringLiteral("RS256")}}) + u'.'
        + base64Url(payload) + QStringLiteral(".c2lnbmF0dXJl");
    const QString refreshToken = QStringLiteral("refresh-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    idTokens_.insert(idToken, IdToken{account.uid, now.addSecs(3600), signedInAt});
    sessions_.insert(refreshToken, Session{account.uid, false, signedInAt});
    return QJsonObject{{QStringLiteral("idToken"), idToken}, {QStringLiteral("refreshToken"), refreshToken},
        {QStringLiteral("expiresIn"), QStringLiteral("3600")}, {QStringLiteral("localId"), account.uid},
        {QStringLiteral("email"), account.email}};
}

ScriptedReply FakeSignIn::handle(const ReceivedRequest& request)
{
    const QUrl url = request.url();
    if (QUrlQuery(url).queryItemValue(QStringLiteral("key")) != apiKey_) {
        return ScriptedReply::json(400,
            R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})");
    }
    const QString path = url.path();
    if (request.method == "POST" && path == u"/v1/token")
        return exchange(request.body);
    // The prefix is 13 characters long, so "/v1/accounts:signUp" leaves "signUp". A body that does
    // not parse becomes an empty object, whose fields read as empty strings.
    if (request.method == "POST" && path.startsWith(u"/v1/accounts:"))
        return accounts(path.mid(13), QJsonDocument::fromJson(request.body).object());
    return ScriptedReply::json(404, R"({"error":{"code":404,"message":"Not Found"}})");
}

ScriptedReply FakeSignIn::accounts(const QString& method, const QJsonObject& body)
{
    // Refuses one account request, whatever its method, and clears itself in the same step. Token
    // exchanges do not consult it.
    if (!refuseNext_.isEmpty())
        return error(std::exchange(refuseNext_, QString()));
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    if (method == u"signUp") {
        if (!looksLikeEmail(email))
            return error(QStringLiteral("INVALID_EMAIL"));
        if (byEmail(email))
            return error(QStringLiteral("EMAIL_EXISTS"));
        if (password.size() < 6)
            return error(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
        addAccount(email, password);
        // The account is looked up again because addAccount() returns only its uid.
        return ok(issue(*byEmail(email), now));
    }
    if (method == u"signInWithPassword") {
        const Account* account = byEmail(email);
        // An unknown address and a wrong password get the same answer, and USER_DISABLED is told
        // only to a caller with the right password.
        if (!account || account->password != password)
            return error(QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        if (account->disabled)
            return error(QStringLiteral("USER_DISABLED"));
        QJsonObject answer = issue(*account, now);
        answer.insert(QStringLiteral("registered"), true);
        return ok(answer);
    }

    // Everything from here on needs a valid id token, so an unknown method without one answers
    // INVALID_ID_TOKEN, not UNKNOWN_METHOD.
    const IdToken* token = validToken(body.value(QStringLiteral("idToken")).toString());
    Account* account = token ? byUid(token->uid) : nullptr;
    if (!account)
        return error(QStringLiteral("INVALID_ID_TOKEN"));
    // A sign-in 1000 ms old still passes and 1001 ms does not. Refreshing does not help, since the
    // new token keeps the old sign-in time.
    if (requireRecent_ && token->signedInAt.msecsTo(now) > 1000)
        return error(QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"));
    if (method == u"update") {
        if (password.size() < 6)
            return error(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
        account->password = password;
        // Must come before issue() below, or the session handed back to the caller would be
        // revoked with the others.
        for (Session& s : sessions_) {
            if (s.uid == account->uid)
                s.revoked = true;
        }
        return ok(issue(*account, now));
    }
    if (method == u"sendOobCode") {
        const QString newEmail = body.value(QStringLiteral("newEmail")).toString();
        if (body.value(QStringLiteral("requestType")).toString() != u"VERIFY_AND_CHANGE_EMAIL")
            return error(QStringLiteral("INVALID_REQ_TYPE"));
        if (!looksLikeEmail(newEmail))
            return error(QStringLiteral("INVALID_EMAIL"));
        // The comparison ignores case, so the account's own address in other capitals is refused
        // as well.
        if (byEmail(newEmail))
            return error(QStringLiteral("EMAIL_EXISTS"));
        // The account keeps its old address, which the answer also gives, until
        // followEmailChangeLink() applies the change.
        emailChanges_.append(
            QJsonObject{{QStringLiteral("uid"), account->uid}, {QStringLiteral("newEmail"), newEmail}});
        return ok(
            QJsonObject{{QStringLiteral("kind"), QStringLiteral("identitytoolkit#GetOobConfirmationCodeResponse")},
                {QStringLiteral("email"), account->email}});
    }
    return error(QStringLiteral("UNKNOWN_METHOD"));
}

ScriptedReply FakeSignIn::exchange(const QByteArray& form)
{
    // Counted before any check, so refused exchanges count too.
    ++exchanges_;
    const QUrlQuery query(QString::fromLatin1(form));
    if (query.queryItemValue(QStringLiteral("grant_type")) != u"refresh_token")
        return error(QStringLiteral("INVALID_GRANT_TYPE"));
    // Full decoding turns percent escapes back into characters, so the text can match the key in
    // sessions_.
    const QString refreshToken = query.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
    const auto it = sessions_.constFind(refreshToken);
    if (it == sessions_.constEnd())
        return error(QStringLiteral("INVALID_REFRESH_TOKEN"));
    // Revoked sessions stay in the table so that they answer TOKEN_EXPIRED; a token never issued
    // or already exchanged answers INVALID_REFRESH_TOKEN.
    if (it->revoked)
        return error(QStringLiteral("TOKEN_EXPIRED"));
    const Account* account = byUid(it->uid);
    if (!account)
        return error(QStringLiteral("USER_NOT_FOUND"));
    if (account->disabled)
        return error(QStringLiteral("USER_DISABLED"));
    // Copied because remove() invalidates the iterator, and the sign-in time is still needed. Each
    // refresh token therefore works for one successful exchange, and the answer carries its
    // successor.
    const Session session = *it;
    sessions_.remove(refreshToken);
    const QJsonObject issued = issue(*account, session.signedInAt);
    return ok(QJsonObject{{QStringLiteral("access_token"), issued.value(QStringLiteral("idToken"))},
        {QStringLiteral("expires_in"), QStringLiteral("3600")},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
        {QStringLiteral("refresh_token"), issued.value(QStringLiteral("refreshToken"))},
        {QStringLiteral("id_token"), issued.value(QStringLiteral("idToken"))},
        {QStringLiteral("user_id"), account->uid}, {QStringLiteral("project_id"), QStringLiteral("demo-ravelin")}});
}

} // namespace ravelin::fakes
