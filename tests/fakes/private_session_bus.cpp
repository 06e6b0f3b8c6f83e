/*
 * Writes a bus configuration into a temporary directory, starts dbus-daemon on it and reads back
 * the address the daemon prints; the destructor stops the process again. A missing program, an
 * invalid directory, a file that cannot be opened or a process that does not start ends the
 * constructor early. address_ then stays empty, which is what isRunning() tests.
 */
#include "fakes/private_session_bus.h"

#include <QFile>
#include <QStandardPaths>

namespace ravelin::test {

namespace {

const char* const kConfiguration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty() || !dir_.isValid())
        return;
    QFile configuration(dir_.filePath(QStringLiteral("session.conf")));
    if (!configuration.open(QIODevice::WriteOnly))
        return;
    configuration.write(QString::fromLatin1(kConfiguration).arg(dir_.path()).toUtf8());
    // Closed before the start, so the buffered text is in the file when the daemon reads it.
    configuration.close();

    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    daemon_.start(program, {QStringLiteral("--config-file=") + configuration.fileName(), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000))
        return;
    // Waits for a whole line, as readLine() on half of one would give a cut address. The limit of
    // 5 seconds holds for each wait, not for the total.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    // terminate() only asks the daemon to end; the last wait lets a killed process finish before
    // QProcess is destroyed.
    if (!daemon_.waitForFinished(5000))
        daemon_.kill();
    daemon_.waitForFinished(5000);
}

} // namespace ravelin::test
