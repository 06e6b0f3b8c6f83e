/*
 * Shows a picture loaded from an address as a fixed-size label with rounded corners. The
 * constructor puts up a placeholder first, then starts a detached fetch only if there is an
 * address and a network manager. The fetch swaps the picture in later if the label still exists
 * and the image loaded; otherwise the placeholder stays.
 */
#include "screens/find_product/remote_picture.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/platform_providers.h"
#include "providers/remote_image_cache_provider.h"
#include "services/remote_image.h"
#include "state/provider_container.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace ravelin::lookup {

namespace {

QPixmap roundedPicture(const QImage& image, QSize size, int radius)
{
    QPixmap out(size);
    // A new pixmap starts with undefined pixels, and those outside the clip are never painted, so
    // they must be cleared for the corners to be see-through.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return out;
}

QCoro::Task<> fetchPicture(QPointer<RemotePicture> label, QNetworkAccessManager* network,
    std::shared_ptr<RemoteImageCache> cache, QUrl url, QSize size, std::function<void(const QImage&)> show)
{
    const QImage image = co_await loadRemoteImage(*network, url, size, cache);
    // The label may be destroyed during the wait, and show uses its pointer without checking, so
    // this test has to come first.
    if (label && !image.isNull())
        show(image);
}

} // namespace

RemotePicture::RemotePicture(state::ProviderContainer& container, const std::optional<QString>& address, QSize size,
    const QString& placeholderIcon, int iconSize, int radius, QWidget* parent)
    : QLabel(parent), radius_(radius)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    showPlaceholder(placeholderIcon, iconSize);
    if (!address || address->trimmed().isEmpty())
        return;
    QNetworkAccessManager* network = container.read(networkAccessProvider);
    if (!network)
        return;
    QPointer<RemotePicture> self(this);
    platform::startDetached(fetchPicture(self, network, container.read(remoteImageCacheProvider),
                                QUrl(address->trimmed()), size,
                                [self, size, radius](const QImage& image) {
                                    // Drops the placeholder's tinted background, which would
                                    // otherwise show through the transparent corners.
                                    self->setStyleSheet(QString());
                                    self->setPixmap(roundedPicture(image, size, radius));
                                    self->showsPicture_ = true;
                                }),
        QStringLiteral("lookup-picture"));
}

void RemotePicture::showPlaceholder(const QString& icon, int iconSize)
{
    setStyleSheet(QStringLiteral("background: rgba(127, 127, 127, 30); border-radius: %1px;").arg(radius_));
    setPixmap(ui::materialPixmap(icon, iconSize, palette().color(QPalette::PlaceholderText)));
}

} // namespace ravelin::lookup
