/*
 * Downloads an installer and hands it over only after its digest is taken, its signature verified
 * and its signed version compared with the offered and running releases. fetchVerifiedInstaller
 * drives the steps in that order and removes the file when one of them fails. The resulting
 * HeldInstaller keeps the path, an open handle and the digest; calling confirmUnchanged just
 * before the start hashes the file again and compares.
 */
#include "update_checker/installer_download.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/http_client.h"
#include "platform/installer_verifier.h"
#include "platform/pe_file_version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <exception>

namespace ravelin {

namespace {

struct NameParts {
    QString stem;
    QString extension; // with its "."
};

NameParts splitName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 does not start an extension: "setup.exe" gives "setup" and ".exe", while
    // ".exe" is all stem.
    if (dot <= 0)
        return {name, {}};
    return {name.left(dot), name.mid(dot)};
}

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Could not read the installer: %1").arg(file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file through the hash in pieces, so a large installer is never held in memory
    // whole.
    if (!hash.addData(&file))
        throw Error(QStringLiteral("Could not read the installer: %1").arg(file.errorString()));
    return hash.result();
}

// The signed file version as a release: its first three numbers are the version,
// the fourth the build number.
ReleaseIdentity installerRelease(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Could not read the installer: %1").arg(file.errorString()));
    const qint64 size = file.size();
    uchar* mapped = file.map(0, size);
    if (!mapped)
        throw Error(QStringLiteral("Could not read the installer: %1").arg(file.errorString()));
    // fromRawData copies nothing: image points into the mapping and must not be read after unmap.
    // The version is therefore extracted first.
    const QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
    const auto version = platform::peFileVersion(image);
    file.unmap(mapped);
    if (!version)
        throw Error(QStringLiteral("The installer carries no file version."));
    return {QStringLiteral("%1.%2.%3").arg((*version)[0]).arg((*version)[1]).arg((*version)[2]), (*version)[3]};
}

QString describe(const ReleaseIdentity& release)
{
    return QStringLiteral("%1 (build %2)").arg(release.version).arg(release.buildNumber);
}

} // namespace

QString stampedFileName(const QString& name, qint64 epochMs)
{
    // For example "setup.exe" at 1000 becomes "setup_1000.exe", a pattern deleteStaleDownloads
    // matches later.
    const NameParts parts = splitName(name);
    return parts.stem + u'_' + QString::number(epochMs) + parts.extension;
}

void deleteStaleDownloads(const QString& folder, const QString& name, const QString& keep)
{
    const NameParts parts = splitName(name);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString file = entry.fileName();
        if (file == keep)
            continue;
        // The middle part is not checked to be a time, so "setup_old.exe" goes as well. For a name
        // without extension the suffix test is always true, and everything starting with the stem
        // and "_" is removed.
        const bool stale = file == name || (file.startsWith(parts.stem + u'_') && file.endsWith(parts.extension));
        if (stale)
            QFile::remove(entry.filePath());
    }
}

HeldInstaller::HeldInstaller(QString path, std::unique_ptr<QFile> hold, QByteArray digest)
    : path_(std::move(path)), hold_(std::move(hold)), digest_(std::move(digest))
{
}

QCoro::Task<> HeldInstaller::confirmUnchanged() const
{
    // The path is copied into the lambda, so the background read does not depend on this object.
    auto read = [path = path_] { return digestOf(path); };
    const QByteArray now = co_await platform::runInBackground(std::move(read));
    if (now != digest_)
        throw Error(QStringLiteral("The installer changed after its signature was checked."));
}

QCoro::Task<std::unique_ptr<HeldInstaller>> fetchVerifiedInstaller(platform::HttpClient& http,
    platform::InstallerVerifier& verifier, InstallerRequest request, std::function<void(double)> onProgress)
{
    // Checked before anything in the folder is deleted or created, so a refused address leaves the
    // disk as it was.
    if (request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || request.url.host().isEmpty())
        throw Error(QStringLiteral("The installer address is not an HTTPS address."));

    const QString name = stampedFileName(request.fileName, request.epochMs);
    const QString path = QDir(request.folder).filePath(name);
    // Runs before the new file is created. If a file with the stamped name already exists it is
    // kept, and the NewOnly open below then fails instead of overwriting it.
    deleteStaleDownloads(request.folder, request.fileName, name);

    auto file = std::make_unique<QFile>(path);
    // A new file only this account can read or change: nothing else can slip other
    // bytes in between the download and the start.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Error(QStringLiteral("Could not create %1: %2").arg(path, file->errorString()));

    // The failure is kept until after the try block, whose unwinding closes the hold handle.
    // Windows does not remove a file that is still open, so both handles must be closed before the
    // removal.
    std::exception_ptr failure;
    std::unique_ptr<HeldInstaller> held;
    try {
        platform::HttpRequest get;
        get.url = request.url;
        get.idleTimeoutMs = int(request.idleTimeout.count());
        get.totalTimeoutMs = int(request.totalTimeout.count());
        auto progress = [onProgress](qint64 received, qint64 total) {
            // Without a known total there is no fraction to report, and dividing by 0 is avoided.
            // 25 of 100 bytes reports 0.25.
            if (total > 0 && onProgress)
                onProgress(double(received) / double(total));
        };
        const int status = co_await http.download(std::move(get), *file, std::move(progress));
        if (status != 200)
            throw Error(QStringLiteral("The installer download returned %1").arg(status));
        // Buffered bytes may only meet a full disk here, so a failed flush counts as a failed
        // download.
        if (!file->flush())
            throw Error(QStringLiteral("Could not write the installer: %1").arg(file->errorString()));
        file->close();
        if (QFileInfo(path).size() == 0)
            throw Error(QStringLiteral("The downloaded file was empty — please try again."));

        // Held open from here until it is started; its bytes are pinned first, so what
        // is checked is what runs.
        auto hold = std::make_unique<QFile>(path);
        if (!hold->open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Could not read the installer: %1").arg(hold->errorString()));
        auto read = [path] { return digestOf(path); };
        const QByteArray digest = co_await platform::runInBackground(std::move(read));
        try {
            co_await verifier.verify(path, request.signerIdentity);
        } catch (...) {
            throw Error(QStringLiteral("The installer's signature could not be verified: %1")
                            .arg(errorMessage(std::current_exception())));
        }
        const ReleaseIdentity signedRelease = installerRelease(path);
        // An equal release passes. With 1.5.0 build 50 offered, a file signed as 1.5.0 build 49 is
        // refused.
        if (request.release.isNewerThan(signedRelease))
            throw Error(QStringLiteral("The installer is version %1, older than the release offered, %2.")
                            .arg(describe(signedRelease), describe(request.release)));
        // Equality is refused here: running 1.5.0 build 50, the same build again is no update.
        if (!signedRelease.isNewerThan(request.running))
            throw Error(QStringLiteral("The installer is version %1, not newer than this version, %2.")
                            .arg(describe(signedRelease), describe(request.running)));
        held = std::make_unique<HeldInstaller>(path, std::move(hold), digest);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        file->close();
        QFile::remove(path);
        std::rethrow_exception(failure);
    }
    co_return std::move(held);
}

} // namespace ravelin
