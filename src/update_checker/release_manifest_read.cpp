/*
 * Fetches a release manifest, checks status and shape, and leaves the individual keys to
 * RemoteVersionInfo::fromJson.
 */
#include "update_checker/release_manifest_read.h"

#include "platform/error.h"
#include "platform/http_client.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

QCoro::Task<RemoteVersionInfo> readReleaseManifest(
    platform::HttpClient& http, QUrl url, std::chrono::milliseconds timeout)
{
    platform::HttpRequest request;
    request.url = std::move(url);
    // The same limit bounds both silence and the whole exchange, so a slow but steady answer is
    // cut off too.
    request.idleTimeoutMs = int(timeout.count());
    request.totalTimeoutMs = int(timeout.count());
    request.maxBodyBytes = kMaxReleaseManifestBytes;
    platform::HttpResponse response;
    // Only the oversized body gets its own text; other exceptions from send pass through
    // unchanged.
    try {
        response = co_await http.send(std::move(request));
    } catch (const platform::BodyTooLargeError&) {
        throw Error(QStringLiteral("The release manifest is larger than 1 MiB"));
    }
    if (response.status != 200)
        throw Error(QStringLiteral("version.json returned %1").arg(response.status));
    const QJsonDocument doc = response.json();
    if (!doc.isObject())
        throw Error(QStringLiteral("version.json is not an object"));
    co_return RemoteVersionInfo::fromJson(doc.object());
}

} // namespace ravelin
