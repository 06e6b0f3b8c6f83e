#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

class QNetworkAccessManager;

namespace ravelin {

class RemoteImageCache;

// An image from the web scaled to fill the size (cropped to it, centred): fetched
// with 10-second idle and total time-outs, decoded and scaled on the thread pool.
// Only an http or https address with a host is fetched, an answer above 8 MiB is
// abandoned and a picture declaring more than 40 million pixels is not decoded. A
// null image when it cannot be fetched (no answer, a status other than 200) or read;
// it never fails. With a cache, a picture kept there is not fetched again, and one
// fetched and read is kept.
QCoro::Task<QImage> loadRemoteImage(
    QNetworkAccessManager& network, QUrl url, QSize size, std::shared_ptr<RemoteImageCache> cache = {});

} // namespace ravelin
