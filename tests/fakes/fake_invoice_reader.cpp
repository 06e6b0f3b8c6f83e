/*
 * Answers an HTTP client's message requests from replies a test has lined up, so the test decides
 * what each call gets back. The server hands a request to handle(), which checks the address, the
 * key and the headers in that order before it takes a reply, so a refused request uses none up.
 * The static builders make the replies: text() wraps words in a message envelope, invoice(),
 * rows() and malformed() build on it, and busy() and failing() send bare error bodies. blocksOf()
 * goes the other way and takes a recorded request apart.
 */
#include "fakes/fake_invoice_reader.h"

#include <QJsonDocument>

namespace ravelin::fakes {

namespace {

QByteArray messageWithText(const QString& text, const std::optional<QString>& stopReason)
{
    const QJsonObject block{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    QJsonObject message{{QStringLiteral("id"), QStringLiteral("msg_fake")}, {QStringLiteral("type"), QStringLiteral("message")},
        {QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QJsonArray{block}}};
    // Without a value the key is left out altogether; it is not sent as null.
    if (stopReason)
        message.insert(QStringLiteral("stop_reason"), *stopReason);
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

} // namespace

// The handler captures this and uses replies_ and next_. server_ is declared after both, so they
// exist before it is built and outlast it.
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
    // Both values are compared whole, so "application/json; charset=utf-8" is refused as well.
    if (request.header("anthropic-version") != "2023-06-01" || request.header("content-type") != "application/json")
        return ScriptedReply::json(400, R"({"type":"error","error":{"type":"invalid_request_error","message":"bad headers"}})");
    if (replies_.isEmpty())
        return invoice({});
    // With two replies the calls get indexes 0, 1, 1 and so on, while next_ keeps counting until
    // answer() sets it back to 0. The empty list has to be dealt with first, or the index here
    // would be -1.
    const ScriptedReply reply = replies_.value(std::min(next_, replies_.size() - 1));
    ++next_;
    return reply;
}

ScriptedReply FakeInvoiceReader::invoice(const QJsonObject& header, const QJsonArray& lines)
{
    const QJsonObject answer{{QStringLiteral("header"), header}, {QStringLiteral("lines"), lines}};
    // The indented JSON ends in a line break, which puts the closing fence on a line of its own.
    return text(QStringLiteral("```json\n") + QString::fromUtf8(QJsonDocument(answer).toJson()) + QStringLiteral("```"));
}

ScriptedReply FakeInvoiceReader::rows(const QJsonArray& rows, const QString& before, const QString& after)
{
    return text(before + QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) + after);
}

ScriptedReply FakeInvoiceReader::text(const QString& text, std::optional<QString> stopReason)
{
    return ScriptedReply::json(200, messageWithText(text, stopReason));
}

ScriptedReply FakeInvoiceReader::busy(int status, std::optional<int> retryAfterSeconds)
{
    // Any status other than 529 gets the rate limit body.
    ScriptedReply reply = ScriptedReply::json(
        status, status == 529 ? R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"
                              : R"({"type":"error","error":{"type":"rate_limit_error","message":"Rate limited"}})");
    if (retryAfterSeconds)
        reply.headers.append(qMakePair(QByteArray("retry-after"), QByteArray::number(*retryAfterSeconds)));
    return reply;
}

ScriptedReply FakeInvoiceReader::busyAsking(int status, const QByteArray& retryAfter)
{
    // busy() is called without seconds so that the reply carries one retry-after header, the text
    // given here, which need not be a number.
    ScriptedReply reply = busy(status);
    reply.headers.append(qMakePair(QByteArray("retry-after"), retryAfter));
    return reply;
}

ScriptedReply FakeInvoiceReader::failing(int status, const QByteArray& body) { return ScriptedReply::json(status, body); }

ScriptedReply FakeInvoiceReader::malformed() { return text(QStringLiteral("I could not read it.")); }

ScriptedReply FakeInvoiceReader::stalled()
{
    ScriptedReply reply;
    reply.silent = true;
    return reply;
}

QList<SentBlock> FakeInvoiceReader::blocksOf(const ReceivedRequest& request)
{
    // Qt's JSON accessors give empty values for whatever is absent, so a body that is not JSON or
    // has no messages ends as an empty list.
    const QJsonValue content = QJsonDocument::fromJson(request.body)
                                   .object()
                                   .value(QStringLiteral("messages"))
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value(QStringLiteral("content"));
    if (content.isString())
        return {{QStringLiteral("text"), content.toString(), {}, {}}};
    QList<SentBlock> blocks;
    for (const QJsonValue& value : content.toArray()) {
        const QJsonObject block = value.toObject();
        const QJsonObject source = block.value(QStringLiteral("source")).toObject();
        // Fields a block lacks stay empty: a text block has no source, so its media type and data
        // are empty.
        blocks.append({block.value(QStringLiteral("type")).toString(), block.value(QStringLiteral("text")).toString(),
            source.value(QStringLiteral("media_type")).toString(),
            QByteArray::fromBase64(source.value(QStringLiteral("data")).toString().toLatin1())});
    }
    return blocks;
}

} // namespace ravelin::fakes
