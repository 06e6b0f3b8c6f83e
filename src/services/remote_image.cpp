#include "services/remote_image.h"

#include "platform/background.h"
#include "platform/http_client.h"

namespace ravelin {

namespace {

constexpr int kTimeoutMs = 10'000;

QImage decodeScaled(const QByteArray& bytes, QSize size)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    const QImage filled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy(QRect(QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2), size));
}

} // namespace

QCoro::Task<QImage> loadRemoteImage(QNetworkAccessManager& network, QUrl url, QSize size)
{
    platform::HttpRequest request;
    request.url = std::move(url);
    request.idleTimeoutMs = kTimeoutMs;
    request.totalTimeoutMs = kTimeoutMs;
    platform::HttpClient client(network);
    QByteArray body;
    try {
        const platform::HttpResponse response = co_await client.send(std::move(request));
        if (response.status != 200)
            co_return QImage();
        body = response.body;
    } catch (const std::exception&) {
        co_return QImage();
    }
    auto decode = [body, size] { return decodeScaled(body, size); };
    co_return co_await platform::runInBackground(std::move(decode));
}

} // namespace ravelin
