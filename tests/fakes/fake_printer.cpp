#include "fakes/fake_printer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace ravelin::fakes {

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
        if (!reading_) {
            // Qt would otherwise go on reading into memory without bound.
            socket->setReadBufferSize(1);
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, job] {
            if (!reading_)
                return;
            jobs_[job] += socket->readAll();
            if (dropAfter_ && jobs_[job].size() >= *dropAfter_) {
                jobs_[job].truncate(*dropAfter_);
                drop(socket);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
            jobs_[job] += socket->readAll();
            ++closed_;
            socket->deleteLater();
        });
        if (dropAfter_ == 0)
            drop(socket);
    }
}

void FakePrinter::drop(QTcpSocket* socket)
{
    socket->disconnect(this);
    // Unread data makes the close a reset, as a printer that crashes mid-job gives.
    socket->abort();
    socket->deleteLater();
    ++dropped_;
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
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace ravelin::fakes
