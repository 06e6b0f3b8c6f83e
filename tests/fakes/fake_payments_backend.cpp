/*
 * Serves two lists over HTTP from JSON text set beforehand, with separate data for live and test
 * mode. In handle() a scripted reply comes before everything else; then the token, the method and
 * the path with its query are checked, and the first failure decides the answer. It only reads
 * state, so the same call gets the same answer until a setter runs.
 */
#include "fakes/fake_payments_backend.h"

#include <QDate>
#include <QUrlQuery>

namespace ravelin::fakes {

namespace {

// Qt's ISO parser accepts text after the date, so the length is checked too: "2025-06-30T10:00"
// fails on length, "2025-02-30" because there is no such day.
bool isDay(const QString& text) { return text.size() == 10 && QDate::fromString(text, Qt::ISODate).isValid(); }

} // namespace

FakePaymentsBackend::FakePaymentsBackend(QObject* parent)
    : QObject(parent), server_([this](const ReceivedRequest& request) { return handle(request); }, this)
{
}

void FakePaymentsBackend::setPayouts(Mode mode, QByteArray json)
{
    (mode == Mode::test ? testPayouts_ : livePayouts_) = std::move(json);
}

void FakePaymentsBackend::setDaily(Mode mode, QByteArray json)
{
    (mode == Mode::test ? testDaily_ : liveDaily_) = std::move(json);
}

ScriptedReply FakePaymentsBackend::handle(const ReceivedRequest& request) const
{
    if (scripted_)
        return *scripted_;
    const QByteArray authorization = request.header("Authorization");
    // "Bearer " is 7 characters long, so the word without a token is refused even when no
    // particular token is required.
    const bool authorised = authorization.startsWith("Bearer ") && authorization.size() > 7
        && (!token_ || authorization == "Bearer " + token_->toUtf8());
    if (!authorised)
        return ScriptedReply::json(401, R"({"error":"Unauthenticated"})");
    if (request.method != "GET")
        return ScriptedReply::json(405, R"({"error":"Use GET"})");
    // Any other value, or no header, means live data.
    const bool test = request.header("X-Stripe-Mode") == "test";
    const QUrlQuery query(request.url());
    if (request.path() == u"/stripeListPayouts") {
        if (query.queryItemValue(QStringLiteral("limit")) != u"100")
            return ScriptedReply::json(400, R"({"error":"limit must be 100"})");
        return ScriptedReply::json(200, "{\"payouts\":" + (test ? testPayouts_ : livePayouts_) + "}");
    }
    if (request.path() == u"/stripeDailyTakings") {
        if (!isDay(query.queryItemValue(QStringLiteral("from"))) || !isDay(query.queryItemValue(QStringLiteral("to"))))
            return ScriptedReply::json(400, R"({"error":"from and to must be yyyy-MM-dd"})");
        return ScriptedReply::json(200, "{\"daily\":" + (test ? testDaily_ : liveDaily_) + "}");
    }
    return ScriptedReply::json(404, R"({"error":"No such function"})");
}

} // namespace ravelin::fakes
