#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

class QNetworkAccessManager;

namespace ravelin {

class RemoteImageCache;


// Product pictures for lists and tiles (the till's rows and cart lines, the product
// browser's tiles), fetched and scaled off the UI thread (`loadRemoteImage`) when a row first asks for one, four at
// a time, kept small in memory and, as fetched, in the disk cache.
// Nothing is fetched while paused (the screen showing them is hidden); a row asked for then is
// fetched once resumed. A URL that failed is not asked again; its row keeps the
// placeholder.
class ProductThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr int kMostAtOnce = 4;
    static constexpr int kKept = 600;

    ProductThumbnails(QNetworkAccessManager* network, std::shared_ptr<RemoteImageCache> cache, QSize size,
        QObject* parent = nullptr);

    // The image when it is loaded; otherwise null, and a fetch is queued unless the
    // URL failed before.
    const QImage* image(const QString& url);
    bool hasFailed(const QString& url) const { return failed_.contains(url); }
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // Fetches started and not yet done, and those waiting for a slot.
    int inFlight() const { return int(loading_.size()); }
    int waiting() const { return int(queue_.size()); }

signals:
    // A fetch ended: the image is there, or the URL has failed.
    void settled(const QString& url);

private:
    void pump();
    static QCoro::Task<> fetch(QPointer<ProductThumbnails> self, QString url);
    void finish(const QString& url, std::optional<QImage> image);

    QPointer<QNetworkAccessManager> network_;
    std::shared_ptr<RemoteImageCache> cache_;
    QSize size_;
    QCache<QString, QImage> images_{kKept};
    QSet<QString> failed_;
    QSet<QString> loading_;
    QStringList queue_;
    bool paused_ = false;
};

} // namespace ravelin
