/*
 * Builds the web addresses of the release manifests, and the installer's file name, from the
 * configured app id, bucket and host. Both manifest addresses go through manifestUrl and differ
 * only in the object path.
 */
#include "update_checker/update_config.h"

namespace ravelin {

QUrl UpdateConfig::versionJsonUrl() const
{
    return manifestUrl(QStringLiteral("releases/") + appId + QStringLiteral("/version.json"));
}

QUrl UpdateConfig::testVersionJsonUrl() const
{
    return manifestUrl(QStringLiteral("releases/") + appId + QStringLiteral("/test/version.json"));
}

QUrl UpdateConfig::manifestUrl(const QString& objectPath) const
{
    const QByteArray encodedPath = QUrl::toPercentEncoding(objectPath);
    const QByteArray encodedBucket = QUrl::toPercentEncoding(storageBucket);
    QUrl url = downloadHost;
    // Whatever scheme downloadHost carries, the address becomes https.
    url.setScheme(QStringLiteral("https"));
    // StrictMode keeps the %2F already in the path; the default mode would encode its percent sign
    // again, as %252F.
    url.setPath(QStringLiteral("/v0/b/") + QString::fromLatin1(encodedBucket) + QStringLiteral("/o/")
            + QString::fromLatin1(encodedPath),
        QUrl::StrictMode);
    url.setQuery(QStringLiteral("alt=media"));
    return url;
}

QString UpdateConfig::installerFileName() const { return appId + QStringLiteral("-setup.exe"); }

} // namespace ravelin
