/*
 * Stores counting sessions as one record each with their items in a sub-collection below it, and
 * reads them back. Writes that touch many items first have their maps made on the thread pool and
 * are then committed in chunks, while a change to one item becomes a small update of named fields.
 * A count that depends on what is stored goes through a read, a decision and a write bound to the
 * version read, repeated when another device wrote in between. Item writes carry a server
 * timestamp besides the device's own time, which the live item list works from. A new session's
 * record goes in with its items or after them, and on deletion it goes last.
 */
#include "repositories/stock/firestore_stock_take_repository.h"

#include "models/stored_fields.h"
#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/document_store/field_value.h"
#include "repositories/record_reads.h"
#include "repositories/stock/stock_take_item_watch.h"

namespace ravelin {

namespace {

using platform::FieldValue::deleteField;
using platform::FieldValue::increment;
using platform::FieldValue::serverTimestamp;
using Item = StockTakeItem;

// The store handle and path are taken by value, so the task owns what it needs across the read and
// does not lean on the repository object that started it.
QCoro::Task<SpotCheckConfig> readSpotCheck(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    co_return snapshot.exists ? SpotCheckConfig::fromMap(snapshot.data) : SpotCheckConfig();
}

// An item written whole, stamped with the server's time for the live list.
QVariantMap stampedItem(const StockTakeItem& item)
{
    QVariantMap data = item.toMap();
    data.insert(StockTakeItemWatch::kChangedAt, serverTimestamp());
    return data;
}

// The fields every change of an item writes besides its own.
void stampChange(QVariantMap& fields, const StockTakeItem& item)
{
    // updatedAt is the time the caller put on the item, while the changed-at field is set by the
    // server, so devices whose clocks differ still get comparable values there.
    fields.insert(Item::kUpdatedAt, stored::isoText(item.updatedAt));
    fields.insert(StockTakeItemWatch::kChangedAt, serverTimestamp());
}

// No time gives the delete marker, which takes the field off the stored document instead of
// leaving an old time in it. The marker belongs in updates, which is how the callers here write
// it.
QVariant storedTime(const std::optional<QDateTime>& value)
{
    return value ? QVariant(stored::isoText(*value)) : deleteField();
}

// Where each item is written and what: made on the thread pool, since a long session's
// items take a noticeable while to put into their stored form.
using ItemWrites = QList<std::pair<QString, QVariantMap>>;

// Path and items are copied into the closure because it runs on another thread; copying the list
// only shares its data, so this costs little.
QCoro::Task<ItemWrites> wholeItems(QString itemsPath, QList<StockTakeItem> items)
{
    auto prepare = [itemsPath, items] {
        ItemWrites writes;
        writes.reserve(items.size());
        for (const StockTakeItem& item : items)
            writes.append({itemsPath + u'/' + item.docId(), stampedItem(item)});
        return writes;
    };
    co_return co_await platform::runInBackground(std::move(prepare));
}

// Lets a long session's stored forms go on the thread pool: freeing them holds the
// thread for a noticeable while.
QCoro::Task<> letGo(ItemWrites writes)
{
    // The closure takes the list over and empties it when it runs, so the maps are let go on the
    // pool thread and not when this coroutine's frame ends.
    auto release = [writes = std::move(writes)]() mutable { writes = ItemWrites(); };
    co_await platform::runInBackground(std::move(release));
}

// Tells a lost race, which is worth reading again for, from other failed preconditions, which the
// retry loops pass on to the caller.
bool changedMeanwhile(const platform::WritePreconditionError& e)
{
    return e.reason() == platform::WritePreconditionError::Reason::Changed;
}

} // namespace

platform::Query FirestoreStockTakeRepository::sessionsQuery() const
{
    // Ordering by a field also filters: Firestore leaves out documents that lack it, so a session
    // stored without startedAt would not be listed.
    platform::Query query(collection(kSessions));
    query.orderBy(StockTakeSession::kStartedAt, platform::Query::Direction::Descending);
    return query;
}

platform::Query FirestoreStockTakeRepository::activeAtLocationQuery(const QString& locationId) const
{
    platform::Query query(collection(kSessions));
    query.where(StockTakeSession::kStatus, platform::Query::Op::Equal, storedName(StockTakeStatus::inProgress))
        .where(StockTakeSession::kLocationId, platform::Query::Op::Equal, locationId);
    return query;
}

QString FirestoreStockTakeRepository::itemsPath(const QString& sessionId) const
{
    return sessionPath(sessionId) + u'/' + kItems;
}

QString FirestoreStockTakeRepository::itemPath(const QString& sessionId, const QString& variantId) const
{
    // The variant id is turned into a document id by docIdOf and not put into the path as it is.
    return itemsPath(sessionId) + u'/' + StockTakeItem::docIdOf(variantId);
}

platform::Query FirestoreStockTakeRepository::itemsQuery(const QString& sessionId) const
{
    return platform::Query(itemsPath(sessionId));
}

// Uses the same helpers as the reads, so a changed filter or order shows up here as well. Only the
// changed-since query is put together in place.
QList<RepositoryQuery> FirestoreStockTakeRepository::queries() const
{
    platform::Query changed = itemsQuery(QStringLiteral("session"));
    // Any real timestamp is at or after the epoch, but a range filter still passes over documents
    // without the field, so an item written without the stamp would not match.
    changed.where(StockTakeItemWatch::kChangedAt, platform::Query::Op::GreaterOrEqual,
        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    return {{QStringLiteral("stock take sessions"), sessionsQuery()},
        {QStringLiteral("stock takes in progress at a location"), activeAtLocationQuery(QStringLiteral("gid://shopify/Location/1"))},
        {QStringLiteral("stock take items"), itemsQuery(QStringLiteral("session"))},
        {QStringLiteral("stock take items changed since"), changed}};
}

QCoro::Task<QList<StockTakeSession>> FirestoreStockTakeRepository::getSessions() const
{
    return repository::readAll<StockTakeSession>(storeHandle(), sessionsQuery());
}

QCoro::Task<std::optional<StockTakeSession>> FirestoreStockTakeRepository::getSession(QString sessionId) const
{
    return repository::readOne<StockTakeSession>(storeHandle(), sessionPath(sessionId));
}

QCoro::Task<QList<StockTakeSession>> FirestoreStockTakeRepository::activeSessionsAtLocation(QString locationId) const
{
    return repository::readAll<StockTakeSession>(storeHandle(), activeAtLocationQuery(locationId));
}

QCoro::Task<> FirestoreStockTakeRepository::createSession(StockTakeSession session, QList<StockTakeItem> items) const
{
    const auto documents = storeForWrite();
    const QString record = sessionPath(session.id);
    ItemWrites prepared = co_await wholeItems(itemsPath(session.id), std::move(items));
    // Strictly less, because the session record takes one write of the batch: with a limit of 500,
    // 499 items and the record fit, and 500 items take the chunked way.
    if (prepared.size() < platform::WriteBatch::kMaxWrites) {
        platform::WriteBatch batch;
        for (const auto& [path, data] : prepared)
            batch.set(path, data);
        // The batch is applied as a whole, so when a session of this id is already stored, create
        // fails and none of the items set above are written either.
        batch.create(record, session.toMap());
        co_await documents->commit(std::move(batch));
        co_return;
    }
    QList<platform::WriteBuilder> writes;
    QList<platform::WriteBuilder> removals;
    writes.reserve(prepared.size());
    removals.reserve(prepared.size());
    for (const auto& [path, data] : prepared) {
        // Each builder holds its own path and map, since the builders are handed on and run later,
        // outside this loop.
        writes.append([path, data](platform::WriteBatch& batch) { batch.set(path, data); });
        removals.append([path](platform::WriteBatch& batch) { batch.remove(path); });
    }
    // C++ does not allow co_await inside a catch block, so the failure is kept here and the
    // removal awaited after the handler has ended.
    std::exception_ptr failure;
    try {
        co_await commitBatches(std::move(writes));
        // The record comes only after the last chunk is committed, since a session becomes visible
        // to other devices through its record.
        co_await documents->create(record, session.toMap());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_await letGo(std::move(prepared));
        co_return;
    }
    try {
        co_await commitBatches(std::move(removals));
    } catch (const std::exception& e) {
        // A failed removal is logged and not thrown, so the caller still gets the failure that
        // stopped the session from being made.
        platform::CrashLog::record(
            QStringLiteral("The items of the stock take %1 that could not be made were not all removed: %2")
                .arg(session.id, errorMessage(e)),
            QString(), QStringLiteral("stock-take"));
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> FirestoreStockTakeRepository::deleteSession(QString sessionId) const
{
    // Firestore keeps a sub-collection when its parent document is removed, so the items are
    // looked up and removed one by one. The record goes last: if a chunk fails, the session is
    // still listed and the deletion can be run again.
    const auto documents = storeForWrite();
    const platform::QuerySnapshot items = co_await documents->get(itemsQuery(sessionId));
    QList<platform::WriteBuilder> removals;
    for (const platform::DocumentSnapshot& item : items.documents)
        removals.append([path = item.path](platform::WriteBatch& batch) { batch.remove(path); });
    co_await commitBatches(std::move(removals));
    co_await documents->remove(sessionPath(sessionId));
}

QCoro::Task<> FirestoreStockTakeRepository::recordCounting(QString sessionId, qint64 countedItemCount) const
{
    const auto documents = storeForWrite();
    // The number replaces the stored one and is not added to it, so the caller passes the full
    // count.
    QVariantMap fields{{StockTakeSession::kCountedItemCount, countedItemCount}};
    co_await documents->update(sessionPath(sessionId), std::move(fields));
}

QCoro::Task<QString> FirestoreStockTakeRepository::claimDeviceLabel(
    QString sessionId, QString deviceId, qint64 countedItemCount) const
{
    const auto documents = storeForWrite();
    const QString path = sessionPath(sessionId);
    // The dotted path names one entry of the label map, so the update leaves the other devices'
    // labels as they are.
    const QString labelPath = StockTakeSession::kDeviceLabels + u'.' + deviceId;
    // With kClaimAttempts at 5, attempts 1 to 4 are bound to the version read and the fifth is
    // not, so a session that others keep writing cannot hold a device in this loop.
    for (int attempt = 1;; ++attempt) {
        const platform::DocumentSnapshot snapshot = co_await documents->get(path);
        if (!snapshot.exists)
            throw Error(QStringLiteral("The stock take %1 is no longer stored.").arg(sessionId));
        const StockTakeSession session = StockTakeSession::fromMap(snapshot.data);
        // A device already in the map keeps its letter. Otherwise the map's size picks the next:
        // with two labels stored, A plus 2 gives C. It is worked out again after each read,
        // because another device may have taken that letter.
        const QString label = session.deviceLabels.value(
            deviceId, QString(QChar(char16_t(u'A' + session.deviceLabels.size()))));
        QVariantMap fields{{labelPath, label}, {StockTakeSession::kCountedItemCount, countedItemCount}};
        platform::WriteBatch batch;
        batch.update(path, std::move(fields));
        // The last attempt, or a read that could not give the version, writes the label
        // whatever happened meanwhile.
        if (attempt < kClaimAttempts && !snapshot.updateTime.isEmpty())
            batch.requireUpdateTime(snapshot.updateTime);
        try {
            co_await documents->commit(std::move(batch));
            co_return label;
        } catch (const platform::WritePreconditionError& e) {
            // When the session only changed meanwhile, the loop goes round and reads it again;
            // anything else goes to the caller.
            if (!changedMeanwhile(e))
                throw;
        }
    }
}

QCoro::Task<> FirestoreStockTakeRepository::recordOutcome(StockTakeSession session) const
{
    const auto documents = storeForWrite();
    QVariantMap fields{{StockTakeSession::kStatus, storedName(session.status)},
        {StockTakeSession::kCountedItemCount, session.countedItemCount},
        {StockTakeSession::kAppliedItemCount, session.appliedItemCount}};
    // A missing summary or completion time is left out of the update, so a value stored earlier
    // stays; it is not cleared.
    if (session.summary)
        fields.insert(StockTakeSession::kSummary, session.summary->toMap());
    if (session.completedAt)
        fields.insert(StockTakeSession::kCompletedAt, stored::isoText(*session.completedAt));
    co_await documents->update(sessionPath(session.id), std::move(fields));
}

QCoro::Task<> FirestoreStockTakeRepository::setTotalItemCount(QString sessionId, qint64 totalItemCount) const
{
    const auto documents = storeForWrite();
    // Sets the total outright, unlike addCycleCountItem, which raises it by one.
    QVariantMap fields{{StockTakeSession::kTotalItemCount, totalItemCount}};
    co_await documents->update(sessionPath(sessionId), std::move(fields));
}

QCoro::Task<QList<StockTakeItem>> FirestoreStockTakeRepository::getItems(QString sessionId) const
{
    return repository::readAll<StockTakeItem>(storeHandle(), itemsQuery(sessionId));
}

platform::ListenerRegistration FirestoreStockTakeRepository::watchItems(QString sessionId,
    std::function<void(const StockTakeItems&)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    // The watch relies on the changed-at stamp, so any new way of writing an item has to set it
    // too, as stampedItem and stampChange do.
    return StockTakeItemWatch::start(storeHandle(), itemsPath(sessionId), std::move(onItems), std::move(onError));
}

QCoro::Task<> FirestoreStockTakeRepository::createItems(QString sessionId, QList<StockTakeItem> items) const
{
    const ItemWrites prepared = co_await wholeItems(itemsPath(sessionId), std::move(items));
    QList<platform::WriteBuilder> writes;
    writes.reserve(prepared.size());
    // set replaces the whole document, so an item already stored under that id loses what was
    // counted on it.
    for (const auto& [path, data] : prepared)
        writes.append([path, data](platform::WriteBatch& batch) { batch.set(path, data); });
    co_await commitBatches(std::move(writes));
}

// Writes without reading first, for changes that hold whatever is stored. A change that depends on
// the stored item goes through updateAsStored.
QCoro::Task<> FirestoreStockTakeRepository::updateItem(QString sessionId, StockTakeItem item, QVariantMap fields) const
{
    const auto documents = storeForWrite();
    stampChange(fields, item);
    co_await documents->update(itemPath(sessionId, item.variantId), std::move(fields));
}

// The update function is called anew after each read, so it must decide from the stored item it is
// given and keep nothing from an earlier call.
QCoro::Task<> FirestoreStockTakeRepository::updateAsStored(QString sessionId, StockTakeItem item, ItemUpdate update) const
{
    const auto documents = storeForWrite();
    const QString path = itemPath(sessionId, item.variantId);
    for (;;) {
        const platform::DocumentSnapshot snapshot = co_await documents->get(path);
        if (!snapshot.exists)
            throw Error(QStringLiteral("The item %1 is no longer stored.").arg(item.variantId));
        auto [fields, onlyAsRead] = update(StockTakeItem::fromMap(snapshot.data));
        // The stamp comes from the caller's item and not from the stored one, since updatedAt
        // tells when this device made its change.
        stampChange(fields, item);
        platform::WriteBatch batch;
        batch.update(path, std::move(fields));
        // An update that holds for any stored state goes without the condition and cannot lose a
        // race. The condition is also left out when the read gave no version.
        if (onlyAsRead && !snapshot.updateTime.isEmpty())
            batch.requireUpdateTime(snapshot.updateTime);
        try {
            co_await documents->commit(std::move(batch));
            co_return;
        } catch (const platform::WritePreconditionError& e) {
            if (!changedMeanwhile(e))
                throw;
        }
    }
}

// Not a coroutine itself: it picks one of two tasks and returns it, with the arguments moved into
// that task. A count with neither a time to keep nor units to take off needs no read.
QCoro::Task<> FirestoreStockTakeRepository::writeCounting(QString sessionId, StockTakeItem item, QVariantMap fields, qint64 takesOff) const
{
    if (!item.countedAt && takesOff <= 0)
        return updateItem(std::move(sessionId), std::move(item), std::move(fields));
    // The first count's time: written only while the stored item has none, so a device
    // that had not seen another's earlier count never moves it later. Units taken off
    // are taken off the count as read, and only while it is, so that they never take it
    // below none though another device takes some off meanwhile.
    const QVariant countedAt = item.countedAt ? storedTime(item.countedAt) : QVariant();
    // An invalid countedAt means there is no time to write. The fields are copied on each call, so
    // that a clamp or time put in for one read does not carry over to the next.
    ItemUpdate update = [fields = std::move(fields), countedAt, takesOff](const StockTakeItem& stored) {
        QVariantMap written = fields;
        bool onlyAsRead = takesOff > 0;
        // Taking 3 off a stored 5 leaves the increment of -3 in place and gives 2; taking 3 off a
        // stored 2 replaces it with 0. The choice rests on the count read, so the write is bound
        // to that version.
        if (takesOff > stored.countedQty.value_or(0))
            written.insert(Item::kCountedQty, qint64(0));
        if (countedAt.isValid() && !stored.countedAt) {
            written.insert(Item::kCountedAt, countedAt);
            onlyAsRead = true;
        }
        return std::pair{written, onlyAsRead};
    };
    return updateAsStored(std::move(sessionId), std::move(item), std::move(update));
}

QCoro::Task<> FirestoreStockTakeRepository::writeCount(QString sessionId, StockTakeItem item) const
{
    // A missing count or device removes its field, so an item without a count is not stored as one
    // counted to zero.
    QVariantMap fields{{Item::kCountedQty, item.countedQty ? QVariant(*item.countedQty) : deleteField()},
        {Item::kStatus, storedName(item.status)},
        {Item::kCountedByDevice, item.countedByDevice ? QVariant(*item.countedByDevice) : deleteField()}};
    return writeCounting(std::move(sessionId), std::move(item), std::move(fields));
}

QCoro::Task<> FirestoreStockTakeRepository::addToCount(QString sessionId, StockTakeItem item, qint64 units) const
{
    // The increment is applied by the server to whatever is stored at that moment, so two devices
    // adding 1 and 2 at once together add 3.
    QVariantMap fields{{Item::kCountedQty, increment(units)}, {Item::kStatus, storedName(item.status)},
        {Item::kCountedByDevice, item.countedByDevice ? QVariant(*item.countedByDevice) : deleteField()}};
    // The sign is turned because writeCounting expects the units taken off: -2 units become 2,
    // while added units become negative and skip the clamp.
    return writeCounting(std::move(sessionId), std::move(item), std::move(fields), -units);
}

QCoro::Task<> FirestoreStockTakeRepository::writeSkipped(QString sessionId, StockTakeItem item) const
{
    QVariantMap fields{{Item::kStatus, storedName(item.status)},
        {Item::kCountedByDevice, item.countedByDevice ? QVariant(*item.countedByDevice) : deleteField()}};
    return updateItem(std::move(sessionId), std::move(item), std::move(fields));
}

QCoro::Task<> FirestoreStockTakeRepository::takeBack(QString sessionId, StockTakeItem emptied, qint64 units) const
{
    // The closure holds its own copy of the emptied item, since the original is moved into the
    // call below and the closure may run several times.
    ItemUpdate update = [emptied, units](const StockTakeItem& stored) {
        // Emptied only while it is as read: a count another device adds meanwhile stands.
        if (stored.countedQty.value_or(0) > units)
            return std::pair{QVariantMap{{Item::kCountedQty, increment(-units)}}, false};
        // With 1 stored and 1 taken back, the item is emptied under the version read. If another
        // device adds 2 first, that write is refused, the next read finds 3, and the increment of
        // -1 leaves 2 with the status and device untouched.
        const QVariantMap fields{{Item::kStatus, storedName(emptied.status)}, {Item::kCountedQty, deleteField()},
            {Item::kCountedAt, storedTime(emptied.countedAt)},
            {Item::kCountedByDevice, emptied.countedByDevice ? QVariant(*emptied.countedByDevice) : deleteField()},
            {Item::kCorrectionApplied, emptied.correctionApplied},
            {Item::kCorrectionAppliedAt, storedTime(emptied.correctionAppliedAt)}};
        return std::pair{fields, true};
    };
    return updateAsStored(std::move(sessionId), std::move(emptied), std::move(update));
}

QCoro::Task<bool> FirestoreStockTakeRepository::addCycleCountItem(QString sessionId, StockTakeItem item) const
{
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    // Create and increment share a batch, so when two devices add the same item, the second fails
    // as a whole and the total goes up just once.
    batch.create(itemPath(sessionId, item.variantId), stampedItem(item));
    QVariantMap total{{StockTakeSession::kTotalItemCount, increment(qint64(1))}};
    batch.update(sessionPath(sessionId), std::move(total));
    try {
        co_await documents->commit(std::move(batch));
    } catch (const platform::WritePreconditionError& e) {
        if (e.reason() != platform::WritePreconditionError::Reason::AlreadyExists)
            throw;
        co_return false;
    }
    co_return true;
}

QCoro::Task<> FirestoreStockTakeRepository::markApplied(QString sessionId, QList<StockTakeItem> items) const
{
    auto prepare = [base = itemsPath(sessionId), items] {
        ItemWrites fields;
        fields.reserve(items.size());
        for (const StockTakeItem& item : items) {
            // Only the correction fields and the stamps are named, so a count another device
            // writes meanwhile is not overwritten. An item with no applied time has that field
            // removed.
            QVariantMap applied{{Item::kCorrectionApplied, item.correctionApplied},
                {Item::kCorrectionAppliedAt, storedTime(item.correctionAppliedAt)}};
            stampChange(applied, item);
            fields.append({base + u'/' + item.docId(), std::move(applied)});
        }
        return fields;
    };
    const ItemWrites prepared = co_await platform::runInBackground(std::move(prepare));
    QList<platform::WriteBuilder> writes;
    writes.reserve(prepared.size());
    for (const auto& [path, fields] : prepared)
        writes.append([path, fields](platform::WriteBatch& batch) { batch.update(path, fields); });
    co_await commitBatches(std::move(writes));
}

QCoro::Task<SpotCheckConfig> FirestoreStockTakeRepository::getSpotCheckConfig() const
{
    return readSpotCheck(storeHandle(), document(kConfig, kSpotCheck));
}

QCoro::Task<> FirestoreStockTakeRepository::mergeSpotCheck(QVariantMap fields) const
{
    const auto documents = storeForWrite();
    // merge makes the document when there is none, where update would fail; getSpotCheckConfig
    // likewise allows for a store that has none yet.
    co_await documents->merge(document(kConfig, kSpotCheck), fields);
}

} // namespace ravelin
