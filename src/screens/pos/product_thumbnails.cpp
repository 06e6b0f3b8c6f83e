#include "screens/pos/product_thumbnails.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/http_client.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace ravelin::pos {

namespace {

// The picture cut to fill the square, as a row draws it.
QImage cover(const QByteArray& bytes, QSize size)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        throw Error(QStringLiteral("the picture cannot be read"));
    return image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
        .copy(QRect(QPoint(0, 0), size));
}

} // namespace

ProductThumbnails::ProductThumbnails(QNetworkAccessManager* network, QSize size, QObject* parent)
    : QObject(parent), network_(network), size_(size)
{
}

const QImage* ProductThumbnails::image(const QString& url)
{
    if (url.isEmpty())
        return nullptr;
    if (const QImage* held = images_.object(url))
        return held;
    if (!failed_.contains(url) && !loading_.contains(url) && !queue_.contains(url)) {
        queue_.append(url);
        pump();
    }
    return nullptr;
}

void ProductThumbnails::setPaused(bool paused)
{
    paused_ = paused;
    pump();
}

void ProductThumbnails::pump()
{
    while (!paused_ && network_ && !queue_.isEmpty() && loading_.size() < kMostAtOnce) {
        // The newest ask first: the rows on screen now.
        const QString url = queue_.takeLast();
        loading_.insert(url);
        platform::startDetached(fetch(QPointer<ProductThumbnails>(this), url), QStringLiteral("till-thumbnail"));
    }
}

QCoro::Task<> ProductThumbnails::fetch(QPointer<ProductThumbnails> self, QString url)
{
    std::optional<QImage> result;
    try {
        platform::HttpClient http(*self->network_);
        platform::HttpRequest request;
        request.url = QUrl(url);
        request.idleTimeoutMs = 15'000;
        request.totalTimeoutMs = 30'000;
        const platform::HttpResponse response = co_await http.send(request);
        if (!self)
            co_return;
        if (response.status != 200)
            throw Error(QStringLiteral("HTTP %1").arg(response.status));
        const QSize size = self->size_;
        auto scale = [bytes = response.body, size] { return cover(bytes, size); };
        result = co_await platform::runInBackground(std::move(scale));
    } catch (...) {
        // The row keeps its placeholder; the address is not asked again this run.
        platform::CrashLog::breadcrumb(
            QStringLiteral("A product picture did not load (%1): %2").arg(url, errorMessage(std::current_exception())));
    }
    if (self)
        self->finish(url, std::move(result));
}

void ProductThumbnails::finish(const QString& url, std::optional<QImage> image)
{
    loading_.remove(url);
    if (image)
        images_.insert(url, new QImage(std::move(*image)));
    else
        failed_.insert(url);
    emit settled(url);
    pump();
}

} // namespace ravelin::pos
