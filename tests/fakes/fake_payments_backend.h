#pragma once

#include "fakes/raw_http_server.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace ravelin::fakes {

// A stand-in for the shop's payments backend over loopback: GET "/stripeListPayouts"
// (query limit=100) answers {"payouts": …} and GET "/stripeDailyTakings" (query from and
// to, each "yyyy-MM-dd") answers {"daily": …}, from the live data or, with the header
// "X-Stripe-Mode: test", from the test data. A call without "Authorization: Bearer
// <token>" (the required token when one is set) gets 401, a call with a missing or
// malformed query 400, any other path 404. A reply set with answerEveryCallWith()
// replaces every answer (a 500 with a body, malformed JSON, a stall, a dropped
// connection).
class FakePaymentsBackend : public QObject {
    Q_OBJECT
public:
    enum class Mode { live, test };

    explicit FakePaymentsBackend(QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }

    // The JSON text of the answers' lists: the "payouts" array and the "daily" object.
    void setPayouts(Mode mode, QByteArray json);
    void setDaily(Mode mode, QByteArray json);
    void requireToken(QString token) { token_ = std::move(token); }
    void answerEveryCallWith(std::optional<ScriptedReply> reply) { scripted_ = std::move(reply); }

    const QList<ReceivedRequest>& received() const { return server_.received(); }

private:
    ScriptedReply handle(const ReceivedRequest& request) const;

    QByteArray livePayouts_ = "[]";
    QByteArray testPayouts_ = "[]";
    QByteArray liveDaily_ = "{}";
    QByteArray testDaily_ = "{}";
    std::optional<QString> token_;
    std::optional<ScriptedReply> scripted_;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
