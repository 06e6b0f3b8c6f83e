#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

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
    // The headers that say who is asking (a token, a key): sent with the request, and
    // with a redirect's next request only while it goes to the same origin (scheme, host
    // and port), never on to another server.
    HttpHeaders credentials;
    QByteArray body;
    // When not empty, the body is these parts as "multipart/related" instead, with the
    // content type and its boundary set by the sender.
    QList<HttpBodyPart> relatedParts;
    // No byte received for this long ends the call; so does the whole call taking longer
    // than the total. Every outside call has both.
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 60'000;
    // When set, send() abandons an answer as soon as its body (or the length it
    // declares) is larger than this many bytes, and fails with BodyTooLargeError.
    std::optional<qint64> maxBodyBytes;
    // A request that must reach the server at most once (a write). When its connection
    // breaks after the body was handed over, the network layer would send it again on
    // a new connection; such a request fails instead, as an answer that did not arrive.
    bool sendOnce = false;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers;
    // The status line's reason phrase ("Internal Server Error"), as the server sent it.
    QByteArray reason;

    QByteArray header(const QByteArray& name) const;
    // The body as JSON; a body that is not JSON fails with a readable message.
    QJsonDocument json() const;
};

// A call that got no HTTP answer: no connection, a time-out, a broken transfer.
// An answer with any status, 4xx and 5xx included, is a response, not this error.
class TransportError : public Error {
public:
    enum class Kind { Network, Timeout };
    TransportError(Kind kind, QString message, bool mayHaveArrived = true)
        : Error(std::move(message)), kind_(kind), mayHaveArrived_(mayHaveArrived)
    {
    }
    Kind kind() const { return kind_; }
    // False only when the connection failed before the request could leave (refused,
    // no such host, no TLS session, no proxy): the server cannot have acted on it.
    // A time-out or a connection broken later may have followed a request the server
    // received and carried out.
    bool mayHaveArrived() const { return mayHaveArrived_; }

private:
    Kind kind_;
    bool mayHaveArrived_;
};

// An answer whose body grew past the request's maxBodyBytes; what arrived is dropped.
class BodyTooLargeError : public Error {
public:
    using Error::Error;
};

// The redirects a client follows, at most, for one call.
inline constexpr int kMaxRedirects = 50;

// The request a redirect answer to `sent` asks for next, or nothing when the answer is
// not one to follow: a status other than 301, 302, 303, 307 and 308, or no Location.
// The location may be relative to the address sent to. A 307 or 308 repeats the method
// and body (a request sent once is not sent on: its answer stands); the others ask with
// GET (HEAD stays HEAD), without the body or its type. The credentials go on only to
// the origin `sent` went to. A redirect to an address that is not http or https, or from
// https to plain http, fails with a TransportError naming `host`.
std::optional<HttpRequest> redirectedRequest(
    const HttpRequest& sent, int status, const QByteArray& location, const QString& host);

// Sends HTTP requests on the UI thread without blocking it. A client given a TLS
// configuration uses it for every request (the certificate authorities it trusts,
// for one); peers are always verified. Redirects are followed here, each on a reply of
// its own, within the call's total time-out: the network layer's own following can send
// the redirected request a second time on the connection that answered it.
class HttpClient {
public:
    explicit HttpClient(QNetworkAccessManager& network, std::optional<QSslConfiguration> tls = std::nullopt)
        : network_(network), tls_(std::move(tls))
    {
    }

    QCoro::Task<HttpResponse> send(HttpRequest request);

    // A GET whose body, when the status is 200, is written to target as it arrives
    // (any other status writes nothing); onProgress gets the bytes received and the
    // total, 0 or less while the total is unknown. Gives the status. A failed write
    // ends the call with an Error.
    using Progress = std::function<void(qint64 received, qint64 total)>;
    QCoro::Task<int> download(HttpRequest request, QIODevice& target, Progress onProgress);

    // A request with a JSON body and the JSON content type.
    static HttpRequest jsonRequest(QByteArray method, QUrl url, const QJsonDocument& body);

private:
    // One exchange, its answer's body and headers, or its status and headers for a
    // download; a redirect is an answer like any other here.
    using Hop = std::function<QCoro::Task<HttpResponse>(const HttpRequest&)>;
    static QCoro::Task<HttpResponse> followingRedirects(HttpRequest request, Hop hop);
    QCoro::Task<HttpResponse> exchange(HttpRequest request, QString host, QDeadlineTimer deadline);
    QCoro::Task<HttpResponse> receive(
        HttpRequest request, QIODevice& target, Progress onProgress, QString host, QDeadlineTimer deadline);

    QNetworkRequest prepare(const HttpRequest& request) const;
    // Waits for the reply within the request's idle time-out and what is left of the
    // call's total, and throws TransportError, naming the host the call was made to, for
    // a call that got no HTTP answer; gives the status otherwise.
    static QCoro::Task<int> settle(
        QNetworkReply* reply, const HttpRequest& request, const QString& host, QDeadlineTimer deadline);

    QNetworkAccessManager& network_;
    std::optional<QSslConfiguration> tls_;
};

} // namespace ravelin::platform
