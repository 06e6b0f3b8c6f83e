/*
 * Answers VAT and company checks over loopback from tables that the test fills beforehand.
 * handle() receives a request, checks the token, then the method and body, and picks checkVat() or
 * lookUpCompany() by path. Both first look for a fault set on the number, and both count calls
 * through overLimit(), each with its own list of times. The order of the checks matters, since it
 * decides which answer wins and which calls use up the rate limit.
 */
#include "fakes/fake_check_functions.h"

#include "fakes/fake_sign_in.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace ravelin::fakes {

namespace {

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ScriptedReply answer(int status, const QJsonObject& body)
{
    return ScriptedReply::json(status, compact(body));
}

ScriptedReply failure(int status, const QString& message)
{
    return answer(status, {{QStringLiteral("errorMessage"), message}});
}

// The number as the tax authority takes it: no blanks, no "GB" in front.
QString vrnOf(QString held)
{
    // Blanks go first so that a prefix after a leading blank is still seen: " gb 123 456 789"
    // becomes "gb123456789", then "123456789".
    held.remove(QRegularExpression(QStringLiteral("\\s")));
    if (held.startsWith(QLatin1String("GB"), Qt::CaseInsensitive))
        held = held.mid(2);
    return held;
}

QString addressOf(const QJsonObject& address)
{
    QStringList lines;
    // The order of the keys is the order of the lines in the answer, with the postcode last. Empty
    // parts are skipped so that no blank lines appear, and the country code is not read.
    for (const char* key : {"line1", "line2", "line3", "line4", "line5", "postcode"}) {
        const QString line = address.value(QLatin1String(key)).toString().trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(u'\n');
}

} // namespace

FakeCheckFunctions::FakeCheckFunctions(const FakeSignIn& signIn, QObject* parent)
    : QObject(parent), signIn_(signIn), server_([this](const ReceivedRequest& request) { return handle(request); }, this)
{
}

void FakeCheckFunctions::setFault(const QString& number, Fault fault)
{
    // No entry means no fault: value() on an absent number gives the enum's zero value, which is
    // none. The key is compared as it is sent, so for a VAT check "GB123456789" and "123456789"
    // are different keys here.
    if (fault == Fault::none)
        faults_.remove(number);
    else
        faults_.insert(number, fault);
}

// Takes the function's name without the slash. Refused requests are included, and a body that is
// not a JSON object yields an empty object, so the positions still match the requests.
QList<QJsonObject> FakeCheckFunctions::bodiesOf(const QString& function) const
{
    QList<QJsonObject> bodies;
    for (const ReceivedRequest& request : received()) {
        if (request.path() == u'/' + function)
            bodies << QJsonDocument::fromJson(request.body).object();
    }
    return bodies;
}

QJsonObject FakeCheckFunctions::vatLookup(const QString& name, const QString& vrn, const QStringList& lines,
    const QString& postcode, const QString& processingDate)
{
    QJsonObject address;
    // Keys count from 1, as addressOf() reads them back: two lines become "line1" and "line2".
    // Lines past the fifth would stay in the raw lookup but not reach the joined address.
    for (qsizetype i = 0; i < lines.size(); ++i)
        address.insert(QStringLiteral("line%1").arg(i + 1), lines[i]);
    address.insert(QStringLiteral("postcode"), postcode);
    address.insert(QStringLiteral("countryCode"), QStringLiteral("GB"));
    return {{QStringLiteral("target"),
                QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("vatNumber"), vrn},
                    {QStringLiteral("address"), address}}},
        {QStringLiteral("processingDate"), processingDate}};
}

// Keeps a sliding window: times that are windowMs old or older leave from the front, so the list
// must be in time order. The current call is added even when it is refused. With 3 per 1000 ms and
// calls at 0, 100, 200 and 300, the fourth is refused; one at 1000 drops only the first and is
// refused too, as the list again holds four.
bool FakeCheckFunctions::overLimit(QList<QDateTime>& calls, int most, qint64 windowMs)
{
    const QDateTime now = now_();
    while (!calls.isEmpty() && calls.first().msecsTo(now) >= windowMs)
        calls.removeFirst();
    calls.append(now);
    return calls.size() > most;
}

