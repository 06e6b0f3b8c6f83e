/*
 * Serves images from a cache and fetches the ones it lacks. An address waits in pending_ until its
 * load ends in images_ or failed_, so get() starts at most one load for it. The load runs detached
 * and hands its result back through a callback, and loaded() then tells listeners to ask again.
 */
#include "widgets/remote_thumbnails.h"

#include "platform/detached_task.h"
#include "services/remote_image.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <functional>

namespace ravelin::ui {

namespace {

// Taken by value because the coroutine outlives the call that started it; self is tested after the
// await, during which the owner may be destroyed.
QCoro::Task<> load(QPointer<RemoteThumbnails> self, QPointer<QNetworkAccessManager> network, QString url, int side,
    std::function<void(RemoteThumbnails&, const QString&, const QImage&)> done)
{
    QImage image;
    if (network)
        image = co_await loadRemoteImage(*network, QUrl(url), QSize(side, side));
    if (self)
        done(*self, url, image);
}

} // namespace

RemoteThumbnails::RemoteThumbnails(QNetworkAccessManager* network, int side, QObject* parent)
    : QObject(parent), network_(network), side_(side)
{
}

std::optional<QPixmap> RemoteThumbnails::get(const QString& url)
{
    if (const auto it = images_.constFind(url); it != images_.constEnd())
        return *it;
    if (!pending_.contains(url) && !failed_.contains(url))
        fetch(url);
    return std::nullopt;
}

void RemoteThumbnails::fetch(const QString& url)
{
    const QUrl address(url);
    // A text without a scheme, such as "img/a.png", is a valid but relative URL, so it is refused
    // separately.
    if (!network_ || !address.isValid() || address.scheme().isEmpty()) {
        failed_.insert(url);
        return;
    }
    pending_.insert(url);
    auto done = [](RemoteThumbnails& self, const QString& url, const QImage& image) {
        self.pending_.remove(url);
        if (image.isNull()) {
            self.failed_.insert(url);
            return;
        }
        self.images_.insert(url, QPixmap::fromImage(image));
        emit self.loaded(url);
    };
    platform::startDetached(load(this, network_, url, side_, done), QStringLiteral("cart-thumbnail"));
}

} // namespace ravelin::ui
