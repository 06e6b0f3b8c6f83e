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

#include <exception>
#include <memory>
#include <optional>

namespace ravelin::platform {

namespace {

// Failures of the connection that come before any byte of the request is sent.
bool failedBeforeSending(QNetworkReply::NetworkError error)
{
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

} // namespace

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonDocument HttpResponse::json() const
{
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("The server's answer is not valid JSON (%1)").arg(error.errorString()));
    return doc;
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
    for (const auto& [name, value] : request.headers)
        net.setRawHeader(name, value);
    net.setTransferTimeout(request.idleTimeoutMs);
    if (tls_)
        net.setSslConfiguration(*tls_);
    return net;
}

QCoro::Task<int> HttpClient::settle(QNetworkReply* reply, const HttpRequest& request)
{
    bool totalExpired = false;
    QTimer total;
    total.setSingleShot(true);
    QPointer<QNetworkReply> guard(reply);
    QObject::connect(&total, &QTimer::timeout, reply, [&totalExpired, guard] {
        totalExpired = true;
        if (guard)
            guard->abort();
    });
    total.start(request.totalTimeoutMs);

    co_await finishedWithin(reply, std::chrono::milliseconds(request.totalTimeoutMs + 1000));
    total.stop();

    const QString host = request.url.host();
    const auto error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The idle time-out surfaces as a cancelled reply; nothing else cancels one here.
    if (totalExpired || error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError
        || !reply->isFinished()) {
        const int seconds = (totalExpired ? request.totalTimeoutMs : request.idleTimeoutMs) / 1000;
        reply->abort();
        throw TransportError(TransportError::Kind::Timeout,
            QStringLiteral("%1 did not respond within %2 seconds").arg(host).arg(seconds));
    }
    // Codes below 200 are failures of the connection itself (refused, closed part-way,
    // TLS, proxy) and 3xx codes broken HTTP; the others mirror a status that did arrive.
    // Qt reports a 400 answer as ProtocolInvalidOperationError: with a status it is an
    // answer like any other.
    const bool answered400 = error == QNetworkReply::ProtocolInvalidOperationError && status.isValid();
    const bool transportFailed = error != QNetworkReply::NoError && !answered400
        && (error < QNetworkReply::ContentAccessDenied
            || (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure));
    if (!status.isValid() || transportFailed) {
        throw TransportError(TransportError::Kind::Network,
            QStringLiteral("Could not reach %1: %2").arg(host, reply->errorString()), !failedBeforeSending(error));
    }
    co_return status.toInt();
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const QNetworkRequest net = prepare(request);

    // Both outlive the reply, which reads from them while it sends.
    std::unique_ptr<QIODevice> buffer;
    std::unique_ptr<QHttpMultiPart> multipart;
    QNetworkReply* sent = nullptr;
    if (request.relatedParts.isEmpty()) {
        if (request.sendOnce) {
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
            const bool over = raw->bytesAvailable() > *limit || (declared.isValid() && declared.toLongLong() > *limit);
            if (over && !tooLarge) {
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
        response.status = co_await settle(reply.get(), request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (tooLarge) {
        throw BodyTooLargeError(
            QStringLiteral("%1 sent an answer larger than %2 bytes").arg(request.url.host()).arg(*request.maxBodyBytes));
    }
    if (failure)
        std::rethrow_exception(failure);
    response.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    co_return response;
}

QCoro::Task<int> HttpClient::download(HttpRequest request, QIODevice& target, Progress onProgress)
{
    request.method = "GET";
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network_.get(prepare(request)), [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* raw = reply.get();
    QString writeFailure;
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &target, &writeFailure] {
        if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            raw->readAll();
            return;
        }
        const QByteArray chunk = raw->readAll();
        if (writeFailure.isEmpty() && target.write(chunk) != chunk.size()) {
            writeFailure = target.errorString();
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw, onProgress](qint64 received, qint64 total) {
        if (onProgress && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            onProgress(received, total);
    });
    std::optional<int> status;
    std::exception_ptr failure;
    try {
        status = co_await settle(raw, request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!writeFailure.isEmpty())
        throw Error(QStringLiteral("Could not write the download: %1").arg(writeFailure));
    if (failure)
        std::rethrow_exception(failure);
    co_return *status;
}

} // namespace ravelin::platform
