/*
 * Keeps bytes in a folder, one file per address, with the file's modification time standing for
 * its last use, so that trimming deletes the oldest first. With an empty folder name, reading,
 * storing and removing do nothing. The store counter is the only member that changes after
 * construction, and it is atomic.
 */
#include "services/remote_image_cache.h"

#include "platform/crash_log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace ravelin {

namespace {

// The folder's size is summed again after this many stores, not after each one.
constexpr int kStoresBetweenTrims = 32;

} // namespace

RemoteImageCache::RemoteImageCache(QString folder, qint64 mostBytes) : folder_(std::move(folder)), mostBytes_(mostBytes)
{
}

QString RemoteImageCache::pathFor(const QUrl& url) const
{
    // The hex digest gives a name of 64 characters however long the address is.
    const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return folder_ + u'/' + QString::fromLatin1(key) + QStringLiteral(".img");
}

std::optional<QByteArray> RemoteImageCache::read(const QUrl& url) const
{
    if (folder_.isEmpty())
        return std::nullopt;
    QFile file(pathFor(url));
    if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // The result is not checked: a failed touch only makes the file look older to trim.
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return bytes;
}

void RemoteImageCache::store(const QUrl& url, const QByteArray& bytes)
{
    if (folder_.isEmpty() || !QDir().mkpath(folder_))
        return;
    QSaveFile file(pathFor(url));
    // Until the commit the bytes sit in a temporary file, so a failed step leaves an earlier
    // picture in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        platform::CrashLog::breadcrumb(QStringLiteral("A fetched picture could not be kept in ") + folder_ + QStringLiteral(": ")
            + file.errorString());
        return;
    }
    // Only successful writes count, so the folder can stand over its limit between trims.
    if (++storesSinceTrim_ >= kStoresBetweenTrims) {
        storesSinceTrim_ = 0;
        trim();
    }
}

void RemoteImageCache::remove(const QUrl& url)
{
    if (!folder_.isEmpty())
        QFile::remove(pathFor(url));
}

void RemoteImageCache::trim()
{
    QFileInfoList files = QDir(folder_).entryInfoList({QStringLiteral("*.img")}, QDir::Files);
    qint64 total = 0;
    for (const QFileInfo& info : files)
        total += info.size();
    if (total <= mostBytes_)
        return;
    std::sort(files.begin(), files.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo& info : files) {
        if (total <= mostBytes_)
            break;
        // With a limit of 100 and files of 60, 50 and 30, oldest first, removing the 60 leaves 80
        // and the loop stops. A file that cannot be removed still counts, so the next oldest goes
        // too.
        if (QFile::remove(info.absoluteFilePath()))
            total -= info.size();
    }
}

} // namespace ravelin
