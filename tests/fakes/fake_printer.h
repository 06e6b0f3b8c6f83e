#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace ravelin::fakes {

// A network receipt printer on 127.0.0.1: it accepts raw TCP connections and keeps
// every byte each one sent, so tests see exactly what would have been printed
// (decodeEscPos turns them back into lines). It can also misbehave as printers do:
// stop reading, stop answering, refuse, or drop a connection part-way.
class FakePrinter : public QObject {
    Q_OBJECT
public:
    explicit FakePrinter(QObject* parent = nullptr);
    ~FakePrinter() override;

    quint16 port() const;

    // One entry per connection, in the order they were accepted: the bytes it sent.
    const QList<QByteArray>& jobs() const { return jobs_; }
    // How many accepted connections the client has closed.
    int closedCount() const { return closed_; }

    // Accepted connections are no longer read, so a client's writes back up until its
    // send buffer is full: a printer that has jammed mid-job.
    void stopReading() { reading_ = false; }
    // Reads what the jammed connections hold, and notices those the client closed.
    void resumeReading();

    // Stops accepting and fills the listener's queue, so the next connection is never
    // answered: a printer that has gone silent.
    void stopAnswering();

    // Stops listening, so a connection is refused.
    void refuse();
    // Each connection is reset once it has sent this many bytes (0: as soon as it is
    // accepted); jobs() keeps what arrived before.
    void dropAfter(qsizetype bytes) { dropAfter_ = bytes; }
    int droppedCount() const { return dropped_; }

    // A port of 127.0.0.1 where nothing listens, so a connect there is refused.
    static quint16 closedPort();

private:
    void accept();
    void drop(QTcpSocket* socket);

    QTcpServer* server_ = nullptr;
    QList<QByteArray> jobs_;
    int closed_ = 0;
    bool reading_ = true;
    std::optional<qsizetype> dropAfter_;
    int dropped_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> queued_;
};

} // namespace ravelin::fakes
