#pragma once

#include "models/brindle_bar_mode.h"
#include "models/online_store/catalogue.h"
#include "platform/box.h"
#include "services/online_store/catalogue_index.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMutex>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace ravelin {

// The JSON text of the catalogue: a list of product nodes, in order.
QByteArray encodeCatalogue(const Catalogue& products);
// Reads a catalogue text: a list's object elements as products, leaving out each one
// that cannot be read; anything but a list gives an empty catalogue. Text that is not
// valid JSON fails with the decode error.
Catalogue decodeCatalogue(QByteArrayView json);

// The UTF-8 JSON of one product node.
QByteArray encodeProduct(const ShopifyProduct& product);

// Reads product nodes one after another, sharing the texts that repeat across them
// (locations, statuses, prices) and one parser and buffer.
class ProductDecoder {
public:
    ProductDecoder();
    ~ProductDecoder();
    ProductDecoder(const ProductDecoder&) = delete;
    ProductDecoder& operator=(const ProductDecoder&) = delete;

    // The product of one node's JSON; fails with a readable message.
    ProductRecord decode(QByteArrayView json);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads runs of product nodes on the calling thread and on a thread of the thread pool,
// when one is free at once (else all of it on the calling thread): each takes the next
// few nodes of the run that neither has taken. Each side keeps its own ProductDecoder
// from one run to the next.
class ProductRunDecoder {
public:
    // The run's products in its order, and the place in the run and the message of each
    // node that cannot be read, in order.
    struct Decoded {
        Catalogue products;
        QList<std::pair<qsizetype, QString>> leftOut;
    };

    ProductRunDecoder();
    ~ProductRunDecoder();
    ProductRunDecoder(const ProductRunDecoder&) = delete;
    ProductRunDecoder& operator=(const ProductRunDecoder&) = delete;

    Decoded decode(const QList<QByteArrayView>& nodes);

private:
    ProductDecoder here_;
    // Shared with the pool's task, which may still be letting go of it once its work
    // is seen done.
    std::shared_ptr<ProductDecoder> there_;
};

// Reads the product rows of a catalogue cache's box in order, handing each record to
// `take`; a row that cannot be read is left out, and how many were is logged. The rows
// are copied out in runs, and a thread of the pool reads each run as it is handed over
// while this thread reads the box on, then helps it finish the run before.
void readProductRows(const platform::Box& box, const std::function<void(ProductRecord)>& take);
// The same, handing on the records of each run at once, on this thread, while the pool's
// thread reads the next run.
void readProductRowRuns(const platform::Box& box, const std::function<void(Catalogue)>& takeRun);

struct CatalogueChange;

// The catalogue as the cache holds it, with what finds its records without walking
// it: the index of its ids, where each record sits in the bar filter's lists, and the
// two lists the filter makes. Made on the cache's worker; every part is shared.
struct CachedCatalogue {
    Catalogue all;
    std::shared_ptr<const CatalogueIndex> index = std::make_shared<const CatalogueIndex>();
    std::shared_ptr<const BarFilterPositions> barPositions = std::make_shared<const BarFilterPositions>();
    Catalogue withoutBar;
    Catalogue barOnly;

    static CachedCatalogue of(Catalogue all);
    // Puts the new records of a change in place: where the change found the old ones
    // when it was made against these lists (`madeAgainst` their positions), else
    // wherever this catalogue holds their products (a change made before a whole
    // write that replaced them).
    void take(const CatalogueChange& change, const std::shared_ptr<const BarFilterPositions>& madeAgainst);
    // The list the bar filter shows for the mode.
    Catalogue shown(BrindleBarMode mode) const;
};

// What a whole write gives: the time written and the catalogue as now held.
struct CatalogueWrite {
    QDateTime writtenAt;
    CachedCatalogue catalogue;
};

// The catalogue cache in the box `products_cache`: one row per product (key
// kProductPrefix + the product id, the UTF-8 JSON of its node as bytes) in the
// catalogue's order, and `cached_at` (local time of the last write). A whole catalogue
// replaces every row at once; a local change writes the rows of the products it
// touched. Encoding, decoding, indexing, the bar filter and the box writes run on one
// worker thread, one after
// another in the order they were asked for, so a later write is never overwritten by
// an earlier one. The catalogue last read or written is kept, so that reading it again
// does not decode the box, and so is the one before it until the next change. Nothing on the caller's thread reads the box once the cache
// is made, so a long read on the worker never holds the caller up.
class CatalogueCache {
public:
    // The whole catalogue as one JSON text, as earlier versions kept it: read once and
    // rewritten as rows.
    static inline const QString kDataKey = QStringLiteral("data");
    static inline const QString kCachedAtKey = QStringLiteral("cached_at");
    static inline const QString kProductPrefix = QStringLiteral("product/");

    explicit CatalogueCache(platform::Box box);
    ~CatalogueCache();
    CatalogueCache(const CatalogueCache&) = delete;
    CatalogueCache& operator=(const CatalogueCache&) = delete;

    // Replaces the cached catalogue with this one, then puts `cached_at`.
    QCoro::Task<CatalogueWrite> write(Catalogue products);
    // Writes the rows of the records the change replaced, and puts them in the held
    // catalogue (see CachedCatalogue::take); then puts `cached_at` and gives the time
    // written.
    QCoro::Task<QDateTime> patch(CatalogueChange change, std::shared_ptr<const BarFilterPositions> positions);
    // The cached catalogue; empty when nothing is cached. A row that cannot be read is
    // left out and logged. Fails when an earlier version's text is not JSON.
    QCoro::Task<CachedCatalogue> read();
    // `cached_at` as read when the cache was made (none when missing or unreadable),
    // then the time of each write.
    std::optional<QDateTime> cachedAt() const;

    static QString formatCachedAt(const QDateTime& time);

private:
    void setCachedAt(const QDateTime& time);

    platform::Box box_;
    std::unique_ptr<QThreadPool> worker_;
    // Touched only on the worker thread.
    std::optional<CachedCatalogue> held_;
    // The catalogue held before the last write or patch, kept until the next one: a
    // reader has let its copy go by then, so the last copy of a catalogue handed out
    // is let go here on the worker, not on the reader's thread.
    std::optional<CachedCatalogue> retired_;
    mutable QMutex cachedAtMutex_;
    std::optional<QDateTime> cachedAt_;
};

} // namespace ravelin
