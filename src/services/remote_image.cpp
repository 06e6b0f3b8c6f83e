#include "services/remote_image.h"

#include "platform/background.h"
#include "platform/http_client.h"
#include "services/remote_image_cache.h"

#include <QBuffer>
#include <QImageReader>

namespace ravelin {

namespace {

constexpr int kTimeoutMs = 10'000;
constexpr qint64 kMostImageBytes = 8 * 1024 * 1024;
// A decoded image larger than this many pixels is not made: a small file can declare a
// picture of gigapixels.
constexpr qint64 kMostPixels = 40'000'000;

QImage decodeScaled(const QByteArray& bytes, QSize size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (!declared.isValid() || qint64(declared.width()) * declared.height() > kMostPixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    const QImage filled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy(QRect(QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2), size));
}

} // namespace

QCoro::Task<QImage> loadRemoteImage(
    QNetworkAccessManager& network, QUrl url, QSize size, std::shared_ptr<RemoteImageCache> cache)
{
    // Only the web: a catalogue address naming a file, or another scheme, is not read.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        co_return QImage();
    if (cache) {
        // A kept file that no longer reads as a picture is forgotten and fetched again.
        auto fromDisk = [cache, url, size] {
            const std::optional<QByteArray> kept = cache->read(url);
            if (!kept)
                return QImage();
            QImage image = decodeScaled(*kept, size);
            if (image.isNull())
                cache->remove(url);
            return image;
        };
        QImage kept = co_await platform::runInBackground(std::move(fromDisk));
        if (!kept.isNull())
            co_return kept;
    }
    platform::HttpRequest request;
    request.url = url;
    request.idleTimeoutMs = kTimeoutMs;
    request.totalTimeoutMs = kTimeoutMs;
    request.maxBodyBytes = kMostImageBytes;
    platform::HttpClient client(network);
    QByteArray body;
    try {
        const platform::HttpResponse response = co_await client.send(std::move(request));
        if (response.status != 200)
            co_return QImage();
        body = response.body;
    } catch (const std::exception&) {
        // The caller shows the placeholder and notes the address it could not show.
        co_return QImage();
    }
    auto decode = [body, size, cache, url] {
        QImage image = decodeScaled(body, size);
        if (cache && !image.isNull())
            cache->store(url, body);
        return image;
    };
    co_return co_await platform::runInBackground(std::move(decode));
}

} // namespace ravelin
