/*
 * Carries out HTTP calls as coroutines on one network manager, with a fresh reply for each hop.
 * send() and download() fix one deadline, then followingRedirects() runs a hop, asks
 * redirectedRequest() whether the answer leads on, and repeats until an answer stands. A hop is
 * exchange(), which gathers the body in memory, or receive(), which writes it to a target. Both
 * wait in settle(), which turns the finished reply into a status or a TransportError, and both
 * look at their own reason for aborting before they pass that error on.
 */
#include "platform/http_client.h"

#include "platform/once_read_body.h"
#include "platform/reply_wait.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace ravelin::platform {

namespace {

// Failures of the connection that come before any byte of the request is sent.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    // settle() turns this answer round into mayHaveArrived(), on which a caller may decide to
    // repeat a write. An error belongs in the list only if no part of the request can have left; a
    // connection closed later falls to the default.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return true;
    default:
        return false;
    }
}

// Scheme, host and port, the port defaulted by the scheme (both are http or https here).
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    // An https address without a port therefore matches the same host with 443 written out. http
    // and https on one host stay different origins, because the schemes are compared too.
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == u"https" ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

} // namespace

QByteArray HttpResponse::header(const QByteArray& name) const
{
    // The first match wins when a header is repeated. An absent header and an empty one look the
    // same to the caller.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonDocument HttpResponse::json() const
{
    // The status plays no part here: an HTML error page sent with a 502 fails as invalid JSON, so
    // callers that care look at the status first.
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("The server's answer is not valid JSON (%1)").arg(error.errorString()));
    return doc;
}

std::optional<HttpRequest> redirectedRequest(
    const HttpRequest& sent, int status, const QByteArray& location, const QString& host)
{
    const bool keepsMethod = status == 307 || status == 308;
    if (!keepsMethod && status != 301 && status != 302 && status != 303)
        return std::nullopt;
    // A request sent once is still followed on 301, 302 and 303, since the next request then
    // leaves the body behind and does not repeat the write.
    if (location.isEmpty() || (keepsMethod && sent.sendOnce))
        return std::nullopt;
    // The header is raw bytes of no stated encoding: UTF-8 is tried first, Latin-1 only when that
    // gives no valid address. If neither does, the redirect answer itself is the result.
    QUrl target(QString::fromUtf8(location));
    if (!target.isValid())
        target = QUrl(QString::fromLatin1(location));
    if (!target.isValid())
        return std::nullopt;
    HttpRequest next = sent;
    // Resolved before the scheme is tested, because a relative location has no scheme of its own:
    // "../list" sent in answer to /v1/items/7 becomes /v1/list.
    next.url = sent.url.resolved(target);
    const bool http = next.url.scheme() == u"http" || next.url.scheme() == u"https";
    if (!http || (sent.url.scheme() == u"https" && next.url.scheme() != u"https"))
        throw TransportError(
            TransportError::Kind::Network, QStringLiteral("Could not reach %1: Insecure redirect").arg(host));
    // Cleared on the copy that later hops start from, so a chain that leaves the origin and comes
    // back does not regain them. The ordinary headers do travel on, so anything secret has to be
    // in credentials.
    if (!sameOrigin(sent.url, next.url))
        next.credentials.clear();
    if (keepsMethod)
        return next;
    if (next.method != "HEAD")
        next.method = "GET";
    next.body.clear();
    next.relatedParts.clear();
    // These two describe the body just dropped; left in, they would announce content that the next
    // request does not carry.
    next.headers.removeIf([](const auto& header) {
        return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0
            || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    });
    return next;
}

HttpRequest HttpClient::jsonRequest(QByteArray method, QUrl url, const QJsonDocument& body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = body.toJson(QJsonDocument::Compact);
    return request;
}

QNetworkRequest HttpClient::prepare(const HttpRequest& request) const
{
    QNetworkRequest net(request.url);
    // setRawHeader() replaces an earlier value of the same name, so a credential wins over an
    // ordinary header, and the last of two equal names is the one sent.
    for (const auto& [name, value] : request.headers)
        net.setRawHeader(name, value);
    for (const auto& [name, value] : request.credentials)
        net.setRawHeader(name, value);
    net.setTransferTimeout(request.idleTimeoutMs);
    // If Qt followed redirects itself, the raw headers set above would travel along without the
    // origin check in redirectedRequest().
    net.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (tls_)
        net.setSslConfiguration(*tls_);
    return net;
}

