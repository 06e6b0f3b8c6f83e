#include "platform/single_instance.h"

#include "platform/error.h"
#include "platform/ids.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <qcoro/qcorolocalsocket.h>

#include <chrono>

namespace ravelin::platform {

namespace {

constexpr char kComeForward[] = "come-forward\n";
constexpr char kDone[] = "done\n";
// Nothing a caller says is longer than this; a longer line is not one of ours.
constexpr qint64 kLongestLine = 64;
const QString kLockName = QStringLiteral("instance.lock");

QString canonical(const QString& dir)
{
    if (dir.isEmpty())
        return {};
    const QString resolved = QDir(dir).canonicalPath();
    return resolved.isEmpty() ? QDir::cleanPath(QDir(dir).absolutePath()) : resolved;
}

QString lockFailure(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::PermissionError:
        return QStringLiteral("the folder cannot be written");
    case QLockFile::LockFailedError:
    case QLockFile::UnknownError:
    case QLockFile::NoError:
        break;
    }
    return QStringLiteral("the lock file can be neither created nor read");
}

QCoro::Task<bool> askToComeForward(QString name)
{
    using std::chrono::milliseconds;
    const QDeadlineTimer deadline(SingleInstance::kAnswerTimeoutMs);
    QLocalSocket socket;
    // A socket that is not there fails at once, before an awaited connection could
    // see the failure; only a pending connection is waited for.
    socket.connectToServer(name);
    if (socket.state() == QLocalSocket::UnconnectedState)
        co_return false;
    if (socket.state() != QLocalSocket::ConnectedState
        && !co_await qCoro(socket).waitForConnected(milliseconds(deadline.remainingTime())))
        co_return false;
    socket.write(kComeForward);
    while (!socket.canReadLine() && socket.bytesAvailable() < kLongestLine) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || socket.state() != QLocalSocket::ConnectedState)
            break;
        if (!co_await qCoro(socket).waitForReadyRead(milliseconds(left)))
            break;
    }
    co_return socket.canReadLine() && socket.readLine(kLongestLine) == kDone;
}

} // namespace

SingleInstance::SingleInstance(const QString& profileDir, QObject* parent)
    : QObject(parent),
      profileDir_(canonical(profileDir)),
      serverName_(serverName(profileDir)),
      lock_(QDir(profileDir_).filePath(kLockName))
{
    // A running copy holds its lock for as long as it runs: only a lock whose process
    // is gone counts as stale, never one that is merely old.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString& profileDir)
{
    // A local socket name must be short; the folder's path can be long.
    return QStringLiteral("ravelin-") + sha256Hex(canonical(profileDir).toUtf8()).left(24);
}

QCoro::Task<SingleInstance::Claim> SingleInstance::claim()
{
    if (profileDir_.isEmpty())
        throw Error(QStringLiteral("A second copy of Ravelin cannot be kept off this profile: it has no "
                                   "application-support folder"));
    if (lock_.tryLock(0)) {
        // It names this process and this machine: for the profile's owner alone.
        QFile::setPermissions(QDir(profileDir_).filePath(kLockName), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        listen();
        co_return Claim::Held;
    }
    if (lock_.error() != QLockFile::LockFailedError)
        throw Error(QStringLiteral("A second copy of Ravelin cannot be kept off this profile: the lock in %1 cannot "
                                   "be taken, %2")
                        .arg(QDir::toNativeSeparators(profileDir_), lockFailure(lock_.error())));
    const bool answered = co_await askToComeForward(serverName_);
    co_return answered ? Claim::Forwarded : Claim::Unanswered;
}

void SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answerCalls);
    // A copy that crashed leaves its socket behind; holding the lock makes it ours.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_))
        throw Error(QStringLiteral("A second start of Ravelin cannot reach this copy: the local socket %1 cannot be "
                                   "opened (%2)")
                        .arg(serverName_, server_->errorString()));
}

void SingleInstance::answerCalls()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= kLongestLine)
                    socket->abort();
                return;
            }
            const bool comeForward = socket->readLine(kLongestLine) == kComeForward;
            if (comeForward) {
                emit activationRequested();
                socket->write(kDone);
            }
            socket->disconnectFromServer();
        });
    }
}

} // namespace ravelin::platform
