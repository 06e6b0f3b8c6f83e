#include "services/suppliers/supplier_catalogue_cache.h"

#include "models/stored_fields.h"
#include "models/suppliers/supplier_product_json.h"

#include "platform/background.h"
#include "platform/box_read_ahead.h"

#include <QThreadPool>

#include <algorithm>

namespace ravelin {

namespace {

QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::optional<QDateTime> timeOf(const QVariant& value)
{
    const QDateTime time = QDateTime::fromString(textOf(value), Qt::ISODateWithMs);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

QByteArray bytesOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
}

// An entry that holds no rows: absent, empty, or an empty list.
bool holdsNoRows(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    const QByteArray text = bytesOf(value).trimmed();
    return text.isEmpty() || text == "[]";
}

void putRow(platform::BoxBatch& batch, const SupplierProduct& row)
{
    batch.put(SupplierCatalogueCache::kRowPrefix + row.id, encodeSupplierProduct(row));
}

QDateTime stamp(platform::BoxBatch& batch)
{
    const QDateTime now = QDateTime::currentDateTime();
    batch.put(SupplierCatalogueCache::kCachedAtKey, stored::isoText(now));
    return now;
}

// The room a read makes for the rows at once: the count the last write left, up to a
// bound. The rows read make the list, so a wrong count costs only room.
constexpr qint64 kMostReservedRows = 1 << 20;

qsizetype reservedRows(const QVariant& count)
{
    if (count.typeId() != QMetaType::LongLong)
        return 0;
    return qsizetype(std::clamp<qint64>(count.toLongLong(), 0, kMostReservedRows));
}

} // namespace

SupplierCatalogueCache::SupplierCatalogueCache(platform::Box box)
    : box_(std::move(box)), worker_(std::make_unique<QThreadPool>())
{
    worker_->setMaxThreadCount(1);
    if (box_.isOpen())
        held_ = {textOf(box_.get(kStoreIdKey)), timeOf(box_.get(kCachedAtKey))};
}

SupplierCatalogueCache::~SupplierCatalogueCache() { worker_->waitForDone(); }

std::optional<QDateTime> SupplierCatalogueCache::cachedAt(const QString& storeId) const
{
    QMutexLocker locker(&heldMutex_);
    if (!held_.storeId.isEmpty() && held_.storeId != storeId)
        return std::nullopt;
    return held_.cachedAt;
}

void SupplierCatalogueCache::setHeld(Held held)
{
    QMutexLocker locker(&heldMutex_);
    held_ = std::move(held);
}

void SupplierCatalogueCache::claimFor(const QString& storeId)
{
    const QString holder = textOf(box_.get(kStoreIdKey));
    if (holder == storeId)
        return;
    if (!holder.isEmpty()) {
        // Another store's rows: they are never shown here nor written to this store.
        platform::BoxBatch batch;
        batch.removePrefixed(kRowPrefix);
        batch.removePrefixed(kSupplierPrefix);
        batch.remove(kDataKey);
        batch.remove(kCachedAtKey);
        batch.remove(kRowCountKey);
        batch.put(kStoreIdKey, storeId);
        box_.apply(batch);
        setHeld({storeId, std::nullopt});
        return;
    }
    box_.put(kStoreIdKey, storeId);
    QMutexLocker locker(&heldMutex_);
    held_.storeId = storeId;
}

QDateTime SupplierCatalogueCache::replaceAll(const QString& storeId, const QList<SupplierProduct>& rows)
{
    platform::BoxBatch batch;
    batch.removePrefixed(kRowPrefix);
    batch.remove(kDataKey);
    if (textOf(box_.get(kStoreIdKey)) != storeId)
        batch.removePrefixed(kSupplierPrefix);
    batch.put(kStoreIdKey, storeId);
    for (const SupplierProduct& row : rows)
        putRow(batch, row);
    return applyStamped(storeId, batch, rows.size());
}

QDateTime SupplierCatalogueCache::applyStamped(const QString& storeId, platform::BoxBatch& batch, qsizetype rows)
{
    intactFor_.clear();
    const QDateTime now = stamp(batch);
    batch.put(kRowCountKey, qint64(rows));
    box_.apply(batch);
    setHeld({storeId, now});
    intactFor_ = storeId;
    return now;
}

QCoro::Task<std::optional<QList<SupplierProduct>>> SupplierCatalogueCache::read(QString storeId)
{
    auto work = [this, storeId]() -> std::optional<QList<SupplierProduct>> {
        intactFor_.clear();
        claimFor(storeId);
        SupplierProductDecoder decoder;
        const QVariant data = box_.get(kDataKey);
        if (data.isValid()) {
            if (holdsNoRows(data))
                return std::nullopt;
            // An earlier version's one text, taken as this store's and kept as rows from now on.
            const QList<SupplierProduct> rows = decoder.decodeList(bytesOf(data));
            replaceAll(storeId, rows);
            return rows;
        }
        QList<SupplierProduct> rows;
        // Reserved first: growing a list of tens of thousands of rows copies it and
        // touches fresh memory at every step.
        rows.reserve(reservedRows(box_.get(kRowCountKey)));
        // The rows are decoded on a second thread while the box is read.
        platform::forEachBytesReadingAhead(box_, kRowPrefix, [&](QUtf8StringView key, std::optional<QByteArrayView> bytes) {
            if (!bytes)
                throw Error(QStringLiteral("The cached catalogue row %1 is not JSON text.").arg(key.toString()));
            rows.append(decoder.decode(*bytes));
        });
        intactFor_ = storeId;
        if (rows.isEmpty())
            return std::nullopt;
        return rows;
    };
    co_return co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<QDateTime> SupplierCatalogueCache::write(QString storeId, QList<SupplierProduct> rows)
{
    auto work = [this, storeId, rows] { return replaceAll(storeId, rows); };
    co_return co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<QDateTime> SupplierCatalogueCache::patch(
    QString storeId, CatalogueCacheChange change, QList<SupplierProduct> whole)
{
    auto work = [this, storeId, change, whole] {
        if (intactFor_ != storeId || textOf(box_.get(kStoreIdKey)) != storeId)
            return replaceAll(storeId, whole);
        platform::BoxBatch batch;
        for (const QString& id : change.removed)
            batch.remove(kRowPrefix + id);
        for (const SupplierProduct& row : change.put)
            putRow(batch, row);
        return applyStamped(storeId, batch, whole.size());
    };
    co_return co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<std::optional<QList<SupplierProduct>>> SupplierCatalogueCache::readSupplier(
    QString storeId, QString supplierId)
{
    auto work = [this, storeId, supplierId]() -> std::optional<QList<SupplierProduct>> {
        if (textOf(box_.get(kStoreIdKey)) != storeId)
            return std::nullopt;
        const QVariant text = box_.get(kSupplierPrefix + supplierId);
        if (holdsNoRows(text))
            return std::nullopt;
        return SupplierProductDecoder().decodeList(bytesOf(text));
    };
    co_return co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<> SupplierCatalogueCache::writeSupplier(QString storeId, QString supplierId, QList<SupplierProduct> rows)
{
    auto work = [this, storeId, supplierId, rows] {
        if (textOf(box_.get(kStoreIdKey)) != storeId)
            return;
        box_.put(kSupplierPrefix + supplierId, QString::fromUtf8(encodeSupplierProducts(rows)));
    };
    co_await platform::runInBackground(worker_.get(), std::move(work));
}

} // namespace ravelin
