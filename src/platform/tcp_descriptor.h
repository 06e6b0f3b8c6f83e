#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QAbstractSocket;

namespace ravelin::platform {

// A connected TCP socket's descriptor, duplicated out of a Qt socket and owned here so
// the end of the connection can be read directly: Qt reports a reset and an orderly
// close alike as "the remote host closed the connection". Non-blocking; closed when
// this is destroyed, which leaves the connection to the other descriptors on it.
class TcpDescriptor {
public:
    enum class Kind {
        Byte,    // one byte was read
        Waiting, // nothing to report: nothing has arrived yet, or the write side closed
        Closed,  // the other end closed its writing side (end-of-file)
        Reset,   // the other end reset the connection, or it is gone
        Failed,  // any other system error
    };
    struct Status {
        Kind kind = Kind::Waiting;
        QString error; // the system's text for Reset and Failed
        char byte = 0; // the byte read, for Byte
    };

    // A descriptor of its own on the connected socket's connection. Throws Error when
    // the system refuses one.
    explicit TcpDescriptor(const QAbstractSocket& socket);
    TcpDescriptor(const TcpDescriptor&) = delete;
    TcpDescriptor& operator=(const TcpDescriptor&) = delete;
    ~TcpDescriptor();

    qintptr value() const { return value_; }

    // Sends end-of-file after the last byte written; reading goes on. Waiting when done.
    Status shutdownWrite();
    // Reads at most one byte without waiting.
    Status readByte();
    // The bytes written that the other end has not acknowledged yet, or nothing when this
    // system cannot tell.
    std::optional<qint64> unacknowledged() const;

private:
    qintptr value_ = -1;
};

} // namespace ravelin::platform
