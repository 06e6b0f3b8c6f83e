#include "services/pos/network_printer.h"

#include "platform/error.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <functional>
#include <memory>

namespace ravelin {

namespace {

using std::chrono::milliseconds;

// A socket deleted from the event loop: a socket signal may still be on the stack when
// a wait below ends.
struct LaterDelete {
    void operator()(QTcpSocket* socket) const
    {
        socket->abort();
        socket->deleteLater();
    }
};
using Socket = std::unique_ptr<QTcpSocket, LaterDelete>;

// Waits until done() holds, looking again after every change of the socket; false when
// the time ran out first. The wait resumes from a timer, never inside a socket signal.
QCoro::Task<bool> waitUntil(QTcpSocket& socket, milliseconds timeout, std::function<bool()> done)
{
    const QDeadlineTimer deadline(timeout);
    QTimer wake;
    wake.setSingleShot(true);
    const auto poke = [&wake] { wake.start(0); };
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &wake, poke);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &wake, poke);
    QObject::connect(&socket, &QIODevice::bytesWritten, &wake, poke);
    while (!done()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            co_return false;
        wake.start(milliseconds(left));
        co_await wake;
    }
    co_return true;
}

bool settled(const QTcpSocket& socket)
{
    return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState;
}

QString didNotAnswer(const QString& host)
{
    return "The printer did not answer at " + host + ". Check it is switched on and on the same wi-fi.";
}

// The sentence for a failed connect or write, from Qt's socket error and its text.
QString socketFailure(const QTcpSocket& socket, const QString& host)
{
    const QString text = socket.errorString();
    const QString lower = text.toLower();
    if (socket.error() == QAbstractSocket::SocketTimeoutError || lower.contains(QLatin1String("timed out")))
        return didNotAnswer(host);
    if (socket.error() == QAbstractSocket::ConnectionRefusedError || lower.contains(QLatin1String("refused")))
        return "The printer at " + host + " refused the connection. Check the address is right and nothing else is holding it.";
    return "Could not reach the printer at " + host + ": " + text;
}

// Connects within the time-out; on failure the sentence to show.
QCoro::Task<std::optional<QString>> connect(QTcpSocket& socket, QString host, NetworkPrinter::Options options)
{
    socket.connectToHost(host, options.port);
    const bool inTime = co_await waitUntil(socket, options.connectTimeout, [&socket] { return settled(socket); });
    if (socket.state() == QAbstractSocket::ConnectedState)
        co_return std::nullopt;
    if (!inTime)
        co_return didNotAnswer(host);
    co_return socketFailure(socket, host);
}

QCoro::Task<PrintResult> sendBytes(QByteArray bytes, QString host, NetworkPrinter::Options options)
{
    if (host.trimmed().isEmpty())
        co_return PrintResult::failure(QStringLiteral("No printer address set. Add it in Settings \u2192 Printer."));
    Socket socket(new QTcpSocket);
    if (const auto failure = co_await connect(*socket, host, options))
        co_return PrintResult::failure(*failure);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (socket->write(bytes) != bytes.size())
        co_return PrintResult::failure(socketFailure(*socket, host));
    QTcpSocket& open = *socket;
    const bool flushed = co_await waitUntil(open, options.flushTimeout,
        [&open] { return open.bytesToWrite() == 0 || open.state() != QAbstractSocket::ConnectedState; });
    if (socket->state() != QAbstractSocket::ConnectedState)
        co_return PrintResult::failure(socketFailure(*socket, host));
    if (!flushed)
        co_return PrintResult::failure("Timed out sending to the printer at " + host
            + ". The receipt may have printed partly \u2014 check the paper before reprinting.");
    socket->disconnectFromHost();
    co_return PrintResult::success();
}

} // namespace

QCoro::Task<PrintResult> NetworkPrinter::send(QByteArray bytes, QString host) const
{
    const Options options = options_;
    try {
        co_return co_await sendBytes(std::move(bytes), std::move(host), options);
    } catch (...) {
        co_return PrintResult::failure("Could not print: " + errorMessage(std::current_exception()));
    }
}

QCoro::Task<PrintResult> NetworkPrinter::ping(QString host) const
{
    const Options options = options_;
    if (host.trimmed().isEmpty())
        co_return PrintResult::failure(QStringLiteral("No printer address set."));
    Socket socket(new QTcpSocket);
    if (co_await connect(*socket, host, options))
        co_return PrintResult::failure("No printer answered at " + host + ":" + QString::number(options.port) + ".");
    socket->disconnectFromHost();
    co_return PrintResult::success();
}

} // namespace ravelin
