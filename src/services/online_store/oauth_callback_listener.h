#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace ravelin {

// The browser's redirect back to this machine: its decoded query parameters, and the
// query as sent (for the signature check).
struct OAuthCallback {
    QList<QPair<QString, QString>> parameters;
    QString value(const QString& name) const;
    bool has(const QString& name) const;
};

// A plain-HTTP listener on the loopback address for the redirects of an
// authorisation. Only "GET /callback" counts; any other request (a browser's icon
// request, a probe) is answered 404. Every redirect that arrives is handed out in
// turn and answered by respond(), after the caller has checked it, so a page or
// program that loads the address first cannot take the place of the real one. A
// connection that sends no complete request within the idle time is dropped. Closing
// drops every connection.
class OAuthCallbackListener : public QObject {
    Q_OBJECT
public:
    explicit OAuthCallbackListener(
        std::chrono::milliseconds idleTimeout = std::chrono::seconds(10), QObject* parent = nullptr);
    ~OAuthCallbackListener() override;

    // Throws Error when the port cannot be bound.
    void listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    void close();

    // The next redirect, or none when none arrived in time. The one handed out before
    // should have been answered.
    QCoro::Task<std::optional<OAuthCallback>> nextCallback(std::chrono::milliseconds timeout);
    // Answers the redirect last handed out with a page and closes its connection.
    void respond(int status, const QString& html);

signals:
    void callbackArrived();

private:
    struct Arrived {
        QPointer<QTcpSocket> socket;
        OAuthCallback callback;
    };

    void accept(QTcpSocket* socket);
    void onReadable(QTcpSocket* socket);

    QTcpServer* server_;
    std::chrono::milliseconds idleTimeout_;
    QList<QPointer<QTcpSocket>> sockets_;
    QList<Arrived> arrived_;
    QPointer<QTcpSocket> answering_;
};

} // namespace ravelin
