#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace ravelin::test {

// A D-Bus session bus of the test's own: a dbus-daemon with a minimal configuration
// and no service files, so that exactly the services a test registers run on it.
// Nothing is started where dbus-daemon is not installed (isRunning() is then false).
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();

    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // The bus address, for DBUS_SESSION_BUS_ADDRESS.
    const QString& address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

} // namespace ravelin::test
