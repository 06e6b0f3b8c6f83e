#pragma once

#include "update_checker/release_version.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ravelin::platform {
class HttpClient;
class InstallerVerifier;
} // namespace ravelin::platform

namespace ravelin {

// The name a download lands under: "_" and the time in milliseconds inserted before
// the extension (from the last "."), or appended when the name has no extension or
// only begins with its ".".
QString stampedFileName(const QString& name, qint64 epochMs);

// Deletes earlier downloads of name in folder (not its sub-folders): the name itself,
// and every "<stem>_…<extension>", all but the file keep. What cannot be listed or
// deleted is skipped.
void deleteStaleDownloads(const QString& folder, const QString& name, const QString& keep);

// An installer that passed every check, held open from its check to its start so its
// bytes can be compared again just before it runs.
class HeldInstaller {
public:
    HeldInstaller(QString path, std::unique_ptr<QFile> hold, QByteArray digest);

    const QString& path() const { return path_; }
    // Fails when the file no longer holds the bytes that were checked.
    QCoro::Task<> confirmUnchanged() const;

private:
    QString path_;
    std::unique_ptr<QFile> hold_;
    QByteArray digest_;
};

struct InstallerRequest {
    QUrl url;
    QString folder;
    QString fileName;
    qint64 epochMs = 0;
    QString signerIdentity;
    // The release the manifest offered and the build that runs: the installer's own
    // signed file version must be at least the first and newer than the second.
    ReleaseIdentity release;
    ReleaseIdentity running;
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds totalTimeout{std::chrono::minutes(30)};
};

// Downloads the installer over HTTPS into a new owner-only file, streaming to disk,
// and checks it: not empty, its signature (by the verifier), and its file version.
// Any failure deletes the file and fails with the text the user is shown; nothing of
// it is run here. onProgress gets received ÷ total while the total is known.
QCoro::Task<std::unique_ptr<HeldInstaller>> fetchVerifiedInstaller(platform::HttpClient& http,
    platform::InstallerVerifier& verifier, InstallerRequest request, std::function<void(double)> onProgress);

} // namespace ravelin
