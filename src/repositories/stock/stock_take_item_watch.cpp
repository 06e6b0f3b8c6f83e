/*
 * Reads a session's items once, then keeps that list current by listening only for items stamped
 * at or after the newest stamp seen. takeWholeList() fills held_ and newest_ before followFrom()
 * starts the listener. onChanged() then merges each snapshot into held_, directly when it is small
 * and nothing is being read, otherwise through waiting_ and a single takeWaiting() task. Work on
 * the thread pool uses its own copies, and its result is taken in only after stopped_ is checked
 * again. The registration from start() keeps the watch alive, while tasks and callbacks hold weak
 * pointers.
 */
#include "repositories/stock/stock_take_item_watch.h"

#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/document_store/value_order.h"
#include "platform/error.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace ravelin {

platform::ListenerRegistration StockTakeItemWatch::start(std::shared_ptr<platform::DocumentStore> store,
    QString itemsCollection, OnItems onItems, platform::DocumentStore::ErrorCallback onError)
{
    auto watch = std::make_shared<StockTakeItemWatch>(
        std::move(store), std::move(itemsCollection), std::move(onItems), std::move(onError));
    platform::startDetached(takeWholeList(watch), QStringLiteral("stock-take-items"));
    // This closure holds the only lasting shared pointer to the watch: once it is gone, every weak
    // lock fails and pending work ends without a callback.
    return platform::ListenerRegistration([watch] { watch->stop(); });
}

StockTakeItemWatch::StockTakeItemWatch(std::shared_ptr<platform::DocumentStore> store, QString itemsCollection,
    OnItems onItems, platform::DocumentStore::ErrorCallback onError)
    : store_(std::move(store)),
      collection_(std::move(itemsCollection)),
      onItems_(std::move(onItems)),
      onError_(std::move(onError))
{
}

void StockTakeItemWatch::followFrom(QDateTime newest)
{
    if (stopped_)
        return;
    // The old query's last documents are kept for the new query's first snapshot, which lists
    // again the items still matching, so that withChanges() can skip them without decoding.
    replaced_ = std::exchange(followed_, {});
    platform::Query changed(collection_);
    // The bound is inclusive because several items can share the newest stamp. A strict comparison
    // would miss one of them that the watch has not seen yet.
    changed.where(kChangedAt, platform::Query::Op::GreaterOrEqual, newest);
    listen(std::move(changed), &StockTakeItemWatch::onChanged);
}

void StockTakeItemWatch::listen(platform::Query query, void (StockTakeItemWatch::*onSnapshot)(const platform::QuerySnapshot&))
{
    // The watch owns listener_, so a strong pointer in these callbacks would form a cycle and the
    // watch would never be freed.
    const std::weak_ptr<StockTakeItemWatch> weak = weak_from_this();
    listener_ = store_->listen(
        std::move(query),
        [weak, onSnapshot](const platform::QuerySnapshot& snapshot) {
            // The lock also keeps the watch alive through the call, even if the receiver of the
            // list drops its registration meanwhile.
            if (const auto self = weak.lock())
                (self.get()->*onSnapshot)(snapshot);
        },
        [weak](const QString& message) {
            if (const auto self = weak.lock())
                self->fail(message);
        });
}

QDateTime StockTakeItemWatch::newerStamp(const QDateTime& newest, const QVariantMap& data)
{
    const QVariant stamp = data.value(kChangedAt);
    // A missing stamp, or one that is not a date, leaves the newest as it was; the first real
    // stamp replaces an invalid newest. With 10:05 held, a stamp of 10:03 gives 10:05 back.
    if (stamp.typeId() == QMetaType::QDateTime && (!newest.isValid() || stamp.toDateTime() > newest))
        return stamp.toDateTime();
    return newest;
}

