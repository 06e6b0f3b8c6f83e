/*
 * Forwards both launcher calls to Qt's static functions and returns their success flags unchanged,
 * keeping no state of its own.
 */
#include "platform/desktop_launcher.h"

#include <QDesktopServices>
#include <QProcess>

namespace ravelin::platform {

bool SystemDesktopLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

bool SystemDesktopLauncher::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

} // namespace ravelin::platform
