#include "services/pos/network_printer.h"

#include "platform/error.h"
#include "platform/tcp_descriptor.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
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
QCoro::Task<bool> waitUntil(QTcpSocket& socket, QDeadlineTimer deadline, std::function<bool()> done)
{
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
    const bool inTime
        = co_await waitUntil(socket, QDeadlineTimer(options.connectTimeout), [&socket] { return settled(socket); });
    if (socket.state() == QAbstractSocket::ConnectedState)
        co_return std::nullopt;
    if (!inTime)
        co_return didNotAnswer(host);
    co_return socketFailure(socket, host);
}

QString timedOut(const QString& host)
{
    return "Timed out sending to the printer at " + host
        + ". The receipt may have printed partly \u2014 check the paper before reprinting.";
}

// DLE EOT 1, the real-time request for the printer's status: the printer answers it in
// one byte once it has read every byte before it.
QByteArray statusRequest() { return QByteArray::fromHex("100401"); }

// How often an orderly close is looked at again until the printer has acknowledged
// every byte; no signal tells when that happens.
constexpr milliseconds kAcknowledgeCheck{10};

QString resetBeforeConfirming(const QString& host)
{
    return "The printer at " + host
        + " reset the connection before confirming the receipt. Check the paper before reprinting.";
}

// With the job and the status request handed over, closes the write side: a printer
// that has read everything answers the request or closes in turn. Waits for either; a
// reset, a close before every byte was acknowledged, or silence is a failure.
QCoro::Task<PrintResult> confirm(platform::TcpDescriptor& line, QDeadlineTimer deadline, QString host)
{
    using Kind = platform::TcpDescriptor::Kind;
    if (const auto shut = line.shutdownWrite(); shut.kind != Kind::Waiting)
        co_return PrintResult::failure(shut.kind == Kind::Reset
                ? resetBeforeConfirming(host)
                : "Could not reach the printer at " + host + ": " + shut.error);
    QTimer wake;
    wake.setSingleShot(true);
    QSocketNotifier readable(line.value(), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &wake, [&wake] { wake.start(0); });
    bool closed = false;
    for (;;) {
        if (!closed) {
            const platform::TcpDescriptor::Status read = line.readByte();
            switch (read.kind) {
            case Kind::Byte:
                co_return PrintResult::success();
            case Kind::Reset:
                co_return PrintResult::failure(resetBeforeConfirming(host));
            case Kind::Failed:
                co_return PrintResult::failure("Could not reach the printer at " + host + ": " + read.error);
            case Kind::Closed:
                closed = true;
                readable.setEnabled(false);
                break;
            case Kind::Waiting:
                break;
            }
        }
        if (closed) {
            // A printer that closes before reading everything resets what arrives
            // after, so it never acknowledges the last byte. Where the system cannot
            // tell, the orderly close is taken at its word.
            const std::optional<qint64> unacknowledged = line.unacknowledged();
            if (!unacknowledged || *unacknowledged == 0)
                co_return PrintResult::success();
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            co_return PrintResult::failure(closed ? "The printer at " + host
                        + " closed the connection before reading the whole receipt. Check the paper before reprinting."
                                                  : timedOut(host));
        wake.start(closed ? std::min(kAcknowledgeCheck, milliseconds(left)) : milliseconds(left));
        co_await wake;
    }
}

QCoro::Task<PrintResult> sendBytes(QByteArray bytes, QString host, NetworkPrinter::Options options)
{
    if (host.trimmed().isEmpty())
        co_return PrintResult::failure(QStringLiteral("No printer address set. Add it in Settings \u2192 Printer."));
    qint64 handedOver = 0; // outlives the socket, which counts into it
    Socket socket(new QTcpSocket);
    if (const auto failure = co_await connect(*socket, host, options))
        co_return PrintResult::failure(*failure);
    // Qt tells a reset from an orderly close no more, so the end of the connection is
    // read on a descriptor of its own, which outlives Qt's.
    platform::TcpDescriptor line(*socket);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QDeadlineTimer deadline(options.flushTimeout);
    bytes += statusRequest();
    QObject::connect(socket.get(), &QIODevice::bytesWritten, socket.get(), [&handedOver](qint64 n) { handedOver += n; });
    if (socket->write(bytes) != bytes.size())
        co_return PrintResult::failure(socketFailure(*socket, host));
    QTcpSocket& open = *socket;
    const qint64 size = bytes.size();
    co_await waitUntil(open, deadline,
        [&] { return handedOver == size || open.state() != QAbstractSocket::ConnectedState; });
    if (handedOver < size)
        co_return PrintResult::failure(
            open.state() != QAbstractSocket::ConnectedState ? socketFailure(open, host) : timedOut(host));
    // Qt may have read the printer's answer already.
    if (open.bytesAvailable() > 0)
        co_return PrintResult::success();
    socket.reset();
    co_return co_await confirm(line, deadline, std::move(host));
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