QCoro::Task<> StockTakeItemWatch::takeWholeList(std::weak_ptr<StockTakeItemWatch> weak)
{
    // The whole list is read once, by a query rather than a listener, whose first
    // snapshot of a long session the embedded store would build on the UI thread; the
    // list is then followed from its newest stamp, and a write committed after this read
    // carries a later one.
    std::shared_ptr<platform::DocumentStore> store;
    QString collection;
    // The store and path are copied out so that no strong pointer to the watch is held across the
    // awaits below.
    if (const auto self = weak.lock(); self && !self->stopped_) {
        store = self->store_;
        collection = self->collection_;
    } else {
        co_return;
    }
    platform::QuerySnapshot snapshot;
    try {
        platform::Query all(collection);
        snapshot = co_await store->get(std::move(all));
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        if (const auto self = weak.lock())
            self->fail(message);
        co_return;
    }
    // A long session's items take a noticeable while to read: on the thread pool.
    struct Read {
        QList<StockTakeItemRecord> records;
        QDateTime newest;
        QString failure;
    };
    // The snapshot is let go there too, so that freeing it never holds up the window.
    auto decode = [snapshot = std::move(snapshot)] {
        Read read;
        read.records.reserve(snapshot.documents.size());
        try {
            for (const platform::DocumentSnapshot& document : snapshot.documents) {
                read.records.append(std::make_shared<const StockTakeItem>(StockTakeItem::fromMap(document.data)));
                read.newest = newerStamp(read.newest, document.data);
            }
        } catch (const std::exception& e) {
            // The failure travels back as text in the result, so that fail() is called after the
            // await and not from the pool thread.
            read.failure = errorMessage(e);
        }
        return read;
    };
    Read read = co_await platform::runInBackground(std::move(decode));
    const auto self = weak.lock();
    if (!self || self->stopped_)
        co_return;
    if (!read.failure.isEmpty()) {
        self->fail(read.failure);
        co_return;
    }
    // Both are set before following begins, because onChanged() advances newest_ and merges its
    // changes into held_.
    self->newest_ = read.newest;
    self->held_ = StockTakeItems(std::move(read.records));
    // Following the changes replaces the listener of the whole list.
    self->followFrom(self->newest_.isValid() ? self->newest_ : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    self->onItems_(self->held_);
}

void StockTakeItemWatch::onChanged(const platform::QuerySnapshot& snapshot)
{
    if (stopped_)
        return;
    // Emptying replaced_ here hands the old query's documents to the first snapshot of the new
    // query only; later snapshots carry none.
    Changes changes{snapshot.changes, std::exchange(replaced_, {})};
    followed_ = snapshot.documents;
    for (const platform::DocumentChange& change : snapshot.changes) {
        if (change.type != platform::DocumentChange::Type::Removed)
            newest_ = newerStamp(newest_, change.document.data);
    }
    // With 200 items followed and 130 older than the newest stamp, the query is started again.
    // With 150 of the 200 sharing the newest stamp only 50 would drop out, so it keeps running.
    if (snapshot.documents.size() > kFollowedAtMost && leftOutFromNewest(snapshot) > kFollowedAtMost) {
        const QDateTime from = newest_;
        const std::weak_ptr<StockTakeItemWatch> weak = weak_from_this();
        // The restart waits for the event loop so that listener_ is not replaced from inside its
        // own callback. The captured stamp may be older than newest_ by then, which only makes the
        // new query follow more.
        QTimer::singleShot(0, [weak, from] {
            if (const auto self = weak.lock())
                self->followFrom(from);
        });
    }
    // Size alone does not decide: while a snapshot of 65 changes is being read, a following one of
    // a single change must queue too, or it would be merged into a list that lacks the 65.
    if (!reading_ && changes.changes.size() <= kReadInPlaceAtMost) {
        std::optional<StockTakeItems> next;
        try {
            next = withChanges(held_, changes);
        } catch (const std::exception& e) {
            fail(errorMessage(e));
            return;
        }
        take(std::move(next));
        return;
    }
    waiting_.append(std::move(changes));
    if (!reading_) {
        // Set before the task starts, so that later snapshots join the queue and no second task is
        // started.
        reading_ = true;
        platform::startDetached(takeWaiting(weak_from_this()), QStringLiteral("stock-take-items"));
    }
}

// Static and working only on its arguments, so that it can run in place or on the thread pool
// without touching the watch.
std::optional<StockTakeItems> StockTakeItemWatch::withChanges(const StockTakeItems& held, const Changes& changes)
{
    // The map points into changes.shownBefore, so it is valid only while that list is left
    // unaltered.
    QHash<QString, const QVariantMap*> heldAsShown;
    heldAsShown.reserve(changes.shownBefore.size());
    for (const platform::DocumentSnapshot& document : changes.shownBefore)
        heldAsShown.insert(document.id, &document.data);
    QList<std::pair<qsizetype, StockTakeItem>> replaced;
    QList<StockTakeItem> added;
    for (const platform::DocumentChange& change : changes.changes) {
        // An item leaves the followed query only while this device's own write of it
        // waits for its stamp; it comes back with the stamp.
        if (change.type == platform::DocumentChange::Type::Removed)
            continue;
        const auto shown = heldAsShown.constFind(change.document.id);
        if (shown != heldAsShown.cend() && platform::sameData(**shown, change.document.data))
            continue;
        StockTakeItem item = StockTakeItem::fromMap(change.document.data);
        const std::optional<qsizetype> at = held.indexOf(item.variantId);
        if (!at)
            added.append(std::move(item));
        else if (held.at(*at) != item)
            replaced.append({*at, std::move(item)});
    }
    if (replaced.isEmpty() && added.isEmpty())
        return std::nullopt;
    // The positions were found in held, so replacements come first: an insertion would shift the
    // items after it.
    StockTakeItems next = held.replaced(replaced);
    if (!added.isEmpty()) {
        QList<StockTakeItemRecord> records = next.records().toList();
        for (StockTakeItem& item : added) {
            const QString id = item.docId();
            // Keeps the order by document id: adding "b" to "a", "c" puts it between them. The
            // place is searched for anew each time because the list grows with each insertion.
            const auto at = std::upper_bound(records.begin(), records.end(), id,
                [](const QString& docId, const StockTakeItemRecord& r) { return docId < r->docId(); });
            records.insert(at, std::make_shared<const StockTakeItem>(std::move(item)));
        }
        next = StockTakeItems(std::move(records));
    }
    return next;
}

void StockTakeItemWatch::take(std::optional<StockTakeItems> next)
{
    // Changes that altered nothing give no list, and the receiver is not called.
    if (!next)
        return;
    held_ = std::move(*next);
    onItems_(held_);
}

QCoro::Task<> StockTakeItemWatch::takeWaiting(std::weak_ptr<StockTakeItemWatch> weak)
{
    for (;;) {
        StockTakeItems held;
        Changes changes;
        // Each round starts from the current held_, which holds the previous round's result. While
        // reading_ is set, onChanged() leaves held_ alone, so no update can be overwritten by the
        // one being read.
        if (const auto self = weak.lock(); self && !self->stopped_ && !self->waiting_.isEmpty()) {
            held = self->held_;
            changes = self->waiting_.takeFirst();
        } else {
            if (self)
                self->reading_ = false;
            co_return;
        }
        // The changes and the list they replace are let go there too.
        struct Read {
            std::optional<StockTakeItems> next;
            QString failure;
        };
        auto read = [held = std::move(held), changes = std::move(changes)]() mutable {
            Read result;
            try {
                result.next = withChanges(held, changes);
            } catch (const std::exception& e) {
                result.failure = errorMessage(e);
            }
            held = StockTakeItems();
            changes = Changes();
            return result;
        };
        Read result = co_await platform::runInBackground(std::move(read));
        const auto self = weak.lock();
        // Leaving here, or after fail(), keeps reading_ set. That has no effect, since a stopped
        // watch ignores further snapshots.
        if (!self || self->stopped_)
            co_return;
        if (!result.failure.isEmpty()) {
            self->fail(result.failure);
            co_return;
        }
        self->take(std::move(result.next));
    }
}

qsizetype StockTakeItemWatch::leftOutFromNewest(const platform::QuerySnapshot& snapshot) const
{
    qsizetype older = 0;
    for (const platform::DocumentSnapshot& document : snapshot.documents) {
        const QVariant stamp = document.data.value(kChangedAt);
        // The strict comparison mirrors the inclusive bound in followFrom(): with 10:05 as newest,
        // stamps of 10:03, 10:05 and 10:05 count as one left out.
        if (stamp.typeId() == QMetaType::QDateTime && stamp.toDateTime() < newest_)
            ++older;
    }
    return older;
}

void StockTakeItemWatch::fail(const QString& message)
{
    if (stopped_)
        return;
    // Stopping first means onError_ runs at most once, and no list is delivered after it.
    stop();
    onError_(message);
}

void StockTakeItemWatch::stop()
{
    // Removing the listener does not reach tasks already waiting on the store or the pool; they
    // end when they see this flag.
    stopped_ = true;
    listener_.remove();
}

} // namespace ravelin
