/*
 * Accepts connections on the loopback address, cuts the incoming bytes into requests and answers
 * them with what the handler returns. Bytes collect per socket in buffers_; onReadable() takes
 * whole requests off the front with takeRequest(), records them, and passes each reply to answer()
 * at once, after its delay or when its gate opens. answer() writes head and body itself or leaves
 * a streamed body to stream(), which refills the socket as it drains. Everything is driven by
 * signals, so the server's thread needs a running event loop.
 */
#include "fakes/raw_http_server.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace ravelin::fakes {

QByteArray ReceivedRequest::header(const QByteArray& name) const
{
    // The first header of that name wins. A missing header and an empty one both give an empty
    // array.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QUrl ReceivedRequest::url() const { return QUrl(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(target)); }

QString ReceivedRequest::path() const { return url().path(); }

ScriptedReply ScriptedReply::json(int status, const QByteArray& body)
{
    ScriptedReply reply;
    reply.status = status;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    reply.body = body;
    return reply;
}

namespace {

QTcpServer* listener(const std::optional<QSslConfiguration>& tls, QObject* parent)
{
    if (!tls)
        return new QTcpServer(parent);
    // QSslServer is a QTcpServer whose connections are QSslSocket objects, so the rest of the
    // class handles both kinds alike and casts where TLS matters.
    auto* server = new QSslServer(parent);
    server->setSslConfiguration(*tls);
    return server;
}

// What a connection still has to send; over TLS, the encrypted bytes waiting as well.
qint64 waitingToSend(QTcpSocket* socket)
{
    const auto* secure = qobject_cast<QSslSocket*>(socket);
    return socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}

} // namespace

RawHttpServer::RawHttpServer(Handler handler, QObject* parent, quint16 port, std::optional<QSslConfiguration> tls)
    : QObject(parent), server_(listener(tls, this)), secure_(tls.has_value()), handler_(std::move(handler))
{
    server_->listen(QHostAddress::LocalHost, port);
    const auto takeConnections = [this] {
        // Takes connections until none is pending, so a second signal for the same connection
        // finds nothing and does no harm.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The key is a raw pointer, and a later socket could get the same address, so the
                // buffer must go with its socket.
                buffers_.remove(socket);
                // Deleted later because the socket is still emitting this signal.
                socket->deleteLater();
            });
        }
    };
    // A TLS connection is pending only once its handshake is done, after the server
    // announced it as new.
    connect(server_, &QTcpServer::newConnection, this, takeConnections);
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, takeConnections);
}

RawHttpServer::~RawHttpServer() = default;

quint16 RawHttpServer::port() const { return server_->serverPort(); }

QUrl RawHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(secure_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port()));
}

// The buffer is left as it is until head and body are both complete, so the caller can append more
// bytes and try again. With 40 bytes before the blank line and a Content-Length of 5, it takes 40
// + 4 + 5 = 49 bytes and leaves the start of a following request in place.
std::optional<ReceivedRequest> takeRequest(QByteArray& buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    ReceivedRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // The body is measured by Content-Length alone: without that header the request ends at
        // the blank line, and of several the last one counts.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + length)
        return std::nullopt;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    return request;
}

void RawHttpServer::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // One read can bring several requests. A delayed or gated reply does not hold up the ones
    // after it, so answers can leave in another order than their requests came.
    while (std::optional<ReceivedRequest> taken = takeRequest(buffer)) {
        const ReceivedRequest& request = *taken;
        // Recorded before the handler runs, so received() already includes this request when the
        // handler looks.
        received_.append(request);
        const ScriptedReply reply = handler_ ? handler_(request) : ScriptedReply{404};
        if (reply.silent)
            continue;
        if (reply.gate && !reply.gate->isOpen()) {
            QPointer<QTcpSocket> guard(socket);
            ScriptedReply released = reply;
            // The copy in the slot must not own the gate: the connection belongs to the gate,
            // which would then keep itself alive. Someone else has to hold the gate until it
            // opens, or the reply is never sent.
            released.gate.reset();
            connect(reply.gate.get(), &ReplyGate::opened, this, [this, guard, released] {
                if (guard)
                    answer(guard, released);
            });
            continue;
        }
        if (reply.delayMs > 0) {
            // The socket may be gone when the timer fires; the guard is null then and the reply is
            // dropped.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
                if (guard)
                    answer(guard, reply);
            });
        } else {
            answer(socket, reply);
        }
    }
}

void RawHttpServer::answer(QTcpSocket* socket, const ScriptedReply& reply)
{
    if (reply.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + (reply.reason.isEmpty() ? QByteArrayLiteral("Status") : reply.reason) + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!hasType)
        out += "Content-Type: text/plain\r\n";
    // A streamed reply returns here, so body and dropAfterHeaders have no effect on it.
    if (reply.streamedBytes > 0) {
        out += reply.lengthUnknown ? QByteArray("Connection: close\r\n\r\n")
                                   : "Content-Length: " + QByteArray::number(reply.streamedBytes) + "\r\n\r\n";
        socket->write(out);
        stream(socket, reply.streamedBytes, reply.lengthUnknown);
        return;
    }
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    // The head has already declared the whole size: a body of 10 bytes announces 10, sends 5 and
    // closes, so the client sees an answer cut short.
    if (reply.dropAfterHeaders) {
        out += reply.body.left(reply.body.size() / 2);
        socket->write(out);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    out += reply.body;
    socket->write(out);
}

void RawHttpServer::stream(QTcpSocket* socket, qint64 bytes, bool closeAtEnd)
{
    constexpr qint64 kPiece = 64 * 1024;
    // Only this much waits in the socket at a time, so memory stays a few pieces.
    constexpr qint64 kQueued = 4 * kPiece;
    const QByteArray piece(kPiece, ' ');
    // The lambdas below are copied into several connections; shared pointers let all the copies
    // count down the same remainder and see the same flag.
    auto remaining = std::make_shared<qint64>(bytes);
    auto open = std::make_shared<bool>(true);
    ++openStreams_;
    // Called when all is written, when a write falls short, and when the socket disconnects or is
    // destroyed. The flag makes openStreams_ go down only once per stream.
    const auto end = [this, open] {
        if (*open) {
            *open = false;
            --openStreams_;
        }
    };
    QPointer<QTcpSocket> guard(socket);
    // Writes until enough is queued, then returns and is called again as bytes leave. A stream of
    // 200,000 bytes goes as three pieces of 65,536 and one of 3,392.
    const auto feed = [this, guard, piece, remaining, closeAtEnd, end] {
        while (guard && *remaining > 0 && guard->state() == QAbstractSocket::ConnectedState
               && waitingToSend(guard) < kQueued) {
            const qint64 size = qMin(*remaining, qint64(piece.size()));
            if (guard->write(piece.constData(), size) != size) {
                end();
                return;
            }
            *remaining -= size;
            bytesStreamed_ += size;
        }
        if (guard && *remaining == 0) {
            end();
            // Without a declared length the close marks the end of the body. disconnectFromHost()
            // still sends what is queued before it closes.
            if (closeAtEnd)
                guard->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, feed);
    if (auto* secure = qobject_cast<QSslSocket*>(socket))
        connect(secure, &QSslSocket::encryptedBytesWritten, this, feed);
    connect(socket, &QTcpSocket::disconnected, this, end);
    connect(socket, &QObject::destroyed, this, end);
    feed();
}

} // namespace ravelin::fakes