ScriptedReply FakeCheckFunctions::handle(const ReceivedRequest& request)
{
    const QByteArray authorization = request.header("Authorization");
    // 7 is the length of "Bearer ". The prefix itself is tested in the next condition, before the
    // token is looked up.
    const QString token = QString::fromUtf8(authorization.mid(7));
    if (!authorization.startsWith("Bearer ") || !signIn_.uidOf(token))
        return failure(401, QStringLiteral("Unauthenticated"));
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    // Text that does not parse gives a null document, so isObject() turns away both broken JSON
    // and arrays.
    if (request.method != "POST" || !body.isObject())
        return failure(400, QStringLiteral("Send a JSON object by POST."));
    if (request.path() == u"/checkVatNumber")
        return checkVat(body.object());
    if (request.path() == u"/lookupCompany")
        return lookUpCompany(body.object());
    return failure(404, QStringLiteral("No such function."));
}

ScriptedReply FakeCheckFunctions::checkVat(const QJsonObject& body)
{
    if (!body.value(QStringLiteral("targetVrn")).isString())
        return failure(400, QStringLiteral("targetVrn is required."));
    if (!hasCredentials_)
        return failure(500, QStringLiteral("NOT_CONFIGURED: HMRC credentials are not set on the server."));
    const QString held = body.value(QStringLiteral("targetVrn")).toString();
    // Comes before the rate limit, so a stalled check is not counted, whereas an unavailable one
    // below is.
    if (faults_.value(held) == Fault::stall) {
        ScriptedReply silent;
        silent.silent = true;
        return silent;
    }
    if (overLimit(vatCalls_, 3, 1000))
        return failure(429, QStringLiteral("HMRC is throttling VAT checks (MESSAGE_THROTTLED_OUT). Try again in a few seconds."));
    if (faults_.value(held) == Fault::unavailable)
        return failure(503, QStringLiteral("HMRC's VAT check is unavailable (HTTP 503). Try again later."));

    const QString vrn = vrnOf(held);
    // The requester's number is normalised but not checked for its format; a missing one becomes
    // empty and only means that no consultation number is given.
    const QString requester = vrnOf(body.value(QStringLiteral("requesterVrn")).toString());
    static const QRegularExpression wellFormed(QStringLiteral("^(?:[0-9]{9}|[0-9]{12})$"));
    if (!wellFormed.match(vrn).hasMatch()) {
        const QJsonObject hmrc{{QStringLiteral("code"), QStringLiteral("INVALID_REQUEST")},
            {QStringLiteral("message"), QStringLiteral("Invalid targetVrn - Vrn parameters should be 9 or 12 digits")}};
        // A malformed or unknown number is still a 200 of the function itself; the result is told
        // by "outcome", and "raw" carries the authority's error as JSON text.
        return answer(200, {{QStringLiteral("outcome"), QStringLiteral("invalidFormat")},
                               {QStringLiteral("statusText"), QStringLiteral("INVALID_REQUEST")},
                               {QStringLiteral("errorMessage"), hmrc.value(QStringLiteral("message"))},
                               {QStringLiteral("raw"), QString::fromUtf8(compact(hmrc))}});
    }
    // The table is searched by the normalised number, so registrations have to be added without
    // blanks or "GB".
    const auto found = vat_.constFind(vrn);
    if (found == vat_.constEnd()) {
        const QJsonObject hmrc{{QStringLiteral("code"), QStringLiteral("NOT_FOUND")},
            {QStringLiteral("message"), QStringLiteral("targetVrn does not match a registered company")}};
        return answer(200, {{QStringLiteral("outcome"), QStringLiteral("notFound")},
                               {QStringLiteral("statusText"), QStringLiteral("NOT_FOUND")},
                               {QStringLiteral("errorMessage"), hmrc.value(QStringLiteral("message"))},
                               {QStringLiteral("raw"), QString::fromUtf8(compact(hmrc))}});
    }
    // A copy, so that the requester and consultation number added below do not end up in the
    // stored registration.
    QJsonObject hmrc = *found;
    const QJsonObject target = hmrc.value(QStringLiteral("target")).toObject();
    QJsonObject reply{{QStringLiteral("outcome"), QStringLiteral("approved")},
        {QStringLiteral("name"), target.value(QStringLiteral("name"))},
        {QStringLiteral("address"), addressOf(target.value(QStringLiteral("address")).toObject())},
        {QStringLiteral("processingDate"), hmrc.value(QStringLiteral("processingDate"))},
        {QStringLiteral("statusText"), QStringLiteral("VAT number is registered")}};
    if (!requester.isEmpty()) {
        // The middle part is the number of checks in the current window, including this one, so it
        // runs from 1 to 3 and is no running total. The second check within a second, for
        // 123456789, gives "QXJ-002-789".
        const QString consultation = QStringLiteral("QXJ-%1-%2").arg(vatCalls_.size(), 3, 10, QLatin1Char('0')).arg(vrn.right(3));
        hmrc.insert(QStringLiteral("requester"), requester);
        hmrc.insert(QStringLiteral("consultationNumber"), consultation);
        reply.insert(QStringLiteral("consultationNumber"), consultation);
    }
    // Built last so that the raw text also holds the requester and the consultation number.
    reply.insert(QStringLiteral("raw"), QString::fromUtf8(compact(hmrc)));
    return answer(200, reply);
}

