#pragma once

#include <QString>
#include <QUrl>

namespace ravelin {

// How the mobile builds of the update package take their updates; this desktop
// application sets it and never reads it.
enum class AndroidUpdateChannel { apk, playStore };

// What the update checker is given once, at start-up.
struct UpdateConfig {
    // The release id: it names the manifest objects and the installer file.
    QString appId = QStringLiteral("ravelin");
    // The release bucket and the storage service's public download address (scheme and
    // host), both deployment settings.
    QString storageBucket;
    QUrl downloadHost;
    // The signer an installer's signature must name before it is run.
    QString codeSigningIdentity;
    QString androidPackageId;
    QString appStoreId;
    AndroidUpdateChannel androidUpdateChannel = AndroidUpdateChannel::apk;

    QUrl versionJsonUrl() const;
    QUrl testVersionJsonUrl() const;
    // The public download address of an object of the release bucket: the object path
    // is one encoded component after "/o/", so each "/" becomes %2F.
    QUrl manifestUrl(const QString& objectPath) const;
    // The installer's file name, "<appId>-setup.exe".
    QString installerFileName() const;
};

} // namespace ravelin
