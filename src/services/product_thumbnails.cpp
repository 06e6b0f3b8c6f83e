/*
 * Loads pictures on demand: asking for one that is not held queues its address, and the pump moves
 * addresses into the loading set while slots are free. Each ended fetch files its result as held
 * or failed, signals it and pumps again, so the queue drains by itself. An address sits in at most
 * one of the queue, the loading set and the failed set.
 */
#include "services/product_thumbnails.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "services/remote_image.h"

#include <QNetworkAccessManager>
#include <QUrl>

namespace ravelin {

ProductThumbnails::ProductThumbnails(
    QNetworkAccessManager* network, std::shared_ptr<RemoteImageCache> cache, QSize size, QObject* parent)
    : QObject(parent), network_(network), cache_(std::move(cache)), size_(size)
{
}

const QImage* ProductThumbnails::image(const QString& url)
{
    if (url.isEmpty())
        return nullptr;
    if (const QImage* held = images_.object(url))
        return held;
    // A picture the cache has evicted is in none of the three, so asking for it fetches it again.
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
        // Marked before the start: a fetch can end without suspending and clear the mark in
        // finish, and a mark set afterwards would hold its slot for good.
        loading_.insert(url);
        platform::startDetached(fetch(QPointer<ProductThumbnails>(this), url), QStringLiteral("product-thumbnail"));
    }
}

QCoro::Task<> ProductThumbnails::fetch(QPointer<ProductThumbnails> self, QString url)
{
    QImage image = co_await loadRemoteImage(*self->network_, QUrl(url), self->size_, self->cache_);
    // This object may be destroyed while the picture loads.
    if (!self)
        co_return;
    // The row keeps its placeholder; the address is not asked again this run.
    if (image.isNull())
        platform::CrashLog::breadcrumb(QStringLiteral("A product picture did not load: ") + url);
    self->finish(url, image.isNull() ? std::nullopt : std::optional<QImage>(std::move(image)));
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

} // namespace ravelin
