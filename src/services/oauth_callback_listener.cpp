/*
 * Collects each connection's bytes until its request head is complete, then keeps the first
 * redirect's parameters in callback_ and its socket in pending_. The signal wakes
 * waitForCallback(), and respond() later answers on the held socket. callback_ is not cleared once
 * set, even by close(), so one listener serves one redirect.
 */
#include "services/oauth_callback_listener.h"

#include "platform/error.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorosignal.h>

namespace ravelin {

namespace {

constexpr qsizetype kMaxRequestBytes = 16 * 1024;

void writeResponse(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& type, const QByteArray& body)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // The disconnect lets bytes still queued go out before it closes, which abort() would not.
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace

QString OAuthCallback::value(const QString& name) const
{
    // The first of a repeated name wins. An absent name and an empty value both give an empty
    // string; has() tells them apart.
    for (const auto& [key, v] : parameters) {
        if (key == name)
            return v;
    }
    return {};
}

bool OAuthCallback::has(const QString& name) const
{
    return std::any_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.first == name; });
}

OAuthCallbackListener::OAuthCallbackListener(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all are taken.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            sockets_.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

OAuthCallbackListener::~OAuthCallbackListener() { close(); }

void OAuthCallbackListener::listen(const QHostAddress& address, quint16 port)
{
    if (!server_->listen(address, port))
        throw Error(QStringLiteral("Could not listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server_->errorString()));
}

quint16 OAuthCallbackListener::port() const { return server_->serverPort(); }

void OAuthCallbackListener::close()
{
    server_->close();
    // A socket that disconnected earlier has deleted itself, which leaves its QPointer null.
    for (const QPointer<QTcpSocket>& socket : sockets_) {
        if (socket)
            socket->abort();
    }
    sockets_.clear();
}

void OAuthCallbackListener::onReadable(QTcpSocket* socket)
{
    // A request may arrive in pieces, so the part read so far is kept on the socket itself and
    // goes when it does.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (head.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("head", head);
        return;
    }
    // "GET /callback?code=a HTTP/1.1" splits into method, target and version. value() gives empty
    // bytes for a missing part, so a malformed line ends in the 404 below.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(requestLine.value(1)));
    if (requestLine.value(0) != "GET" || target.path() != QLatin1String("/callback") || callback_) {
        writeResponse(socket, 404, "Not Found", "text/plain; charset=utf-8", "Not found");
        return;
    }
    OAuthCallback callback;
    for (const auto& [key, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded))
        callback.parameters.append({key, value});
    // Both members are set before the signal, as whoever it wakes reads callback_ and may answer
    // pending_ at once.
    callback_ = callback;
    pending_ = socket;
    emit callbackArrived();
}

QCoro::Task<std::optional<OAuthCallback>> OAuthCallbackListener::waitForCallback(std::chrono::milliseconds timeout)
{
    // A redirect that came before the call is returned without waiting; after a timeout callback_
    // is still empty, which gives none.
    if (!callback_)
        co_await qCoro(this, &OAuthCallbackListener::callbackArrived, timeout);
    co_return std::optional<OAuthCallback>(callback_);
}

void OAuthCallbackListener::respond(int status, const QString& html)
{
    // Nothing is sent if the browser has already gone, or on a second call, as pending_ is cleared
    // below.
    if (pending_)
        writeResponse(pending_, status, status == 200 ? "OK" : "Bad Request", "text/html; charset=utf-8", html.toUtf8());
    pending_.clear();
}

} // namespace ravelin
