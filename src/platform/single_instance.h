#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class QLocalServer;

namespace ravelin::platform {

// One running copy of the program per profile (its application-support folder). The
// copy that starts first holds a lock file in the folder and listens on a local socket
// named after the folder; a later start on the same folder finds the lock held and asks
// that copy to come forward instead of opening the same boxes and store. The lock of a
// copy that crashed is stale and taken over. Another profile has its own lock and socket.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Held,       // this copy holds the profile
        Forwarded,  // another copy holds it and was asked to come forward
        Unanswered, // another copy holds it and did not answer
    };

    static constexpr int kAnswerTimeoutMs = 3000;

    explicit SingleInstance(const QString& profileDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the profile's lock and starts listening, or asks the copy that holds the
    // lock to come forward. Fails with ravelin::Error when the lock can be neither
    // taken nor checked, or when the socket cannot be opened (the lock is then held).
    QCoro::Task<Claim> claim();

    // The local socket's name for a profile folder: the same for every start on it.
    static QString serverName(const QString& profileDir);

signals:
    // A later start on this profile asked this copy to come forward.
    void activationRequested();

private:
    void listen();
    void answerCalls();

    QString profileDir_;
    QString serverName_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace ravelin::platform
