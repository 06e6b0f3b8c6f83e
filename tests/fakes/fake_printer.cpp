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

// DLE EOT 1, the real-time request for the printer's status.
QByteArray statusRequest() { return QByteArray::fromHex("100401"); }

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
    if (dropAfter_)
        return *dropAfter_ - jobs_[job].size();
    if (bytesPerSecond_ > 0)
        return std::max(1, bytesPerSecond_ / kSlowTicksPerSecond);
    return 0;
}

bool FakePrinter::take(QTcpSocket* socket, qsizetype job, const QByteArray& bytes)
{
    QByteArray& kept = jobs_[job];
    qsizetype from = std::max<qsizetype>(0, kept.size() - (statusRequest().size() - 1));
    kept += bytes;
    for (qsizetype at = kept.indexOf(statusRequest(), from); at >= 0; at = kept.indexOf(statusRequest(), at)) {
        kept.remove(at, statusRequest().size());
        if (resetAfterJob_) {
            reset(socket);
            return false;
        }
        if (answersStatus_ && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(QByteArray(1, kStatusOnline));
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
