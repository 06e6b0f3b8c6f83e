/*
 * Runs a small local HTTP server that receives an authorisation redirect and lets the caller
 * decide the answer. A new connection goes through accept() to onReadable(), which gathers the
 * request head, answers wrong requests itself and queues valid ones in arrived_. nextCallback()
 * takes the oldest from that queue and remembers its socket in answering_, where respond() finds
 * it. Call listen() first, then nextCallback() and respond() in turn, since a further
 * nextCallback() overwrites the socket still to be answered.
 */
#include "services/online_store/oauth_callback_listener.h"

#include "platform/error.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorosignal.h>

namespace ravelin {

namespace {

// The most one connection may send before its request is handled: 16384 bytes pass, one more drops
// it.
constexpr qsizetype kMaxRequestBytes = 16 * 1024;

void writeResponse(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& type, const QByteArray& body)
{
    // The length is that of the encoded bytes, not of characters; a UTF-8 "é" counts as 2.
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->flush();
    // Closes only after pending bytes are written, where abort() would discard them.
    socket->disconnectFromHost();
}

} // namespace

// The first of repeated names wins. A missing parameter and an empty one both give an empty
// string; has() tells them apart.
QString OAuthCallback::value(const QString& name) const
{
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

OAuthCallbackListener::OAuthCallbackListener(std::chrono::milliseconds idleTimeout, QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
    , idleTimeout_(idleTimeout)
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = server_->nextPendingConnection())
            accept(socket);
    });
}

OAuthCallbackListener::~OAuthCallbackListener() { close(); }

void OAuthCallbackListener::listen(const QHostAddress& address, quint16 port)
{
    if (!server_->listen(address, port))
        throw Error(QStringLiteral("Could not listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server_->errorString()));
}

// With port 0 given to listen(), the system picks a free one, and this tells which.
quint16 OAuthCallbackListener::port() const { return server_->serverPort(); }

void OAuthCallbackListener::close()
{
    server_->close();
    for (const QPointer<QTcpSocket>& socket : sockets_) {
        // Sockets delete themselves once disconnected, so an entry may be null by now.
        if (socket)
            socket->abort();
    }
    sockets_.clear();
    arrived_.clear();
}

void OAuthCallbackListener::accept(QTcpSocket* socket)
{
    // Entries of sockets already deleted are cleared out here, which keeps the list from growing
    // with every past connection.
    sockets_.removeIf([](const QPointer<QTcpSocket>& s) { return s.isNull(); });
    sockets_.append(socket);
    // A connection that goes quiet (opened and left, or a request never finished) is
    // dropped, so such connections cannot pile up while the attempt waits.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
    idle->start(idleTimeout_);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
        // Arriving bytes restart the countdown, so it measures silence.
        idle->start(idleTimeout_);
        onReadable(socket);
    });
    // Without this the socket would live on as the server's child until the server goes; the timer
    // goes with its socket.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void OAuthCallbackListener::onReadable(QTcpSocket* socket)
{
    // A request may come in pieces, so what was read before is kept on the socket and joined
    // first. A blank line split between two reads is thus still found.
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
    socket->setProperty("head", QVariant());
    // One request per connection: later bytes are not parsed, so they cannot queue a second
    // callback.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // The host only completes the URL for parsing. For "GET /callback?code=a HTTP/1.1" the second
    // word gives the path "/callback" and the query; value() gives empty text for a missing word,
    // which ends in the 404 below.
    const QUrl target(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(requestLine.value(1)));
    if (requestLine.value(0) != "GET" || target.path() != QLatin1String("/callback")) {
        writeResponse(socket, 404, "Not Found", "text/plain; charset=utf-8", "Not found");
        return;
    }
    Arrived arrived{socket, {}};
    for (const auto& [key, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded))
        arrived.callback.parameters.append({key, value});
    // Queued before the signal goes out, because a resumed nextCallback() looks in the queue, not
    // at the signal.
    arrived_.append(arrived);
    emit callbackArrived();
}

QCoro::Task<std::optional<OAuthCallback>> OAuthCallbackListener::nextCallback(std::chrono::milliseconds timeout)
{
    // The listener may be closed while the wait runs.
    QPointer self(this);
    // A callback that came before the call is handed out at once; waiting for the signal then
    // would miss it.
    if (arrived_.isEmpty())
        co_await qCoro(this, &OAuthCallbackListener::callbackArrived, timeout);
    // Covers a timeout, a queue emptied by close() and a listener destroyed during the wait, in
    // which case no member may be touched.
    if (!self || self->arrived_.isEmpty())
        co_return std::nullopt;
    const Arrived next = self->arrived_.takeFirst();
    self->answering_ = next.socket;
    co_return std::optional<OAuthCallback>(next.callback);
}

void OAuthCallbackListener::respond(int status, const QString& html)
{
    // Null when nothing was handed out or the browser's connection is gone; the answer is then
    // dropped silently.
    if (answering_)
        writeResponse(answering_, status, status == 200 ? "OK" : "Bad Request", "text/html; charset=utf-8", html.toUtf8());
    // Makes a second call for the same callback do nothing.
    answering_.clear();
}

} // namespace ravelin
