#pragma once

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::platform {

class DesktopLauncher;

// "ravelin_diagnostics_" + the local time as yyyyMMddTHHmmss + ".txt".
QString reportFileName(const QDateTime& time);

// Writes the report as UTF-8 into the folder under reportFileName, replacing any file
// of that name, away from the calling thread; gives the file's path. Throws
// ravelin::Error when the file cannot be written.
QCoro::Task<QString> writeReportFile(QString report, QString folder);

// Hands the report file to the user: to the desktop's mail program (xdg-email) as an
// attachment when it is installed, else by opening the file's folder. Without a
// support address the message leaves the address out. Throws ravelin::Error when the
// hand-over fails.
void shareReportFile(const QString& path, const QString& supportAddress, DesktopLauncher& launcher);

} // namespace ravelin::platform
