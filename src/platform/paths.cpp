#include "platform/paths.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

namespace ravelin::platform {

namespace {

QString ensured(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return QDir::cleanPath(path);
}

} // namespace

QString applicationSupportDir() { return ensured(QStandardPaths::AppDataLocation); }
QString documentsDir() { return ensured(QStandardPaths::DocumentsLocation); }
QString downloadsDir() { return ensured(QStandardPaths::DownloadLocation); }
QString temporaryDir() { return ensured(QStandardPaths::TempLocation); }

QString operatingSystemName()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("windows");
    if (kernel == QLatin1String("darwin"))
        return QStringLiteral("macos");
    return kernel.toLower();
}

QString operatingSystemVersion() { return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion(); }

} // namespace ravelin::platform