ScriptedReply FakeCheckFunctions::lookUpCompany(const QJsonObject& body)
{
    if (!body.value(QStringLiteral("companyNumber")).isString())
        return failure(400, QStringLiteral("companyNumber is required."));
    const QString number = body.value(QStringLiteral("companyNumber")).toString();
    // Faults are answered before the limit is counted, so these calls leave companyCalls_ alone.
    switch (faults_.value(number)) {
    case Fault::stall: {
        ScriptedReply silent;
        silent.silent = true;
        return silent;
    }
    case Fault::badGateway: {
        ScriptedReply page;
        page.status = 502;
        page.headers = {{"Content-Type", "text/html"}};
        page.body = "<html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1></body></html>";
        return page;
    }
    case Fault::arrayBody:
        // Valid JSON with status 200 but an array at the top, for callers that expect an object.
        return ScriptedReply::json(200, "[{\"companyNumber\":\"" + number.toUtf8() + "\"}]");
    // The unavailable fault applies to VAT checks only; here the lookup goes on as usual.
    case Fault::unavailable:
    case Fault::none:
        break;
    }
    if (overLimit(companyCalls_, 600, 5 * 60 * 1000)) {
        return answer(429, {{QStringLiteral("outcome"), QStringLiteral("error")},
                               {QStringLiteral("errorMessage"),
                                   QStringLiteral("Companies House is limiting lookups. Try again in a few minutes.")}});
    }
    // Matched exactly as sent, with no trimming or padding, unlike the VAT number.
    const auto found = companies_.constFind(number);
    if (found == companies_.constEnd()) {
        return answer(404, {{QStringLiteral("outcome"), QStringLiteral("notFound")},
                               {QStringLiteral("errorMessage"),
                                   QStringLiteral("Companies House has no company %1 (company-profile-not-found).").arg(number)}});
    }
    return answer(200, {{QStringLiteral("companyNumber"), number}, {QStringLiteral("profile"), found->profile},
                           {QStringLiteral("officers"), found->officers}, {QStringLiteral("accounts"), found->accounts},
                           {QStringLiteral("watched"), found->watched},
                           {QStringLiteral("watchedBy"), QJsonArray{QStringLiteral("kestrel_myshopify_com")}}});
}

} // namespace ravelin::fakes
