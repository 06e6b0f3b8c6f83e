#include "fakes/fake_printer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
using NativeSocket = SOCKET;
#else
#include <sys/socket.h>
using NativeSocket = int;
#endif

#include <algorithm>
#include <chrono>

namespace ravelin::fakes {

namespace {

using namespace std::chrono_literals;

// DLE EOT, the real-time requests for the printer's status; a third byte 1 to 4 says which.
const QByteArray kStatusRequest = QByteArray::fromHex("1004");
constexpr qsizetype kRequestSize = 3;

// A slow printer reads a slice of its rate this often.
constexpr auto kSlowTick = 100ms;
constexpr int kSlowTicksPerSecond = 10;

} // namespace

FakePrinter::FakePrinter(QObject* parent) : QObject(parent), server_(new QTcpServer(this))
{
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, &FakePrinter::accept);
}

FakePrinter::~FakePrinter() = default;

quint16 FakePrinter::port() const { return server_->serverPort(); }

void FakePrinter::accept()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        const qsizetype job = jobs_.size();
        jobs_.append(QByteArray());
        if (dropAfter_ == 0) {
            drop(socket);
            continue;
        }
        watch(socket, job);
    }
}

void FakePrinter::watch(QTcpSocket* socket, qsizetype job)
{
    // Qt reads ahead of the printer into its own buffer unless it is bounded: without
    // bound when not reading, past the point a dropping printer stops, faster than a
    // slow one.
    if (!reading_)
        socket->setReadBufferSize(1);
    else if (answerEarlyAfter_)
        socket->setReadBufferSize(*answerEarlyAfter_);
    else if (readable(job) > 0)
        socket->setReadBufferSize(readable(job));
    if (bytesPerSecond_ > 0) {
        auto* tick = new QTimer(socket);
        connect(tick, &QTimer::timeout, this, [this, socket, job] {
            if (reading_)
                take(socket, job, socket->read(readable(job)));
        });
        tick->start(kSlowTick);
    } else {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, job] {
            if (reading_)
                take(socket, job, readable(job) > 0 ? socket->read(readable(job)) : socket->readAll());
        });
    }
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
        if (!take(socket, job, socket->readAll()))
            return;
        ++closed_;
        socket->deleteLater();
    });
}

qint64 FakePrinter::readable(qsizetype job) const
{
    if (answerEarlyAfter_)
        return std::max<qint64>(0, *answerEarlyAfter_ - jobs_[job].size());
    if (dropAfter_)
        return *dropAfter_ - jobs_[job].size();
    if (bytesPerSecond_ > 0)
        return std::max(1, bytesPerSecond_ / kSlowTicksPerSecond);
    return 0;
}

char FakePrinter::statusByte(char n) const
{
    // Bits 1 and 4 are always set; bit 3 of the status is "offline"; bit 2 of the
    // offline cause is the cover, bit 5 a stop at paper end; bits 5 and 6 of the paper
    // sensor are "no paper".
    quint8 answer = 0x12;
    if (n == 1)
        answer |= 0x04 | (status_.offline || status_.coverOpen || status_.paperEnd ? 0x08 : 0);
    if (n == 2)
        answer |= (status_.coverOpen ? 0x04 : 0) | (status_.paperEnd ? 0x20 : 0);
    if (n == 4)
        answer |= status_.paperEnd ? 0x60 : 0;
    return char(answer);
}

bool FakePrinter::take(QTcpSocket* socket, qsizetype job, const QByteArray& bytes)
{
    QByteArray& kept = jobs_[job];
    if (answerEarlyAfter_) {
        const qsizetype before = kept.size();
        kept += bytes.left(std::max<qsizetype>(0, *answerEarlyAfter_ - before));
        if (before < *answerEarlyAfter_ && kept.size() >= *answerEarlyAfter_) {
            socket->write(QByteArray(1, kStatusOnline));
            socket->flush();
            reading_ = false;
        }
        return true;
    }
    qsizetype from = std::max<qsizetype>(0, kept.size() - (kRequestSize - 1));
    kept += bytes;
    for (qsizetype at = kept.indexOf(kStatusRequest, from); at >= 0 && at + kRequestSize <= kept.size();
         at = kept.indexOf(kStatusRequest, at)) {
        const char n = kept[at + 2];
        if (n < 1 || n > 4) {
            ++at;
            continue;
        }
        if (resetAfterJob_) {
            // The job ends where the first request begins.
            kept.truncate(at);
            reset(socket);
            return false;
        }
        kept.remove(at, kRequestSize);
        if (answersStatus_ && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(QByteArray(1, statusByte(n)));
            socket->flush();
        }
    }
    if (dropAfter_ && kept.size() >= *dropAfter_) {
        drop(socket);
        return false;
    }
    return true;
}

void FakePrinter::drop(QTcpSocket* socket)
{
    socket->disconnect(this);
    // Unread data makes the close a reset, as a printer that crashes mid-job gives.
    socket->abort();
    socket->deleteLater();
    ++dropped_;
}

void FakePrinter::reset(QTcpSocket* socket)
{
    // Lingering for no time makes the close a reset even with nothing left unread.
    const linger now{1, 0};
    ::setsockopt(NativeSocket(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
    drop(socket);
}

void FakePrinter::refuse() { server_->close(); }

void FakePrinter::resumeReading()
{
    reading_ = true;
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
        socket->setReadBufferSize(0);
}

void FakePrinter::stopAnswering()
{
    server_->pauseAccepting();
    // The kernel completes connections into the listener's queue until it is full;
    // after that a new connection's first packet is dropped and its connect hangs.
    for (int i = 0; i < 1000; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port());
        const bool answered = socket->waitForConnected(200);
        queued_.push_back(std::move(socket));
        if (!answered)
            return;
    }
}

quint16 FakePrinter::closedPort()
{
    QTcpServer listener;
    listener.listen(QHostAddress::LocalHost, 0);
    const quint16 port = listener.serverPort();
    listener.close();
    return port;
}

} // namespace ravelin::fakes
