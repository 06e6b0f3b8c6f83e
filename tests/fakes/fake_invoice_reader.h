#pragma once

#include "fakes/raw_http_server.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <optional>

namespace ravelin::fakes {

// A stand-in for the AI service's messages endpoint on loopback: POST "/v1/messages"
// answers the scripted replies in order (the last one again once they run out); the
// default answer reads no fields. Keeps every request for the test to read.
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

    // A reply whose text block is the fields as JSON, wrapped in a code fence as the
    // service often does.
    static ScriptedReply fields(const QJsonObject& fields);
    // A busy answer (429, or 529 overloaded), with a retry-after of that many seconds.
    static ScriptedReply busy(int status, std::optional<int> retryAfterSeconds = std::nullopt);
    // A reply whose text holds no JSON object.
    static ScriptedReply malformed();
    // A reply that never comes.
    static ScriptedReply stalled();

private:
    ScriptedReply handle(const ReceivedRequest& request);

    QList<ScriptedReply> replies_;
    qsizetype next_ = 0;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
