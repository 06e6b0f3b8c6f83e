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
// (decodeEscPos turns them back into lines). Like a printer it answers each real-time
// status request DLE EOT n (n = 1 status, 2 offline cause, 3 error cause, 4 paper
// sensor) with one status byte (the requests are not kept in the job) and closes once
// the client has closed its side. It can also misbehave as printers do: stop reading,
// read slowly, stop answering, refuse, drop a connection mid-job, reset it after the
// job, ignore the status requests, answer before it has read the job, or be offline,
// out of paper or with its cover open.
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

    // The status byte answered to DLE EOT 1: online, no error.
    static constexpr char kStatusOnline = 0x16;

    // What the status requests report.
    struct Status {
        bool offline = false;
        bool coverOpen = false;
        bool paperEnd = false;
    };
    void setStatus(Status status) { status_ = status; }
    // Each connection is read this far, then answered one status byte unasked, and read
    // no further: a printer that speaks before it has taken the job, then jams.
    void answerEarlyAfter(qsizetype bytes) { answerEarlyAfter_ = bytes; }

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
    // Each connection is read this far and closed (0: as soon as it is accepted); what
    // it sends after is left unread, so the close is a reset; jobs() keeps what was read.
    void dropAfter(qsizetype bytes) { dropAfter_ = bytes; }
    // Connections accepted from now on are read at about this rate, as a printer that
    // reads only as fast as it prints.
    void readSlowly(int bytesPerSecond) { bytesPerSecond_ = bytesPerSecond; }
    // Each connection is read up to its status request and then reset instead of
    // answered.
    void resetAfterJob() { resetAfterJob_ = true; }
    // Status requests are read but not answered, as by a printer without them; the
    // connection is still closed once the client has closed its side.
    void ignoreStatusRequests() { answersStatus_ = false; }
    // Connections dropped by dropAfter or reset by resetAfterJob.
    int droppedCount() const { return dropped_; }

    // A port of 127.0.0.1 where nothing listens, so a connect there is refused.
    static quint16 closedPort();

private:
    void accept();
    void watch(QTcpSocket* socket, qsizetype job);
    // How much of the socket's bytes the printer reads next.
    qint64 readable(qsizetype job) const;
    // Keeps what was read for the job and acts on its status requests; false once the
    // connection is dropped.
    bool take(QTcpSocket* socket, qsizetype job, const QByteArray& bytes);
    // The answer to DLE EOT n.
    char statusByte(char n) const;
    void drop(QTcpSocket* socket);
    void reset(QTcpSocket* socket);

    QTcpServer* server_ = nullptr;
    QList<QByteArray> jobs_;
    int closed_ = 0;
    bool reading_ = true;
    std::optional<qsizetype> dropAfter_;
    int bytesPerSecond_ = 0;
    bool resetAfterJob_ = false;
    bool answersStatus_ = true;
    Status status_;
    std::optional<qsizetype> answerEarlyAfter_;
    int dropped_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> queued_;
};

} // namespace ravelin::fakes