QCoro::Task<int> HttpClient::settle(
    QNetworkReply* reply, const HttpRequest& request, const QString& host, QDeadlineTimer deadline)
{
    // The deadline dates from the start of the call, so a later hop gets only what is left: 45 of
    // 60 seconds when the earlier ones took 15.
    const std::chrono::milliseconds left(deadline.remainingTime());
    bool totalExpired = false;
    QTimer totalTimer;
    totalTimer.setSingleShot(true);
    QPointer<QNetworkReply> guard(reply);
    // The timer lives in the same coroutine frame as the flag it sets, so it cannot fire after the
    // flag is gone.
    QObject::connect(&totalTimer, &QTimer::timeout, reply, [&totalExpired, guard] {
        totalExpired = true;
        if (guard)
            guard->abort();
    });
    totalTimer.start(left);

    // Waiting a second longer than the timer lets the timer abort first, so that the flag is set
    // and the message names the total time-out, not the idle one.
    co_await finishedWithin(reply, left + std::chrono::seconds(1));
    totalTimer.stop();

    const auto error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The idle time-out surfaces as a cancelled reply; nothing else cancels one here.
    if (totalExpired || error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError
        || !reply->isFinished()) {
        // Whole seconds, a part of one counted as one.
        const int seconds = std::max(1, ((totalExpired ? request.totalTimeoutMs : request.idleTimeoutMs) + 999) / 1000);
        // Stops a reply that is still running when the wait gives up; a finished one is not
        // affected.
        reply->abort();
        // By the rounding above, a limit of 1500 ms reads as 2 seconds and one of 200 ms as 1
        // second.
        throw TransportError(TransportError::Kind::Timeout,
            QStringLiteral("%1 did not respond within %2 second%3").arg(host).arg(seconds).arg(seconds == 1 ? "" : "s"));
    }
    // Codes below 200 are failures of the connection itself (refused, closed part-way,
    // TLS, proxy) and 3xx codes broken HTTP; the others mirror a status that did arrive.
    // Qt reports a 400 answer as ProtocolInvalidOperationError: with a status it is an
    // answer like any other.
    const bool answered400 = error == QNetworkReply::ProtocolInvalidOperationError && status.isValid();
    // A 404 (error 203) and a 500 (error 401) lie outside both ranges and count as answers. A
    // connection closed early (error 2) is a failure even when a status came, since the body may
    // be cut short.
    const bool transportFailed = error != QNetworkReply::NoError && !answered400
        && (error < QNetworkReply::ContentAccessDenied
            || (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure));
    if (!status.isValid() || transportFailed) {
        throw TransportError(TransportError::Kind::Network,
            QStringLiteral("Could not reach %1: %2").arg(host, reply->errorString()), !failedBeforeSending(error));
    }
    co_return status.toInt();
}

QCoro::Task<HttpResponse> HttpClient::followingRedirects(HttpRequest request, Hop hop)
{
    // Taken from the first address, so an error on a later hop still names the server the caller
    // asked for.
    const QString host = request.url.host();
    for (int redirects = 0;; ++redirects) {
        HttpResponse answer = co_await hop(request);
        std::optional<HttpRequest> next = redirectedRequest(request, answer.status, answer.header("Location"), host);
        if (!next)
            co_return answer;
        // Tested after the answer is known to be a redirect: 50 are followed, and the 51st fails
        // the call. A chain of exactly 50 that ends in an ordinary answer succeeds.
        if (redirects == kMaxRedirects)
            throw TransportError(
                TransportError::Kind::Network, QStringLiteral("Could not reach %1: Too many redirects").arg(host));
        request = std::move(*next);
    }
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const QString host = request.url.host();
    const QDeadlineTimer deadline(request.totalTimeoutMs);
    // The hop holds a pointer to this client, which must therefore outlive the call.
    const Hop hop = [this, host, deadline](const HttpRequest& next) { return exchange(next, host, deadline); };
    HttpResponse response = co_await followingRedirects(std::move(request), hop);
    co_return response;
}

