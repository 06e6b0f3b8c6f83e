/*
 * Creates files and folders for the owner alone and tightens those that already exist. Both public
 * paths first make sure the entry is there, then pass it to restrictTo, which changes permissions
 * only when group or others hold any. The database call builds on the file call and adds the
 * journals.
 */
#include "platform/private_files.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ravelin::platform {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                             | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                             | QFileDevice::WriteOther | QFileDevice::ExeOther;

void restrictTo(const QString& path, QFileDevice::Permissions ownerOnly)
{
    QFile entry(path);
    // A 0644 file becomes 0600, while a 0400 one is left alone because no group or other bit is
    // set.
    if ((entry.permissions() & kOthers) && !entry.setPermissions(ownerOnly))
        throw Error(QStringLiteral("%1 could not be made readable by this account only: %2")
                        .arg(QDir::toNativeSeparators(path), entry.errorString()));
}

void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("The folder %1 could not be created").arg(QDir::toNativeSeparators(folder)));
}

} // namespace

void makePrivateFolder(const QString& folder)
{
    makeFolder(folder);
    // mkpath also succeeds for a folder that already exists, so an older, more open one is
    // tightened here.
    restrictTo(folder, kOwnerFolder);
}

void makePrivateFile(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        makeFolder(QFileInfo(path).absolutePath());
        // Created with its final permissions, so that it is never readable by others;
        // another process may have created it in the meantime.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile) && !file.exists())
            throw Error(QStringLiteral("The file %1 could not be created: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        file.close();
    }
    // Needed even after the branch above, since another process may have created the file with
    // wider permissions.
    restrictTo(path, kOwnerFile);
}

void makePrivateDatabase(const QString& path)
{
    makePrivateFile(path);
    for (const QLatin1String journal : {QLatin1String("-wal"), QLatin1String("-shm")}) {
        // An absent journal is skipped, not created: only restrictTo is used here, because
        // makePrivateFile would leave an empty one behind.
        if (QFileInfo::exists(path + journal))
            restrictTo(path + journal, kOwnerFile);
    }
}

} // namespace ravelin::platform
