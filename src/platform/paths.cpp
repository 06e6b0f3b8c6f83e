#include "platform/paths.h"

#include "platform/error.h"
#include "platform/private_files.h"

#include <QDebug>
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

// The application's own folders are readable by this account only. One that cannot be
// made so is still used, with a warning on the debug output.
QString ensuredPrivate(QStandardPaths::StandardLocation location)
{
    const QString path = ensured(location);
    if (!path.isEmpty()) {
        try {
            makePrivateFolder(path);
        } catch (const Error& e) {
            qWarning().noquote() << e.message();
        }
    }
    return path;
}

} // namespace

QString applicationSupportDir() { return ensuredPrivate(QStandardPaths::AppDataLocation); }
QString applicationConfigDir() { return ensuredPrivate(QStandardPaths::AppConfigLocation); }
QString documentsDir() { return ensured(QStandardPaths::DocumentsLocation); }
QString downloadsDir() { return ensured(QStandardPaths::DownloadLocation); }
QString temporaryDir() { return ensured(QStandardPaths::TempLocation); }
QString cacheDir() { return ensuredPrivate(QStandardPaths::CacheLocation); }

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
