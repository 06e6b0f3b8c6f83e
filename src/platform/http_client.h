#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace ravelin::platform {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart body: its content type and its bytes.
struct HttpBodyPart {
    QByteArray contentType;
    QByteArray bytes;
};

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // When not empty, the body is these parts as "multipart/related" instead, with the
    // content type and its boundary set by the sender.
    QList<HttpBodyPart> relatedParts;
    // No byte received for this long ends the call; so does the whole call taking longer
    // than the total. Every outside call has both.
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 60'000;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers;

    QByteArray header(const QByteArray& name) const;
    // The body as JSON; a body that is not JSON fails with a readable message.
    QJsonDocument json() const;
};

// A call that got no HTTP answer: no connection, a time-out, a broken transfer.
// An answer with any status, 4xx and 5xx included, is a response, not this error.
class TransportError : public Error {
public:
    enum class Kind { Network, Timeout };
    TransportError(Kind kind, QString message) : Error(std::move(message)), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Sends HTTP requests on the UI thread without blocking it.
class HttpClient {
public:
    explicit HttpClient(QNetworkAccessManager& network) : network_(network) {}

    QCoro::Task<HttpResponse> send(HttpRequest request);

    // A request with a JSON body and the JSON content type.
    static HttpRequest jsonRequest(QByteArray method, QUrl url, const QJsonDocument& body);

private:
    QNetworkAccessManager& network_;
};

} // namespace ravelin::platform
