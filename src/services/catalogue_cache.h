#pragma once

#include "models/shopify_product.h"
#include "platform/box.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QThreadPool;

namespace ravelin {

using Catalogue = QList<ShopifyProduct>;
using SharedCatalogue = std::shared_ptr<const Catalogue>;

// The JSON text of the catalogue: a list of product nodes, in order.
QByteArray encodeCatalogue(const Catalogue& products);
// Reads the cache text: a list's object elements as products, leaving out each one
// that cannot be read; anything but a list gives an empty catalogue. Text that is not
// valid JSON fails with the decode error.
Catalogue decodeCatalogue(QByteArrayView json);

// The catalogue cache in the box `products_cache`: `data` (the JSON text) and
// `cached_at` (local time of the last write). Encoding, decoding and the box writes
// run on one worker thread, one after another in the order they were asked for, so a
// later write is never overwritten by an earlier one.
class CatalogueCache {
public:
    static inline const QString kDataKey = QStringLiteral("data");
    static inline const QString kCachedAtKey = QStringLiteral("cached_at");

    explicit CatalogueCache(platform::Box box);
    ~CatalogueCache();
    CatalogueCache(const CatalogueCache&) = delete;
    CatalogueCache& operator=(const CatalogueCache&) = delete;

    // Puts `data`, then `cached_at`; gives the time written.
    QCoro::Task<QDateTime> write(SharedCatalogue products);
    // The cached catalogue; empty without `data`; fails when the text is not JSON.
    QCoro::Task<Catalogue> read();
    // `cached_at` parsed; none when missing or unreadable.
    std::optional<QDateTime> cachedAt() const;

    static QString formatCachedAt(const QDateTime& time);

private:
    platform::Box box_;
    std::unique_ptr<QThreadPool> worker_;
};

} // namespace ravelin
