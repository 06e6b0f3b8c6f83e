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

// A plain-HTTP listener on the loopback address for the one redirect of an
// authorisation. Only "GET /callback" counts; any other request (a browser's icon
// request, a probe) is answered 404 and the wait goes on. The redirect is answered
// by respond(), after the caller has checked it. Closing drops every connection.
class OAuthCallbackListener : public QObject {
    Q_OBJECT
public:
    explicit OAuthCallbackListener(QObject* parent = nullptr);
    ~OAuthCallbackListener() override;

    // Throws Error when the port cannot be bound.
    void listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    void close();

    // The first redirect, or none when none arrived in time.
    QCoro::Task<std::optional<OAuthCallback>> waitForCallback(std::chrono::milliseconds timeout);
    // Answers the waiting redirect with a page and closes its connection.
    void respond(int status, const QString& html);

signals:
    void callbackArrived();

private:
    void onReadable(QTcpSocket* socket);

    QTcpServer* server_;
    QList<QPointer<QTcpSocket>> sockets_;
    QPointer<QTcpSocket> pending_;
    std::optional<OAuthCallback> callback_;
};

} // namespace ravelin
