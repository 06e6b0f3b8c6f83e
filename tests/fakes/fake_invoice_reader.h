#pragma once

#include "fakes/raw_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <optional>

namespace ravelin::fakes {

// One block of content a request sent: text, or an image with its media type and its
// decoded bytes.
struct SentBlock {
    QString type;
    QString text;
    QString mediaType;
    QByteArray data;
};

// A stand-in for the AI service's messages endpoint on loopback: POST "/v1/messages"
// with a key, the API version and a JSON content type answers the scripted replies in order (the last one again once they run out); the
// default answer reads nothing. Keeps every request for the test to read.
class FakeInvoiceReader : public QObject {
public:
    explicit FakeInvoiceReader(QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }
    const QList<ReceivedRequest>& received() const { return server_.received(); }
    void answer(QList<ScriptedReply> replies)
    {
        replies_ = std::move(replies);
        next_ = 0;
    }

    // A reply whose text is an invoice of that header and those lines as JSON, wrapped in
    // a code fence as the service often does.
    static ScriptedReply invoice(const QJsonObject& header, const QJsonArray& lines = {});
    // A reply whose text is that JSON array, with the prose given around it.
    static ScriptedReply rows(const QJsonArray& rows, const QString& before = {}, const QString& after = {});
    // A reply whose text block is the text as given, stopping for that reason (none: the
    // answer has no "stop_reason"), as an answer cut off at the token limit does.
    static ScriptedReply text(const QString& text, std::optional<QString> stopReason = QStringLiteral("end_turn"));
    // A busy answer (429, or 529 overloaded), with a retry-after of that many seconds,
    // or of that text.
    static ScriptedReply busy(int status, std::optional<int> retryAfterSeconds = std::nullopt);
    static ScriptedReply busyAsking(int status, const QByteArray& retryAfter);
    // An answer of another status with that body.
    static ScriptedReply failing(int status, const QByteArray& body);
    // A reply whose text holds no JSON object.
    static ScriptedReply malformed();
    // A reply that never comes.
    static ScriptedReply stalled();

    // The content blocks of a request's one message; a text content is one text block.
    static QList<SentBlock> blocksOf(const ReceivedRequest& request);

private:
    ScriptedReply handle(const ReceivedRequest& request);

    QList<ScriptedReply> replies_;
    qsizetype next_ = 0;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
