#include "platform/tcp_descriptor.h"

#include "platform/error.h"

#include <QAbstractSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <mstcpip.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ravelin::platform {

namespace {

#ifdef Q_OS_WIN

int lastError() { return WSAGetLastError(); }

QString systemText(int code) { return QStringLiteral("system error %1").arg(code); }

bool isReset(int code)
{
    return code == WSAECONNRESET || code == WSAECONNABORTED || code == WSAENETRESET || code == WSAENOTCONN;
}

bool isWouldBlock(int code) { return code == WSAEWOULDBLOCK; }

#else

int lastError() { return errno; }

QString systemText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool isReset(int code) { return code == ECONNRESET || code == EPIPE || code == ENOTCONN; }

bool isWouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }

#endif

TcpDescriptor::Status failure(int code)
{
    return {isReset(code) ? TcpDescriptor::Kind::Reset : TcpDescriptor::Kind::Failed, systemText(code)};
}

} // namespace

#ifdef Q_OS_WIN

TcpDescriptor::TcpDescriptor(const QAbstractSocket& socket)
{
    WSAPROTOCOL_INFOW info{};
    if (WSADuplicateSocketW(SOCKET(socket.socketDescriptor()), GetCurrentProcessId(), &info) != 0)
        throw Error("Could not take over the connection: " + systemText(lastError()));
    const SOCKET copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
    if (copy == INVALID_SOCKET)
        throw Error("Could not take over the connection: " + systemText(lastError()));
    u_long nonBlocking = 1;
    ioctlsocket(copy, FIONBIO, &nonBlocking);
    value_ = qintptr(copy);
}

TcpDescriptor::~TcpDescriptor() { closesocket(SOCKET(value_)); }

TcpDescriptor::Status TcpDescriptor::shutdownWrite()
{
    if (::shutdown(SOCKET(value_), SD_SEND) != 0)
        return failure(lastError());
    return {};
}

TcpDescriptor::Status TcpDescriptor::readByte()
{
    char byte = 0;
    const int got = ::recv(SOCKET(value_), &byte, 1, 0);
    if (got > 0)
        return {Kind::Byte, {}, byte};
    if (got == 0)
        return {Kind::Closed, {}};
    const int code = lastError();
    if (isWouldBlock(code))
        return {};
    return failure(code);
}

std::optional<qint64> TcpDescriptor::unacknowledged() const
{
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD size = 0;
    if (WSAIoctl(SOCKET(value_), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &size, nullptr, nullptr)
        != 0)
        return std::nullopt;
    return qint64(info.BytesInFlight);
}

#else

TcpDescriptor::TcpDescriptor(const QAbstractSocket& socket)
    : value_(::fcntl(int(socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0))
{
    if (value_ < 0)
        throw Error("Could not take over the connection: " + systemText(lastError()));
}

TcpDescriptor::~TcpDescriptor() { ::close(int(value_)); }

TcpDescriptor::Status TcpDescriptor::shutdownWrite()
{
    if (::shutdown(int(value_), SHUT_WR) != 0)
        return failure(lastError());
    return {};
}

TcpDescriptor::Status TcpDescriptor::readByte()
{
    char byte = 0;
    ssize_t got = 0;
    do {
        got = ::recv(int(value_), &byte, 1, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got > 0)
        return {Kind::Byte, {}, byte};
    if (got == 0)
        return {Kind::Closed, {}};
    const int code = lastError();
    if (isWouldBlock(code))
        return {};
    return failure(code);
}

std::optional<qint64> TcpDescriptor::unacknowledged() const
{
#if defined(Q_OS_LINUX)
    // The send queue: bytes not yet acknowledged, the end-of-file included.
    int queued = 0;
    if (::ioctl(int(value_), TIOCOUTQ, &queued) != 0)
        return std::nullopt;
    return queued;
#elif defined(Q_OS_DARWIN)
    int queued = 0;
    socklen_t size = sizeof queued;
    if (::getsockopt(int(value_), SOL_SOCKET, SO_NWRITE, &queued, &size) != 0)
        return std::nullopt;
    return queued;
#else
    return std::nullopt;
#endif
}

#endif

} // namespace ravelin::platform
