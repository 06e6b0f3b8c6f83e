/*
 * Serves scripted replies on loopback, with a coroutine as the handler. Incoming bytes gather in a
 * buffer for each socket, complete requests move from there into one shared queue, and drain()
 * takes them off in turn and awaits the handler for each. The draining_ flag keeps a single
 * drain() running, which is what keeps the requests in order.
 */
#include "fakes/async_http_server.h"

#include "platform/detached_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace ravelin::fakes {

AsyncHttpServer::AsyncHttpServer(Handler handler, QObject* parent)
    : QObject(parent), server_(new QTcpServer(this)), handler_(std::move(handler))
{
    // Port 0 lets the system pick a free port, which baseUrl() reads back.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

AsyncHttpServer::~AsyncHttpServer() = default;

QUrl AsyncHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort()));
}

void AsyncHttpServer::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // One read may bring several requests, or part of one; what is left in the buffer waits for
    // the next read.
    while (std::optional<ReceivedRequest> request = takeRequest(buffer))
        pending_.push_back({QPointer<QTcpSocket>(socket), std::move(*request)});
    if (!draining_ && !pending_.empty())
        platform::startDetached(drain(), QStringLiteral("AsyncHttpServer"));
}

QCoro::Task<> AsyncHttpServer::drain()
{
    // The server may be destroyed while the handler is waiting, so self is checked before any
    // member is touched again.
    QPointer<AsyncHttpServer> self(this);
    draining_ = true;
    while (!pending_.empty()) {
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        const ScriptedReply reply = co_await handler_(next.request);
        if (!self)
            co_return;
        if (reply.silent || !next.socket)
            continue;
        // A timer sends the delayed reply while the loop goes on, so a later request can be
        // answered first.
        if (reply.delayMs > 0) {
            QTimer::singleShot(reply.delayMs, this, [this, socket = next.socket, reply] {
                if (socket)
                    answer(socket, reply);
            });
        } else {
            answer(next.socket, reply);
        }
    }
    draining_ = false;
}

void AsyncHttpServer::answer(QTcpSocket* socket, const ScriptedReply& reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    bool hasType = false;
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!hasType)
        out += "Content-Type: text/plain\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    if (reply.dropAfterHeaders) {
        // The declared length stays that of the whole body: of 11 bytes 5 are sent, and the client
        // sees the body cut short.
        socket->write(out + reply.body.left(reply.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(out + reply.body);
}

} // namespace ravelin::fakes
