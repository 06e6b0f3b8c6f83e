#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace ravelin::fakes {

struct ReceivedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    QString path() const;
    QUrl url() const;
};

// Takes one whole request off the front of a connection's buffer; nothing while the
// buffer holds only part of one.
std::optional<ReceivedRequest> takeRequest(QByteArray& buffer);

// Holds back the answers it is given until it opens; once open it holds nothing.
class ReplyGate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return open_; }
    void open()
    {
        open_ = true;
        emit opened();
    }

signals:
    void opened();

private:
    bool open_ = false;
};

// What the server sends back. With dropAfterHeaders the connection closes after the
// status line and headers (and part of the body); with silent nothing is ever sent;
// with hangUp the connection closes without a byte of an answer.
// A streamed reply's body is that many blanks in place of `body`, made and sent a
// piece at a time as the connection takes them, so an answer too large to hold can be
// served; with lengthUnknown it declares no length and ends by closing the connection.
struct ScriptedReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool dropAfterHeaders = false;
    bool silent = false;
    qint64 streamedBytes = 0;
    bool lengthUnknown = false;
    bool hangUp = false;
    // Sent (after any delay) only once the gate has opened.
    std::shared_ptr<ReplyGate> gate;
    // The status line's reason phrase; "Status" when none is given.
    QByteArray reason;

    static ScriptedReply json(int status, const QByteArray& body);
};

// A small HTTP/1.1 server on 127.0.0.1 whose answers come from a handler. It keeps
// every request it received, so tests can check exactly what a client sent. Given a
// TLS configuration (its certificate and key) it speaks HTTPS instead.
class RawHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const ReceivedRequest&)>;

    // Listens on the given port of 127.0.0.1; 0 takes any free one.
    explicit RawHttpServer(Handler handler, QObject* parent = nullptr, quint16 port = 0,
        std::optional<QSslConfiguration> tls = std::nullopt);
    ~RawHttpServer() override;

    quint16 port() const;
    QUrl baseUrl() const;
    const QList<ReceivedRequest>& received() const { return received_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // The streamed body bytes handed to connections so far, and how many streams are
    // still sending (a stream ends when it is all sent or its connection goes).
    qint64 bytesStreamed() const { return bytesStreamed_; }
    int openStreams() const { return openStreams_; }

private:
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ScriptedReply& reply);
    void stream(QTcpSocket* socket, qint64 bytes, bool closeAtEnd);

    QTcpServer* server_;
    bool secure_;
    Handler handler_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<ReceivedRequest> received_;
    qint64 bytesStreamed_ = 0;
    int openStreams_ = 0;
};

} // namespace ravelin::fakes
