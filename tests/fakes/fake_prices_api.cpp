/*
 * Answers product searches over TLS with replies looked up by the decoded "q", so each query is
 * scripted on its own. answer() and stall() write to the same table, so the later call for a query
 * wins. Gates are kept in a second table and laid over whichever reply handle() found.
 */
#include "fakes/fake_prices_api.h"

#include <QUrlQuery>

namespace ravelin::fakes {

FakePricesApi::FakePricesApi(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), server_([this](const ReceivedRequest& request) { return handle(request); }, this, 0, tls)
{
}

void FakePricesApi::answer(const QString& query, int status, QByteArray body)
{
    replies_.insert(query, ScriptedReply::json(status, body));
}

void FakePricesApi::stall(const QString& query)
{
    ScriptedReply reply;
    reply.silent = true;
    replies_.insert(query, reply);
}

QStringList FakePricesApi::queries() const
{
    QStringList asked;
    // Refused requests are listed too, and one without a "q" adds an empty string.
    for (const ReceivedRequest& request : received())
        asked << QUrlQuery(request.url()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    return asked;
}

ScriptedReply FakePricesApi::handle(const ReceivedRequest& request)
{
    if (request.method != "GET" || request.path() != u"/api/v1/products/search")
        return ScriptedReply::json(404, R"({"error":"not found"})");
    const QByteArray key = request.header("x-api-key");
    if (key.isEmpty())
        return ScriptedReply::json(401, R"({"error":"missing key"})");
    if (key != kKey.toUtf8())
        return ScriptedReply::json(403, R"({"error":"wrong key"})");
    const QString query = QUrlQuery(request.url()).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    // This is a copy, so setting the gate leaves the stored reply as scripted. A gate also holds
    // back the default empty result.
    ScriptedReply reply = replies_.value(query, ScriptedReply::json(200, R"({"data":{"products":[]}})"));
    if (const auto gate = gates_.constFind(query); gate != gates_.constEnd())
        reply.gate = *gate;
    return reply;
}

} // namespace ravelin::fakes
