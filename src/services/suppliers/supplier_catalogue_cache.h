#pragma once

#include "models/suppliers/supplier_product.h"
#include "platform/box.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QThreadPool;

namespace ravelin {

// What a change of the catalogue does to the cached list: the rows with the removed
// ids go (a row that moves to the end is removed and put again), then each put row is
// written in its place when the list holds it, else at the end.
struct CatalogueCacheChange {
    QStringList removed;
    QList<SupplierProduct> put;

    bool isEmpty() const { return removed.isEmpty() && put.isEmpty(); }
};

// The supplier catalogue on this device, in the box `supplier_catalogue`: one row per
// catalogue row (key kRowPrefix + the row id, its JSON as bytes) in the list's order,
// `cached_at` (local time of the last write), `row_count` (how many rows that write
// left, so that a read makes room for them at once), the id of the store the rows belong to,
// and one text per supplier ("supplier_" + its id: the JSON list of its rows as last
// read for it alone). A cache of another store is never read: the first read under a
// new store empties the box. Encoding, decoding and the box writes run on one worker
// thread, one after another in the order asked for, so the box always ends with the
// latest list it was given.
class SupplierCatalogueCache {
public:
    // The whole list as one JSON text, as earlier versions kept it: read once and
    // rewritten as rows.
    static inline const QString kDataKey = QStringLiteral("data");
    static inline const QString kCachedAtKey = QStringLiteral("cached_at");
    static inline const QString kRowCountKey = QStringLiteral("row_count");
    static inline const QString kStoreIdKey = QStringLiteral("store_id");
    static inline const QString kRowPrefix = QStringLiteral("row/");
    static inline const QString kSupplierPrefix = QStringLiteral("supplier_");

    explicit SupplierCatalogueCache(platform::Box box);
    ~SupplierCatalogueCache();
    SupplierCatalogueCache(const SupplierCatalogueCache&) = delete;
    SupplierCatalogueCache& operator=(const SupplierCatalogueCache&) = delete;

    // The store's cached rows; none when nothing is cached for it. Fails when a row or
    // an earlier version's text cannot be read.
    QCoro::Task<std::optional<QList<SupplierProduct>>> read(QString storeId);
    // Replaces the cached list with this one; gives the time written.
    QCoro::Task<QDateTime> write(QString storeId, QList<SupplierProduct> rows);
    // Writes only what the change touched when the box holds the list the change was
    // made to (this store's, every earlier write done); otherwise the whole list after it.
    QCoro::Task<QDateTime> patch(QString storeId, CatalogueCacheChange change, QList<SupplierProduct> whole);
    // One supplier's rows as last written for it; none when absent, empty or of another store.
    QCoro::Task<std::optional<QList<SupplierProduct>>> readSupplier(QString storeId, QString supplierId);
    QCoro::Task<> writeSupplier(QString storeId, QString supplierId, QList<SupplierProduct> rows);
    // `cached_at` of this store's cache; none when absent, unreadable or of another store.
    std::optional<QDateTime> cachedAt(const QString& storeId) const;

private:
    struct Held {
        QString storeId; // empty: an earlier version's cache, of no known store
        std::optional<QDateTime> cachedAt;
    };
    // On the worker: the box taken for the store, emptied when it held another's.
    void claimFor(const QString& storeId);
    QDateTime replaceAll(const QString& storeId, const QList<SupplierProduct>& rows);
    // Writes the batch with `cached_at` and the count of the list it leaves; the box
    // then holds this store's latest list.
    QDateTime applyStamped(const QString& storeId, platform::BoxBatch& batch, qsizetype rows);
    void setHeld(Held held);

    platform::Box box_;
    std::unique_ptr<QThreadPool> worker_;
    mutable QMutex heldMutex_;
    Held held_;
    // Touched only on the worker: the store whose list the box holds as the last
    // change left it; empty after a failed write, until the next whole one.
    QString intactFor_;
};

} // namespace ravelin
