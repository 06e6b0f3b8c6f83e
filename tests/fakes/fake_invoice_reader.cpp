#include "fakes/fake_invoice_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ravelin::fakes {

namespace {

QByteArray messageWithText(const QString& text)
{
    const QJsonObject block{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    const QJsonObject message{{QStringLiteral("id"), QStringLiteral("msg_fake")}, {QStringLiteral("type"), QStringLiteral("message")},
        {QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QJsonArray{block}},
        {QStringLiteral("stop_reason"), QStringLiteral("end_turn")}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

} // namespace

FakeInvoiceReader::FakeInvoiceReader(QObject* parent)
    : QObject(parent), server_([this](const ReceivedRequest& request) { return handle(request); }, this)
{
}

ScriptedReply FakeInvoiceReader::handle(const ReceivedRequest& request)
{
    if (request.method != "POST" || request.path() != QLatin1String("/v1/messages"))
        return ScriptedReply::json(404, R"({"type":"error","error":{"type":"not_found_error","message":"Not found"}})");
    if (request.header("x-api-key").isEmpty())
        return ScriptedReply::json(401, R"({"type":"error","error":{"type":"authentication_error","message":"no key"}})");
    if (replies_.isEmpty())
        return fields({});
    const ScriptedReply reply = replies_.value(std::min(next_, replies_.size() - 1));
    ++next_;
    return reply;
}

ScriptedReply FakeInvoiceReader::fields(const QJsonObject& fields)
{
    return ScriptedReply::json(200,
        messageWithText(QStringLiteral("```json\n") + QString::fromUtf8(QJsonDocument(fields).toJson()) + QStringLiteral("```")));
}

ScriptedReply FakeInvoiceReader::busy(int status, std::optional<int> retryAfterSeconds)
{
    ScriptedReply reply = ScriptedReply::json(
        status, status == 529 ? R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"
                              : R"({"type":"error","error":{"type":"rate_limit_error","message":"Rate limited"}})");
    if (retryAfterSeconds)
        reply.headers.append(qMakePair(QByteArray("retry-after"), QByteArray::number(*retryAfterSeconds)));
    return reply;
}

ScriptedReply FakeInvoiceReader::malformed() { return ScriptedReply::json(200, messageWithText(QStringLiteral("I could not read it."))); }

ScriptedReply FakeInvoiceReader::stalled()
{
    ScriptedReply reply;
    reply.silent = true;
    return reply;
}

} // namespace ravelin::fakes