// The request and host are taken by value so that the coroutine owns them while suspended;
// settle() works on references to these copies.
QCoro::Task<HttpResponse> HttpClient::exchange(HttpRequest request, QString host, QDeadlineTimer deadline)
{
    const QNetworkRequest net = prepare(request);

    // Both outlive the reply, which reads from them while it sends.
    std::unique_ptr<QIODevice> buffer;
    std::unique_ptr<QHttpMultiPart> multipart;
    QNetworkReply* sent = nullptr;
    if (request.relatedParts.isEmpty()) {
        if (request.sendOnce) {
            // A QBuffer can be rewound, which is what sending the body again on a new connection
            // takes; a request sent once gets this device instead.
            buffer = std::make_unique<OnceReadBody>(request.body);
            buffer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        } else {
            auto plain = std::make_unique<QBuffer>();
            plain->setData(request.body);
            plain->open(QIODevice::ReadOnly);
            buffer = std::move(plain);
        }
        sent = network_.sendCustomRequest(net, request.method, buffer.get());
    } else {
        multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::RelatedType);
        for (const HttpBodyPart& part : request.relatedParts) {
            QHttpPart piece;
            piece.setHeader(QNetworkRequest::ContentTypeHeader, part.contentType);
            piece.setBody(part.bytes);
            multipart->append(piece);
        }
        sent = network_.sendCustomRequest(net, request.method, multipart.get());
    }
    // The coroutine may resume from inside one of the reply's own signals, where deleting the
    // reply directly is not allowed; deleteLater() waits for the event loop.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(sent, [](QNetworkReply* r) { r->deleteLater(); });

    // The reply keeps what arrives until it is read, so an answer that grows too large
    // is abandoned as soon as it does (or as soon as its declared length says it will),
    // not after it was held whole. Progress signals come at most every 100 ms, so the
    // count is taken on every arrival. The reply holds at most one byte over the limit,
    // so the network layer stops taking more from the connection even while this thread
    // is too busy to look.
    bool tooLarge = false;
    if (const std::optional<qint64> limit = request.maxBodyBytes) {
        QNetworkReply* raw = reply.get();
        raw->setReadBufferSize(*limit + 1);
        const auto check = [raw, limit, &tooLarge] {
            const QVariant declared = raw->header(QNetworkRequest::ContentLengthHeader);
            // With a limit of 1000, a body of 1000 bytes passes. The 1001st byte trips the first
            // test, and a declared length of 1001 trips the second before the body has come.
            const bool over = raw->bytesAvailable() > *limit || (declared.isValid() && declared.toLongLong() > *limit);
            if (over && !tooLarge) {
                // Set before abort(), which can finish the reply at once; the code after the wait
                // must already find the flag.
                tooLarge = true;
                raw->abort();
            }
        };
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, check);
        QObject::connect(raw, &QNetworkReply::readyRead, raw, check);
    }
    HttpResponse response;
    std::exception_ptr failure;
    try {
        response.status = co_await settle(reply.get(), request, host, deadline);
    } catch (...) {
        failure = std::current_exception();
    }
    // The abort above reaches settle() as a cancelled reply, which it reports as a time-out. The
    // flag is therefore tested before that failure is rethrown.
    if (tooLarge) {
        throw BodyTooLargeError(
            QStringLiteral("%1 sent an answer larger than %2 bytes").arg(host).arg(*request.maxBodyBytes));
    }
    if (failure)
        std::rethrow_exception(failure);
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    // Nothing reads from the reply before this point, which is why bytesAvailable() in the check
    // counts the whole body so far.
    response.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    co_return response;
}

// The target is held by reference through every hop, so the caller keeps it alive and open until
// the task ends.
QCoro::Task<int> HttpClient::download(HttpRequest request, QIODevice& target, Progress onProgress)
{
    // Whatever method was set is overridden, and receive() sends no body.
    request.method = "GET";
    const QString host = request.url.host();
    const QDeadlineTimer deadline(request.totalTimeoutMs);
    const Hop hop = [this, &target, onProgress, host, deadline](const HttpRequest& next) {
        return receive(next, target, onProgress, host, deadline);
    };
    const HttpResponse answer = co_await followingRedirects(std::move(request), hop);
    co_return answer.status;
}

QCoro::Task<HttpResponse> HttpClient::receive(
    HttpRequest request, QIODevice& target, Progress onProgress, QString host, QDeadlineTimer deadline)
{
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network_.get(prepare(request)), [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* raw = reply.get();
    QString writeFailure;
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &target, &writeFailure] {
        // Redirects pass through here as well. Their bodies, like those of any status but 200, are
        // read and dropped, so the target holds only the final answer's bytes.
        if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            raw->readAll();
            return;
        }
        const QByteArray chunk = raw->readAll();
        // A short write counts as a failure, since the target would lack bytes. The stored text
        // doubles as the flag that keeps later chunks from being written after a gap.
        if (writeFailure.isEmpty() && target.write(chunk) != chunk.size()) {
            writeFailure = target.errorString();
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, onProgress](qint64 received, qint64 total) {
        if (onProgress && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            onProgress(received, total);
    });
    HttpResponse answer;
    std::exception_ptr failure;
    try {
        answer.status = co_await settle(raw, request, host, deadline);
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes first for the same reason as in exchange(): the abort after a failed write would
    // otherwise be reported as a time-out.
    if (!writeFailure.isEmpty())
        throw Error(QStringLiteral("Could not write the download: %1").arg(writeFailure));
    if (failure)
        std::rethrow_exception(failure);
    // followingRedirects() needs the Location header from here; the body stays empty because it
    // went to the target.
    for (const auto& pair : raw->rawHeaderPairs())
        answer.headers.append(pair);
    co_return answer;
}

} // namespace ravelin::platform
