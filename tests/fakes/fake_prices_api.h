#pragma once

#include "fakes/raw_http_server.h"

#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <memory>

namespace ravelin::fakes {

// A stand-in for the price-comparison service over HTTPS on loopback. GET
// "/api/v1/products/search" with "q", "country" and "limit" answers the body scripted
// for that "q" (by default {"data": {"products": []}}), after checking "x-api-key":
// 401 without one, 403 for another than the key it was given. A query can be given
// any status and body, a stall (never answered) or a gate (held until it opens).
// Every request is kept.
class FakePricesApi : public QObject {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("prices-test-key");

    explicit FakePricesApi(const QSslConfiguration& tls, QObject* parent = nullptr);

    QUrl baseUrl() const { return server_.baseUrl(); }

    void answer(const QString& query, int status, QByteArray body);
    void answer(const QString& query, QByteArray body) { answer(query, 200, std::move(body)); }
    void stall(const QString& query);
    // The query's answers wait for the gate (open it to send them).
    void hold(const QString& query, std::shared_ptr<ReplyGate> gate) { gates_.insert(query, std::move(gate)); }

    const QList<ReceivedRequest>& received() const { return server_.received(); }
    // The "q" of every request, in order.
    QStringList queries() const;

private:
    ScriptedReply handle(const ReceivedRequest& request);

    QHash<QString, ScriptedReply> replies_;
    QHash<QString, std::shared_ptr<ReplyGate>> gates_;
    RawHttpServer server_;
};

} // namespace ravelin::fakes
