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

// DLE EOT 1, 2 and 4, the real-time requests for the printer's status, the cause of its
// being offline and its paper sensor: the printer answers each in one byte once it has
// read every byte before it.
QByteArray statusRequests() { return QByteArray::fromHex("100401" "100402" "100404"); }
constexpr int kStatusAnswers = 3;

// How often the printer's acknowledgements are looked at again; no signal tells when
// they arrive.
constexpr milliseconds kAcknowledgeCheck{10};

QString resetBeforeConfirming(const QString& host)
{
    return "The printer at " + host
        + " reset the connection before confirming the receipt. Check the paper before reprinting.";
}

// The printer's answers to the status requests, in order: a failure to show, or none
// when it is ready (fewer answers say what they say; none, from a printer without
// status requests, says nothing).
std::optional<QString> statusProblem(const QByteArray& answers, const QString& host)
{
    const auto bit = [&answers](int answer, int bit) {
        return answers.size() > answer && (quint8(answers[answer]) & (1u << bit)) != 0;
    };
    if (bit(1, 2))
        return "The printer at " + host + " has its cover open. Close it, then print the receipt again.";
    if (bit(1, 5) || (bit(2, 5) && bit(2, 6)))
        return "The printer at " + host + " is out of paper. Load a new roll, then print the receipt again.";
    if (bit(0, 3))
        return "The printer at " + host + " is offline. Check it is switched on and ready, then print the receipt again.";
    return std::nullopt;
}

// With the status requests handed over, closes the write side and reads the printer's
// answers; a printer without status requests closes in turn having acknowledged every
// byte. A reset, a close before every byte was acknowledged, or silence is a failure.
QCoro::Task<PrintResult> confirm(platform::TcpDescriptor& line, QDeadlineTimer deadline, QString host, QByteArray answers)
{
    using Kind = platform::TcpDescriptor::Kind;
    if (answers.size() < kStatusAnswers) {
        if (const auto shut = line.shutdownWrite(); shut.kind != Kind::Waiting)
            co_return PrintResult::failure(shut.kind == Kind::Reset
                    ? resetBeforeConfirming(host)
                    : "Could not reach the printer at " + host + ": " + shut.error);
    }
    QTimer wake;
    wake.setSingleShot(true);
    QSocketNotifier readable(line.value(), QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, &wake, [&wake] { wake.start(0); });
    bool closed = false;
    while (answers.size() < kStatusAnswers) {
        if (!closed) {
            const platform::TcpDescriptor::Status read = line.readByte();
            switch (read.kind) {
            case Kind::Byte:
                answers += read.byte;
                continue;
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
                break;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            co_return PrintResult::failure(closed ? "The printer at " + host
                        + " closed the connection before reading the whole receipt. Check the paper before reprinting."
                                                  : timedOut(host));
        wake.start(closed ? std::min(kAcknowledgeCheck, milliseconds(left)) : milliseconds(left));
        co_await wake;
    }
    if (const std::optional<QString> problem = statusProblem(answers, host))
        co_return PrintResult::failure(*problem);
    co_return PrintResult::success();
}

// Waits until the printer has acknowledged every byte written, where the system tells;
// false when the time ran out first.
QCoro::Task<bool> acknowledged(const platform::TcpDescriptor& line, QDeadlineTimer deadline)
{
    for (;;) {
        const std::optional<qint64> unacknowledged = line.unacknowledged();
        if (!unacknowledged || *unacknowledged == 0)
            co_return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            co_return false;
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(std::min(kAcknowledgeCheck, milliseconds(left)));
        co_await pause;
    }
}

// Hands the bytes to the system and waits until all have left the program.
QCoro::Task<std::optional<QString>> handOver(QTcpSocket& open, QByteArray bytes, QDeadlineTimer deadline, QString host)
{
    qint64 handedOver = 0;
    const QMetaObject::Connection counting
        = QObject::connect(&open, &QIODevice::bytesWritten, &open, [&handedOver](qint64 n) { handedOver += n; });
    std::optional<QString> failure;
    if (open.write(bytes) != bytes.size()) {
        failure = socketFailure(open, host);
    } else {
        const qint64 size = bytes.size();
        co_await waitUntil(open, deadline,
            [&] { return handedOver == size || open.state() != QAbstractSocket::ConnectedState; });
        if (handedOver < size)
            failure = open.state() != QAbstractSocket::ConnectedState ? socketFailure(open, host) : timedOut(host);
    }
    QObject::disconnect(counting);
    co_return failure;
}

QCoro::Task<PrintResult> sendBytes(QByteArray bytes, QString host, NetworkPrinter::Options options)
{
    if (host.trimmed().isEmpty())
        co_return PrintResult::failure(QStringLiteral("No printer address set. Add it in Settings \u2192 Printer."));
    Socket socket(new QTcpSocket);
    if (const auto failure = co_await connect(*socket, host, options))
        co_return PrintResult::failure(*failure);
    // Qt tells a reset from an orderly close no more, so the end of the connection is
    // read on a descriptor of its own, which outlives Qt's.
    platform::TcpDescriptor line(*socket);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QDeadlineTimer deadline(options.flushTimeout);
    QTcpSocket& open = *socket;
    if (const auto failure = co_await handOver(open, bytes, deadline, host))
        co_return PrintResult::failure(*failure);
    // Only an answer to a request sent after the job's last byte counts: whatever the
    // printer sent before its acknowledgement of the whole job answers nothing asked.
    if (!co_await acknowledged(line, deadline))
        co_return PrintResult::failure(timedOut(host));
    open.readAll();
    while (line.readByte().kind == platform::TcpDescriptor::Kind::Byte) {
    }
    // A connection that went meanwhile is told apart (a reset, an early close) below.
    QByteArray answers;
    if (open.state() == QAbstractSocket::ConnectedState && !co_await handOver(open, statusRequests(), deadline, host))
        answers = open.readAll().left(kStatusAnswers);
    socket.reset();
    co_return co_await confirm(line, deadline, std::move(host), answers);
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
