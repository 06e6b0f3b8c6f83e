/*
 * Runs a stock-take session on this device: opens it, applies counts to the held copy, writes them
 * to the store and folds live deliveries back in. A count goes through changeItem, which notes the
 * item as unconfirmed and publishes it, then through writeCounting, which queues the write with
 * inTurn. Deliveries reach onDelivered, where withUnconfirmed or overlaid keeps noted changes on
 * top until caughtUp lets them go. A wait can outlast the notifier or the session, so code after a
 * co_await tests a QPointer and, where a session or load may have been replaced, generation_ or
 * request_.
 */
#include "providers/stock/stock_take_active_provider.h"

#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "providers/box_reads.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_settings.h"
#include "providers/value_releaser_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/stock/stock_take_expected.h"
#include "services/stock/stock_take_item_rules.h"
#include "state/provider_container.h"

#include <QPointer>

#include <utility>

namespace ravelin {

const state::NotifierProvider<StockTakeActiveNotifier> stockTakeActiveProvider(QStringLiteral("stockTakeActiveProvider"),
    [](state::Ref& ref) { return std::make_unique<StockTakeActiveNotifier>(ref.read(valueReleaserProvider)); });

namespace {

const QString kSource = QStringLiteral("stock-take");

// Ends a turn however the coroutine that took it leaves.
struct TurnEnd {
    // Shared ownership keeps the queue alive for a write that is still waiting or running when the
    // notifier is destroyed.
    std::shared_ptr<TurnQueue> queue;
    ~TurnEnd() { queue->release(); }
};

} // namespace

StockTakeActiveNotifier::StockTakeActiveNotifier(std::shared_ptr<platform::ValueReleaser> releaser)
    : releaser_(std::move(releaser)), draftWriter_(kSource)
{
}

StockTakeActiveNotifier::~StockTakeActiveNotifier() = default;

state::AsyncValue<std::optional<StockTakeActiveState>> StockTakeActiveNotifier::build(state::Ref& ref)
{
    // Set here and null before, so build has to run before any method that reads a provider, such
    // as now() or deviceId().
    container_ = &ref.container();
    // A new store (a new repository) leaves no session of the old one open.
    repository_ = ref.watch(stockTakeRepositoryProvider);
    // Raising both numbers makes work still in flight harmless: a late delivery no longer matches
    // generation_, and a session read that returns late no longer matches request_.
    ref.onDispose([this] {
        subscription_.remove();
        ++generation_;
        ++request_;
    });
    return state::AsyncValue<Data>::data(std::nullopt);
}

const StockTakeActiveState* StockTakeActiveNotifier::held() const
{
    // An error or loading state counts as nothing held even if it still carries a value, hence the
    // isData test. The pointer leads into the current state, so publish makes it stale: copy what
    // is needed first, and call held() again after a wait.
    const Data* data = state().valueOrNull();
    return state().isData() && data && *data ? &**data : nullptr;
}

QString StockTakeActiveNotifier::deviceId() const { return container_->read(deviceIdProvider); }

QDateTime StockTakeActiveNotifier::now() const { return container_->read(clockProvider)(); }

// The repository of the current store, for opening sessions. Writes to the held session use
// sessionRepository_ instead, the one it was opened from.
StockTakeActiveNotifier::Repository StockTakeActiveNotifier::repository() const { return repository_; }

void StockTakeActiveNotifier::publish(StockTakeActiveState next)
{
    // The items replaced may be the last of a whole list (a session opened, its stored
    // list come in): they are let go off the window, not while it waits.
    std::optional<StockTakeItems> before;
    if (const StockTakeActiveState* current = held())
        before = current->items;
    setState(state::AsyncValue<Data>::data(std::move(next)));
    if (before)
        releaser_->release(std::move(*before));
}

// writtenDraft_ has two levels. With the outer one empty, the engine has written nothing and the
// box is read; with the inner one empty, the draft was removed, and none is returned even if the
// box still has the old one. The exists test avoids creating the notifier just to read a draft.
std::optional<StockTakeDraft> StockTakeActiveNotifier::readDraft(state::ProviderContainer& container)
{
    // A write runs off the UI thread: a screen made just after it reads what was written.
    if (container.exists(stockTakeActiveProvider)) {
        if (const auto& written = container.notifier(stockTakeActiveProvider).writtenDraft_)
            return *written;
    }
    const auto stored = readBox(container, StockTakeDraft::kBox, StockTakeDraft::kKey, kSource);
    // A stored value of another type than a map is treated as no draft.
    if (!stored || stored->second.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return StockTakeDraft::fromMap(stored->second.toMap());
}

void StockTakeActiveNotifier::saveDraft(const StockTakeSession& session)
{
    const std::optional<platform::Box> box = openBox(*container_, StockTakeDraft::kBox);
    if (!box) {
        platform::CrashLog::breadcrumb(QStringLiteral("The stock-take draft box is not open; no draft was kept."));
        return;
    }
    const StockTakeDraft draft{session.id, session.locationId, session.locationName, now()};
    platform::BoxBatch batch;
    batch.put(StockTakeDraft::kKey, draft.toMap());
    // Set before the write is handed over, so readDraft gives the new draft from this moment on.
    writtenDraft_ = draft;
    draftWriter_.apply(*box, std::move(batch));
}

void StockTakeActiveNotifier::clearDraft()
{
    if (const std::optional<platform::Box> box = openBox(*container_, StockTakeDraft::kBox)) {
        platform::BoxBatch batch;
        batch.remove(StockTakeDraft::kKey);
        // The typed empty optional fills the outer level with an empty inner one, meaning
        // "removed". Assigning std::nullopt would empty the outer level, and readDraft would go
        // back to the box.
        writtenDraft_ = std::optional<StockTakeDraft>();
        draftWriter_.apply(*box, std::move(batch));
    }
}

void StockTakeActiveNotifier::open(Repository repository, StockTakeSession session, std::optional<StockTakeItems> items)
{
    // Removing the listener ends the old session's deliveries, and the new generation number turns
    // away callbacks and write results that were already on their way.
    subscription_.remove();
    const int generation = ++generation_;
    // The quantities set in the online store belong to one session of one repository, so they are
    // kept only when the session still held is opened again.
    if (sessionRepository_ != repository || !held() || held()->session.id != session.id)
        setInStore_.clear();
    sessionRepository_ = repository;
    labelClaimed_ = session.deviceLabels.contains(deviceId());
    // Copied now because the session is moved away below, before watchItems needs its id.
    const QString sessionId = session.id;
    awaiting_.reset();
    unconfirmed_.clear();
    refresh_.clear();
    // Items given by the caller may stand in another order than the store's list, so the first
    // delivery must take the full pass in overlaid, which sets this flag.
    aligned_ = false;
    delivered_ = StockTakeItems();
    if (items)
        publish(StockTakeActiveState{std::move(session), std::move(*items), {}, false, std::nullopt});
    else
        awaiting_ = std::move(session);
    // The callbacks can outlive the notifier; the QPointer turns null when it is destroyed, and
    // they then do nothing.
    QPointer<StockTakeActiveNotifier> self(this);
    subscription_ = repository->watchItems(
        sessionId,
        [self, generation](const StockTakeItems& delivered) {
            if (self)
                self->onDelivered(generation, delivered);
        },
        [self, generation](const QString& message) {
            if (self && self->generation_ == generation) {
                self->awaiting_.reset();
                self->setState(self->state().withError(message));
            }
        });
}

void StockTakeActiveNotifier::onDelivered(int generation, const StockTakeItems& items)
{
    if (generation != generation_)
        return;
    // The previous delivery is kept for a moment because withUnconfirmed compares it with the new
    // one to find what changed.
    StockTakeItems before = std::exchange(delivered_, items);
    if (awaiting_) {
        releaser_->release(std::move(before));
        // The first delivery of a session being opened is its items as stored.
        StockTakeSession session = std::move(*awaiting_);
        awaiting_.reset();
        // The counters are taken from the delivered items, not from the session record, so they
        // agree with the list that is shown.
        session.countedItemCount = items.countedCount();
        session.appliedItemCount = items.appliedCount();
        aligned_ = true;
        publish(StockTakeActiveState{std::move(session), items, {}, false, std::nullopt});
        return;
    }
    const StockTakeActiveState* current = held();
    if (!current)
        return;
    StockTakeItems shown = withUnconfirmed(before, items, current->items);
    releaser_->release(std::move(before));
    // A delivery that changes nothing on screen, such as the echo of this device's own write, is
    // not published, so listeners are not woken for it.
    if (shown == current->items)
        return;
    StockTakeActiveState next = *current;
    next.items = std::move(shown);
    next.session.countedItemCount = next.items.countedCount();
    next.session.appliedItemCount = next.items.appliedCount();
    publish(std::move(next));
}

void StockTakeActiveNotifier::noteUnconfirmed(const StockTakeItemRecord& item)
{
    // A second change before the first is written replaces the item and raises the number: two
    // quick counts of one variant give writing 2, and the entry counts as written only after both
    // are done.
    Unconfirmed& entry = unconfirmed_[item->variantId];
    entry.item = item;
    ++entry.writing;
}

// Merges the held entries into the new table, which then takes their place. For a variant in both,
// the new item stands and the writes add up, so 1 outstanding and 1 new give 2; an entry held only
// before is carried over unchanged.
void StockTakeActiveNotifier::noteUnconfirmed(QHash<QString, Unconfirmed> noted)
{
    for (auto it = unconfirmed_.cbegin(); it != unconfirmed_.cend(); ++it) {
        const auto found = noted.find(it.key());
        if (found == noted.end()) {
            noted.insert(it.key(), *it);
            continue;
        }
        found->writing += it->writing;
        found->deliveredWhenWritten = it->deliveredWhenWritten;
    }
    unconfirmed_ = std::move(noted);
}

void StockTakeActiveNotifier::settleWrites(const QStringList& variantIds, bool written)
{
    for (const QString& id : variantIds) {
        const auto it = unconfirmed_.find(id);
        if (it == unconfirmed_.end())
            continue;
        if (!written) {
            unconfirmed_.erase(it);
            // A failed write leaves the store's item unchanged, so the next delivery may not
            // report it as changed. Remembering the id makes withUnconfirmed look at it anyway and
            // show the store's version again.
            refresh_.insert(id);
            continue;
        }
        // Only the last outstanding write takes the snapshot. It is null when the list does not
        // have the item yet, and caughtUp then goes by the times alone.
        if (--it->writing == 0) {
            const std::optional<qsizetype> at = delivered_.indexOf(id);
            it->deliveredWhenWritten = at ? delivered_.records()[*at] : nullptr;
        }
    }
}

// A change stamped 10:05 gives way to a delivered version of 10:05 or later. A version stamped
// 10:03 by a device with a slow clock is accepted only when no write is outstanding and the record
// differs from the snapshot. Records are compared as pointers, so this relies on an unchanged item
// keeping its record between deliveries.
bool StockTakeActiveNotifier::caughtUp(const Unconfirmed& entry, const StockTakeItemRecord& shown)
{
    return shown->updatedAt >= entry.item->updatedAt
        || (entry.writing == 0 && entry.deliveredWhenWritten && shown != entry.deliveredWhenWritten);
}

StockTakeItems StockTakeActiveNotifier::withUnconfirmed(
    const StockTakeItems& before, const StockTakeItems& delivered, const StockTakeItems& held)
{
    // Positions from the delivered list are used on the held one, which works only while both are
    // aligned and of equal size. Otherwise, or when changedSince gives no answer, the whole list
    // is gone through in overlaid.
    const std::optional<QList<qsizetype>> changed
        = aligned_ && held.size() == delivered.size() ? delivered.changedSince(before) : std::nullopt;
    if (!changed)
        return overlaid(delivered);
    QList<qsizetype> looked = *changed;
    for (const QString& id : std::as_const(refresh_)) {
        if (const std::optional<qsizetype> at = delivered.indexOf(id))
            looked.append(*at);
    }
    refresh_.clear();
    QList<std::pair<qsizetype, StockTakeItemRecord>> taken;
    for (const qsizetype at : std::as_const(looked)) {
        const StockTakeItemRecord& shown = delivered.records()[at];
        // A different variant at the same position means the order has shifted, so the positions
        // can no longer be trusted and the full pass takes over.
        if (held.records()[at]->variantId != shown->variantId)
            return overlaid(delivered);
        const auto it = unconfirmed_.find(shown->variantId);
        if (it != unconfirmed_.end()) {
            // The delivery predates this device's change, so the held record stays and the entry
            // waits for a later delivery.
            if (!caughtUp(*it, shown))
                continue;
            unconfirmed_.erase(it);
        }
        if (held.records()[at] != shown)
            taken.append({at, shown});
    }
    return held.replaced(taken);
}

// The full pass: starts from the delivered list, puts unconfirmed items back at their positions
// and appends those the list does not have yet. Entries the list has caught up with are dropped on
// the way, and the failed ids need no look of their own, as the delivered versions are the base.
StockTakeItems StockTakeActiveNotifier::overlaid(const StockTakeItems& delivered)
{
    refresh_.clear();
    aligned_ = true;
    if (unconfirmed_.isEmpty())
        return delivered;
    QList<std::pair<qsizetype, StockTakeItemRecord>> kept;
    QList<StockTakeItemRecord> added;
    for (auto it = unconfirmed_.begin(); it != unconfirmed_.end();) {
        const std::optional<qsizetype> at = delivered.indexOf(it.key());
        if (!at) {
            added.append(it->item); // made here, not in the list yet
            ++it;
            continue;
        }
        if (caughtUp(*it, delivered.records()[*at])) {
            // erase gives the next entry, so the loop advances by hand only in the branches that
            // keep one.
            it = unconfirmed_.erase(it);
            continue;
        }
        kept.append({*at, it->item});
        ++it;
    }
    StockTakeItems items = delivered.replaced(kept);
    for (const StockTakeItemRecord& item : added)
        items = items.appended(*item);
    // With 40 items delivered and one appended, 41 are held and the positions no longer match, so
    // the next delivery comes through here again.
    aligned_ = added.isEmpty();
    return items;
}

// Reads the cached catalogue, makes the items on a background thread, fills in their expected
// quantities, stores session and items, and only then opens them. Clock, settings and services are
// read before the first wait, since the notifier may be gone after it. The one time madeAt goes to
// both the items and the session.
QCoro::Task<QString> StockTakeActiveNotifier::createSession(StockTakeFilter filter, QString locationId,
    QString locationName, StockTakeType type, qint64 warnThresholdPct, bool zeroUncounted)
{
    QPointer<StockTakeActiveNotifier> self(this);
    const Repository stock = repository();
    const QDateTime madeAt = now();
    const StockTakeProductStatuses statuses{container_->read(showDraftProductsProvider),
        container_->read(showArchivedProductsProvider), container_->read(showUnlistedProductsProvider)};
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
    const std::shared_ptr<CatalogueCache> cache = container_->read(catalogueCacheProvider);
    const CachedCatalogue cached = co_await cache->read();
    // The closure owns copies of what it needs because it runs on another thread; filter and
    // locationId are moved away only later, when the session is created.
    auto make = [catalogue = cached.all, type, filter, locationId, statuses, madeAt] {
        return sessionItems(catalogue, type, filter, locationId, statuses, madeAt);
    };
    QList<StockTakeItem> made = co_await platform::runInBackground(std::move(make));
    QList<StockTakeItem> items = co_await withExpectedFromStore(inventory, std::move(made), locationId);
    const StockTakeSession session = StockTakeSession::create(std::move(filter), std::move(locationId),
        std::move(locationName), items.size(), type, madeAt, warnThresholdPct, zeroUncounted);
    // A failure here leaves the coroutine before the draft or the held session is touched, so
    // whatever was open before stays open.
    co_await stock->createSession(session, items);
    // A long session's list takes a noticeable while to make: on the thread pool.
    auto hold = [items] { return StockTakeItems(items); };
    StockTakeItems held = co_await platform::runInBackground(std::move(hold));
    if (self) {
        // Outdates a loadSession still in progress, whose result would otherwise replace the new
        // session.
        ++self->request_;
        self->saveDraft(session);
        self->open(stock, session, std::move(held));
    }
    co_return QString(session.id);
}

QCoro::Task<> StockTakeActiveNotifier::loadSession(QString sessionId)
{
    // With two loads in a row, the first has number 1 and the second 2; when the first returns,
    // its number no longer matches and its result is dropped, whichever read finishes first.
    const int request = ++request_;
    setState(state::AsyncValue<Data>::loading());
    co_await openStored(std::move(sessionId), request);
}

QCoro::Task<> StockTakeActiveNotifier::openStored(QString sessionId, int request)
{
    QPointer<StockTakeActiveNotifier> self(this);
    const Repository stock = repository();
    try {
        const std::optional<StockTakeSession> session = co_await stock->getSession(sessionId);
        // Thrown inside the try so that an unknown id takes the same path to the error state as a
        // failed read.
        if (!session)
            throw Error(QStringLiteral("Stock take session not found: ") + sessionId);
        if (!self || self->request_ != request)
            co_return;
        self->saveDraft(*session);
        // Held once the live list has delivered the items as stored; the state is loading
        // until then.
        self->open(stock, *session, std::nullopt);
    } catch (...) {
        const QString message = errorMessage(std::current_exception());
        if (self && self->request_ == request)
            self->setState(state::AsyncValue<Data>::error(message));
    }
}

// Runs without suspending, so callers may let `change` capture their locals by reference.
// `changed` is filled only when the result is true; it is the item to write, equal to the one
// shown.
bool StockTakeActiveNotifier::changeItem(const QString& variantId, const ItemChange& change, Counting counting,
    StockTakeItem* changed)
{
    const StockTakeActiveState* current = held();
    if (!current)
        return false;
    const std::optional<qsizetype> at = current->items.indexOf(variantId);
    if (!at)
        return false;
    const QString device = deviceId();
    // One moment serves the change and the stamp, so the countedAt of a first count equals its
    // updatedAt.
    const QDateTime moment = now();
    StockTakeItem item = current->items.at(*at);
    change(item, moment);
    item.countedByDevice = device;
    item.updatedAt = moment;
    const auto record = std::make_shared<const StockTakeItem>(item);
    StockTakeActiveState next = *current;
    next.items = current->items.replaced(QList<std::pair<qsizetype, StockTakeItemRecord>>{{*at, record}});
    next.session.countedItemCount = next.items.countedCount();
    if (counting.joinsHistory)
        next.scanHistory.append(variantId);
    // The letter this device takes when it has none, as far as this device knows;
    // the store's, read afresh when the count is written, replaces it.
    if (counting.labels && !next.session.deviceLabels.contains(device))
        next.session.deviceLabels.insert(device, QString(QChar(char16_t(u'A' + next.session.deviceLabels.size()))));
    // Noted before it is published, so that a delivery of an older version finds the entry and
    // does not take the change back.
    noteUnconfirmed(record);
    *changed = std::move(item);
    publish(std::move(next));
    return true;
}

// Repository, session id and generation are fixed when the write is asked for, so a write that
// waits in the queue still goes to its own session even if another is opened meanwhile.
QCoro::Task<> StockTakeActiveNotifier::inTurn(StoreWrite write, QStringList changed)
{
    const StockTakeActiveState* current = held();
    if (!current)
        co_return;
    QPointer<StockTakeActiveNotifier> self(this);
    const int generation = generation_;
    const QString sessionId = current->session.id;
    const Repository stock = sessionRepository_;
    const TurnEnd end{writes_};
    // A QCoro task runs at once up to its first suspension, so the place in the queue is taken
    // during the call and the writes keep the order of the calls.
    auto turn = end.queue->take();
    co_await turn;
    std::exception_ptr failure;
    try {
        co_await write(stock, sessionId);
    } catch (...) {
        // Held back so that settleWrites runs after a failure too; the caller gets the exception
        // below.
        failure = std::current_exception();
    }
    // After another session was opened, the unconfirmed entries belong to that one and must not be
    // settled by this write.
    if (self && self->generation_ == generation)
        self->settleWrites(changed, !failure);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> StockTakeActiveNotifier::writeCounting(StoreWrite itemWrite, QString variantId)
{
    QPointer<StockTakeActiveNotifier> self(this);
    const QString device = deviceId();
    const int generation = generation_;
    // Named, not a temporary of the co_await expression: GCC 12 destroys such a
    // closure twice.
    StoreWrite write = [self, device, generation, itemWrite](Repository stock, QString sessionId) -> QCoro::Task<> {
        // The item goes first: when its write fails, the exception skips the counter, so the store
        // does not count an item it did not get.
        co_await itemWrite(stock, sessionId);
        // The counter as the items stand once the item is written.
        const StockTakeActiveState* current = self ? self->held() : nullptr;
        if (!current || self->generation_ != generation)
            co_return;
        const qint64 counted = current->items.countedCount();
        // Only the counter is written when the letter is already stored, or when the held session
        // has none for this device, as after marking an item skipped before any count.
        if (self->labelClaimed_ || !current->session.deviceLabels.contains(device)) {
            co_await stock->recordCounting(sessionId, counted);
            co_return;
        }
        const QString label = co_await stock->claimDeviceLabel(sessionId, device, counted);
        if (!self || self->generation_ != generation)
            co_return;
        self->labelClaimed_ = true;
        const StockTakeActiveState* after = self->held();
        // The store's letter wins: if this device had guessed B and the store gives C, C is
        // published. Held state is fetched again because the wait may have replaced it.
        if (after && after->session.id == sessionId && after->session.deviceLabels.value(device) != label) {
            StockTakeActiveState next = *after;
            next.session.deviceLabels.insert(device, label);
            self->publish(std::move(next));
        }
    };
    QStringList changed{variantId};
    co_await inTurn(std::move(write), std::move(changed));
}

namespace {

// A count: the item is counted, at the time of its first count.
void counted(StockTakeItem& item, qint64 quantity, const QDateTime& at)
{
    item.countedQty = quantity;
    item.status = StockTakeItemStatus::counted;
    if (!item.countedAt)
        item.countedAt = at;
}

// The item as a count writes it: its count time only for what this device takes to be
// the first count (the store keeps an earlier one it has); a later count sends none.
StockTakeItem firstCountOnly(StockTakeItem item, bool countedBefore)
{
    if (countedBefore)
        item.countedAt.reset();
    return item;
}

} // namespace

QCoro::Task<> StockTakeActiveNotifier::updateCount(QString variantId, qint64 quantity)
{
    StockTakeItem item;
    bool countedBefore = false;
    const auto change = [quantity, &countedBefore](StockTakeItem& next, const QDateTime& at) {
        // Read before counted() runs, which fills in countedAt and would make each count look like
        // a later one.
        countedBefore = next.countedAt.has_value();
        counted(next, quantity, at);
    };
    if (!changeItem(variantId, change, Counting{.joinsHistory = true, .labels = true}, &item))
        co_return;
    // The closure keeps its own copy of the item, since the write may run long after this call,
    // once earlier writes are done.
    StoreWrite write = [item = firstCountOnly(item, countedBefore)](Repository stock, QString sessionId) {
        return stock->writeCount(sessionId, item);
    };
    co_await writeCounting(std::move(write), variantId);
}

QCoro::Task<> StockTakeActiveNotifier::addToCount(QString variantId, qint64 units)
{
    StockTakeItem item;
    qint64 added = units;
    bool countedBefore = false;
    const auto change = [units, &added, &countedBefore](StockTakeItem& next, const QDateTime& at) {
        countedBefore = next.countedAt.has_value();
        const qint64 before = next.countedQty.value_or(0);
        // Limits a minus to what is there: with 2 counted and -3 asked, -2 is added and the count
        // is 0. The store is sent this limited number, so both sides take off the same. A minus on
        // an uncounted item adds 0, yet still marks it as counted with 0.
        added = std::max(units, -before);
        counted(next, before + added, at);
    };
    if (!changeItem(variantId, change, Counting{.joinsHistory = units > 0, .labels = true}, &item))
        co_return;
    StoreWrite write = [item = firstCountOnly(item, countedBefore), added](Repository stock, QString sessionId) {
        return stock->addToCount(sessionId, item, added);
    };
    co_await writeCounting(std::move(write), variantId);
}

// Remembers the held quantity before clearing it, 0 if there was none, because the write takes
// back that number: a count of 7 is sent as 7. The time of the first count is left in the item.
QCoro::Task<> StockTakeActiveNotifier::markPending(QString variantId)
{
    StockTakeItem item;
    qint64 count = 0;
    const auto change = [&count](StockTakeItem& next, const QDateTime&) {
        count = next.countedQty.value_or(0);
        next.status = StockTakeItemStatus::pending;
        next.countedQty.reset();
    };
    if (!changeItem(variantId, change, Counting{}, &item))
        co_return;
    // What this device counted is taken back; a count another device adds meanwhile
    // stands.
    StoreWrite write = [item, count](Repository stock, QString sessionId) {
        return stock->takeBack(sessionId, item, count);
    };
    co_await writeCounting(std::move(write), variantId);
}

// Changes the status alone; a quantity already counted stays in the held item.
QCoro::Task<> StockTakeActiveNotifier::markSkipped(QString variantId)
{
    StockTakeItem item;
    const auto change = [](StockTakeItem& next, const QDateTime&) { next.status = StockTakeItemStatus::skipped; };
    if (!changeItem(variantId, change, Counting{}, &item))
        co_return;
    StoreWrite write = [item](Repository stock, QString sessionId) { return stock->writeSkipped(sessionId, item); };
    co_await writeCounting(std::move(write), variantId);
}

// Each call uses up one history entry and takes off one unit, however many that entry added: a
// count of 3 goes to 2, then 1, then pending. It changes the item itself instead of using
// changeItem, so the device that counted it stays recorded while a count remains.
QCoro::Task<> StockTakeActiveNotifier::undoLastScan()
{
    const StockTakeActiveState* current = held();
    if (!current || current->scanHistory.isEmpty())
        co_return;
    const QString variantId = current->scanHistory.last();
    const std::optional<qsizetype> at = current->items.indexOf(variantId);
    if (!at)
        co_return;
    const QDateTime moment = now();
    StockTakeItem item = current->items.at(*at);
    // The item as it stands with no count: what an undo of a count below 2 leaves.
    StockTakeItem emptied = item;
    emptied.status = StockTakeItemStatus::pending;
    emptied.countedQty.reset();
    emptied.countedAt.reset();
    emptied.countedByDevice.reset();
    emptied.correctionApplied = false;
    emptied.correctionAppliedAt.reset();
    emptied.updatedAt = moment;
    const qint64 counted = item.countedQty.value_or(0);
    // Covers a count of 0 or none as well as 1, so the quantity cannot fall below zero.
    if (counted < 2) {
        item = emptied;
    } else {
        item.countedQty = counted - 1;
        item.updatedAt = moment;
    }
    const auto record = std::make_shared<const StockTakeItem>(item);
    StockTakeActiveState next = *current;
    next.items = current->items.replaced(QList<std::pair<qsizetype, StockTakeItemRecord>>{{*at, record}});
    next.session.countedItemCount = next.items.countedCount();
    next.scanHistory.removeLast();
    noteUnconfirmed(record);
    publish(std::move(next));
    // The store gets the emptied item and 1 in both branches, so the write does not depend on the
    // count held here.
    StoreWrite write = [emptied](Repository stock, QString sessionId) { return stock->takeBack(sessionId, emptied, 1); };
    co_await writeCounting(std::move(write), variantId);
}

QCoro::Task<> StockTakeActiveNotifier::addCycleCountItem(StockTakeItem item)
{
    const StockTakeActiveState* current = held();
    // indexOf gives an optional, so a variant found at position 0 also counts as present and is
    // not added twice.
    if (!current || current->items.indexOf(item.variantId))
        co_return;
    StockTakeActiveState next = *current;
    next.items = current->items.appended(item);
    next.session.totalItemCount = current->items.size() + 1;
    next.session.countedItemCount = next.items.countedCount();
    noteUnconfirmed(item);
    aligned_ = false; // held at the end until the live list has it in its place
    publish(std::move(next));
    // Another device may have added the variant first: its item stands, and the count
    // this device makes next adds to it.
    StoreWrite write = [item](Repository stock, QString sessionId) -> QCoro::Task<> {
        co_await stock->addCycleCountItem(sessionId, item);
    };
    QStringList changed{item.variantId};
    // Goes to inTurn directly: the new item is pending, so it neither changes the counter nor
    // needs a letter. The caller's following count queues behind it and finds the item stored.
    co_await inTurn(std::move(write), std::move(changed));
}

} // namespace ravelin
