#pragma once

#include "fakes/raw_http_server.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace ravelin::fakes {

// A small HTTP/1.1 server on 127.0.0.1 whose handler may wait (a coroutine). Requests
// are handled one at a time in the order they arrived, whatever connection brought
// them, as a fake whose answers depend on its data needs. Replies can be delayed,
// dropped part-way or never sent (ScriptedReply).
class AsyncHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<ScriptedReply>(ReceivedRequest)>;

    explicit AsyncHttpServer(Handler handler, QObject* parent = nullptr);
    ~AsyncHttpServer() override;

    QUrl baseUrl() const;

private:
    struct Pending {
        QPointer<QTcpSocket> socket;
        ReceivedRequest request;
    };

    void onReadable(QTcpSocket* socket);
    QCoro::Task<> drain();
    void answer(QTcpSocket* socket, const ScriptedReply& reply);

    QTcpServer* server_;
    Handler handler_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::deque<Pending> pending_;
    bool draining_ = false;
};

} // namespace ravelin::fakes
