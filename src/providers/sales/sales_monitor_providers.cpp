/*
 * Polls the store for recent orders, turns unseen ones into alerts with the shop's stock, and
 * takes alerts away some time after they are dismissed. A build resets the bookkeeping and sets up
 * the listeners; didBuild then starts a chain in which the end of one poll times the next.
 * Dismissals made here are written to the shared repository, those made elsewhere arrive through a
 * stream, and both mark the alert and start its removal timer. Polls and reveals compare the
 * generation after each wait, and drop their answer once a later build has begun.
 */
#include "providers/sales/sales_monitor_providers.h"

#include "models/sales/bar_move_plan.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/people/shop_hours_provider.h"
#include "providers/sales/dismissed_alerts_provider.h"
#include "providers/sales/sale_news.h"
#include "providers/sales/sales_repositories.h"
#include "providers/sales/sales_settings.h"
#include "providers/store_id_provider.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {

namespace limits = sales_monitor_limits;

const QString kNoShopLocation = QStringLiteral("No shop location set");
const QString kNotConnected = QStringLiteral("Shopify not connected");
const QString kNoInventoryItem = QStringLiteral("Could not find inventory details \u2014 check Shopify connection");

// An empty id counts as no location, so callers have a single case to test.
std::optional<QString> presentLocation(const std::optional<QString>& id)
{
    if (id && !id->isEmpty())
        return id;
    return std::nullopt;
}

// The orders whose move to the bar this device began and has not finished.
QSet<QString> openBarMoveOrders(state::ProviderContainer& container)
{
    QSet<QString> orders;
    for (const OperationEntry& entry : container.read(operationJournalProvider)->entriesOf(BarMovePlan::kJournalKind)) {
        if (entry.isOpen())
            orders.insert(entry.id);
    }
    return orders;
}

} // namespace

// The timers' callbacks hold a bare pointer to this object, so they are cancelled before it goes.
SalesMonitorNotifier::~SalesMonitorNotifier() { stop(); }

SalesMonitorState SalesMonitorNotifier::build(state::Ref& ref)
{
    // A rebuild runs on the same object, so the timers and the connection of the run before must
    // end first.
    stop();
    // Coroutines still suspended from an earlier build see by this number that they are out of
    // date.
    ++generation_;
    container_ = &ref.container();
    // Each setting is watched, so changing one builds the monitor anew: the alerts are emptied and
    // the polling starts over.
    enabled_ = ref.watch(salesMonitorEnabledProvider);
    interval_ = ref.watch(salesMonitorIntervalProvider);
    outOfHoursInterval_ = ref.watch(salesMonitorOutOfHoursIntervalProvider);
    lookbackHours_ = ref.watch(salesMonitorLookbackProvider);
    remindersEnabled_ = ref.watch(salesAlertReminderEnabledProvider);
    reminderInterval_ = ref.watch(salesAlertReminderIntervalProvider);
    reminderMax_ = ref.watch(salesAlertReminderMaxCountProvider);
    // The value is not needed here; watching it makes a change of the shop hours rebuild the
    // monitor, which times the polls afresh.
    ref.watch(shopHoursConfigProvider);
    seenOrders_.clear();
    sharedDismissed_.clear();
    nextCutOff_.reset();
    lastReceived_.clear();
    lastResumePoll_.reset();
    movingOrders_.clear();
    const platform::OneShotTimerFactory timers = ref.read(timerFactoryProvider);
    if (!pollTimer_)
        pollTimer_ = timers();
    if (!reminderTimer_)
        reminderTimer_ = timers();
    // The cast gives null in a process without a GUI application, which then has no polls on
    // resuming.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        lifecycle_ = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationActive)
                onResumed();
        });
    }
    // Alerts made before a location was known can lack their stock. It is filled in when the
    // location goes from none or empty to a real one; a change from one location to another does
    // not come this way.
    ref.listen(shopLocationIdProvider, [this](const std::optional<std::optional<QString>>& before, const std::optional<QString>& after) {
        if ((!before || !presentLocation(*before)) && presentLocation(after))
            platform::startDetached(fillUnknownStock(), QStringLiteral("sales-monitor-stock"));
    });
    ref.listen(
        dismissedAlertsStreamProvider,
        [this](const auto&, const state::AsyncValue<QSet<QString>>& next) {
            // With no value or an empty set nothing is applied, and the ids already in
            // sharedDismissed_ stay.
            if (const QSet<QString>* ids = next.valueOrNull(); ids && !ids->isEmpty())
                applySharedDismissals(*ids);
        },
        true);
    return {};
}

// Kept apart from build because the polling reads and sets the state that build returns.
void SalesMonitorNotifier::didBuild(state::Ref&)
{
    if (!enabled_)
        return;
    pollTimer_->cancel();
    reminderTimer_->cancel();
    reminderCount_ = 0;
    platform::startDetached(startRunning(generation_), QStringLiteral("sales-monitor"));
}

// Also runs at the start of the first build, when no timer has been made yet, hence the null
// tests. The poll and reminder timers are kept for the next build; the removal timers are dropped.
void SalesMonitorNotifier::stop()
{
    if (pollTimer_)
        pollTimer_->cancel();
    if (reminderTimer_)
        reminderTimer_->cancel();
    for (const auto& timer : std::as_const(removalTimers_))
        timer->cancel();
    removalTimers_.clear();
    disconnect(lifecycle_);
}

// Needs the container that build sets, so this and the methods that use it must not run before the
// first build.
QDateTime SalesMonitorNotifier::now() const { return container_->read(clockProvider)(); }

bool SalesMonitorNotifier::inHours() const { return container_->read(shopHoursConfigProvider).isOpenAt(now()); }

// 0 hours means since local midnight, and a negative setting is raised to 0 and so means the same.
// At 14:00 a setting of 6, if within the limit, gives 08:00, and 0 gives 00:00 of that day.
QDateTime SalesMonitorNotifier::lookbackStart() const
{
    const qint64 hours = std::clamp<qint64>(lookbackHours_, 0, limits::kMostLookbackHours);
    const QDateTime t = now();
    if (hours == 0)
        return QDateTime(t.toLocalTime().date(), QTime(0, 0));
    return t.addSecs(-hours * 3600);
}

// Loads the shared dismissals before the first poll, so that orders already dealt with on another
// device count as seen when its alerts are built.
QCoro::Task<> SalesMonitorNotifier::startRunning(int generation)
{
    QPointer self(this);
    // Read once the monitor runs: a device without it never reads the journal for it.
    movingOrders_.unite(openBarMoveOrders(*container_));
    const QString storeId = container_->read(storeIdProvider);
    if (!storeId.isEmpty()) {
        try {
            const auto repository = container_->read(dismissedAlertsRepositoryProvider);
            const QSet<QString> dismissed = co_await repository->loadAll();
            // If the generation has moved on, a later build has cleared the sets, and this answer
            // must not refill them.
            if (!self || generation_ != generation)
                co_return;
            sharedDismissed_.unite(dismissed);
        } catch (...) {
            // The shared acknowledgements are a courtesy: without them the monitor runs.
        }
        // Tested again because a failed load also arrives here after a wait, when the object may
        // be gone.
        if (!self || generation_ != generation)
            co_return;
    }
    co_await pollNow(generation);
    // The next poll is timed only once this one has ended, so a slow request delays the chain
    // instead of overlapping with it.
    if (self && generation_ == generation)
        scheduleNextPoll();
}

void SalesMonitorNotifier::scheduleNextPoll()
{
    pollTimer_->cancel();
    if (!enabled_)
        return;
    const bool inHoursPolls = container_->read(shopHoursConfigProvider).watchedAsOpenAt(now());
    // The interval is chosen now for the whole wait ahead, and a setting below the least number of
    // seconds is raised to it.
    const qint64 seconds = std::max(inHoursPolls ? interval_ : outOfHoursInterval_, limits::kLeastPollSeconds);
    const int generation = generation_;
    pollTimer_->start(std::chrono::seconds(seconds), [this, generation] {
        // The pointer and the generation are parameters, not captures: a coroutine keeps its
        // parameters in its own frame, while the captures would die with this temporary lambda at
        // the first suspension.
        platform::startDetached(
            [](QPointer<SalesMonitorNotifier> self, int generation) -> QCoro::Task<> {
                co_await self->pollNow(generation);
                if (self && self->generation_ == generation)
                    self->scheduleNextPoll();
            }(QPointer(this), generation),
            QStringLiteral("sales-monitor"));
    });
}

// A poll on request belongs to the running generation and leaves the timer's schedule as it is.
QCoro::Task<> SalesMonitorNotifier::poll() { return pollNow(generation_); }

// One round: fetch the orders since the cut-off, report news, dismiss what is fulfilled, build
// alerts, lay live stock over them, put them in the list and move the cut-off. It does nothing
// without an orders connection or while isPolling is set, which a reveal sets too.
QCoro::Task<> SalesMonitorNotifier::pollNow(int generation)
{
    QPointer self(this);
    const std::shared_ptr<ShopifyOrdersApi> orders = container_->read(shopifyOrdersApiProvider);
    if (state().isPolling || !orders)
        co_return;
    setState(state().copyWith(std::nullopt, true, std::nullopt, std::nullopt, std::nullopt, true));
    const auto stillOurs = [&] { return self && generation_ == generation; };
    try {
        const std::optional<QString> shop = presentLocation(container_->notifier(shopLocationIdProvider).ensureLoaded());
        // Taken before the request goes out, so an order placed while it is under way falls after
        // the next cut-off.
        const QDateTime sentAt = now();
        // The first poll of a build has no cut-off and uses the lookback setting; later polls
        // start from where the last successful one was sent, with a limit of their own.
        const QDateTime since = nextCutOff_ ? *nextCutOff_ : lookbackStart();
        const int limit = nextCutOff_ ? limits::kMostOrdersPerPoll : ShopifyOrdersApi::kOrdersSincePage;
        const QList<ShopifyOrder> received = co_await orders->getOrdersSince(since, limit);
        // Returns without clearing isPolling, because the state now belongs to a later build or is
        // gone.
        if (!stillOurs())
            co_return;
        // An order the last poll did not bring is news for the sales figures; the first
        // poll's orders are older than the figures read meanwhile.
        QSet<QString> receivedIds;
        for (const ShopifyOrder& order : received)
            receivedIds.insert(order.id);
        // If the last poll brought A and B, then B and C leave C and are news, while B alone
        // leaves nothing and is not.
        const bool news = nextCutOff_ && !(receivedIds - lastReceived_).isEmpty();
        lastReceived_ = receivedIds;
        if (news)
            container_->read(saleNewsProvider)->announce();
        const QSet<QString> fulfilled = fulfilmentAutoDismissOrderIds(received);
        // Goes over a copy, since dismissAlert replaces the list in the state while the loop runs.
        for (const SaleAlert& alert : QList<SaleAlert>(state().alerts)) {
            if (!alert.isDismissed && fulfilled.contains(alert.orderId))
                dismissAlert(alert.id);
        }
        // The alerts are built, with the catalogue's stock as the request goes, in the
        // pass that collects the ids to ask the live stock of; the live answer is laid
        // over them.
        PolledSaleAlerts polled = polledSaleAlerts(received, [this](const QString& id) { return seen(id); }, shop, catalogueIndex());
        // Should this request fail, no order has yet been put in seenOrders_ and the cut-off has
        // not moved, so the next poll asks for the same orders again.
        const QMap<QString, qint64> live = co_await liveShopStock(polled.variantIds, shop);
        if (!stillOurs())
            co_return;
        applyLiveShopStock(polled.alerts, live);
        bool online = false;
        // Must come before the alerts are moved into the state below. Only orders that gave an
        // alert are recorded as seen here.
        for (const SaleAlert& alert : std::as_const(polled.alerts)) {
            seenOrders_.insert(alert.orderId);
            online = online || alert.isOnline;
        }
        // The new alerts go in front of the held list where it lies, once the container
        // has let its copy go, rather than onto a copy of every held alert; the poll then
        // ends as a change of its own, which listeners see beside the state before.
        editState([&](SalesMonitorState& held) { prependSaleAlerts(held.alerts, std::move(polled.alerts)); });
        setState(state().copyWith(std::nullopt, false, now()));
        // Moves only on success. The overlap asks again for a short stretch: were it 30 seconds, a
        // request sent at 10:00:00 would make the next one start from 09:59:30. Orders brought
        // twice are recognised by their ids.
        nextCutOff_ = sentAt.addSecs(-limits::kOverlapSeconds);
        if (online)
            newOnlineSale();
    } catch (...) {
        if (stillOurs())
            setState(state().copyWith(std::nullopt, false, std::nullopt, errorMessage(std::current_exception())));
    }
}

// Without ids, a location or a connection the answer is empty rather than an error, so alerts can
// still be made without live stock.
QCoro::Task<QMap<QString, qint64>> SalesMonitorNotifier::liveShopStock(QStringList variantIds, std::optional<QString> shop)
{
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
    if (variantIds.isEmpty() || !shop || !inventory)
        co_return {};
    co_return co_await inventory->getVariantStockAtLocation(variantIds, *shop);
}

// Puts orders that were seen but are no longer listed back as dismissed alerts, searching the
// whole lookback rather than from the cut-off. It leaves nextCutOff_ and seenOrders_ alone, so the
// polling goes on where it was.
QCoro::Task<> SalesMonitorNotifier::reveal()
{
    QPointer self(this);
    const std::shared_ptr<ShopifyOrdersApi> orders = container_->read(shopifyOrdersApiProvider);
    if (!orders)
        co_return;
    const int generation = generation_;
    const auto stillOurs = [&] { return self && generation_ == generation; };
    setState(state().copyWith(std::nullopt, true, std::nullopt, std::nullopt, std::nullopt, true));
    try {
        const std::optional<QString> shop = presentLocation(container_->notifier(shopLocationIdProvider).ensureLoaded());
        const QList<ShopifyOrder> received = co_await orders->getOrdersSince(lookbackStart(), ShopifyOrdersApi::kOrdersSincePage);
        if (!stillOurs())
            co_return;
        QSet<QString> listed;
        for (const SaleAlert& alert : state().alerts)
            listed.insert(alert.orderId);
        QList<ShopifyOrder> hidden;
        // Unseen orders are left out, as it is for a poll to bring them as new alerts.
        for (const ShopifyOrder& order : received) {
            if (seen(order.id) && !listed.contains(order.id))
                hidden.append(order);
        }
        const QStringList variantIds = saleVariantIds(hidden);
        const QMap<QString, qint64> live = co_await liveShopStock(variantIds, shop);
        if (!stillOurs())
            co_return;
        // Every alert brought back carries the time of this reveal as its dismissal time.
        const QDateTime dismissedAt = now();
        const CatalogueVariantIndex& index = catalogueIndex();
        QList<SaleAlert> alerts = state().alerts;
        // Built again because the list may have changed during the stock request; an order listed
        // in the meantime must not appear twice.
        listed.clear();
        for (const SaleAlert& alert : alerts)
            listed.insert(alert.orderId);
        for (const ShopifyOrder& order : hidden) {
            std::optional<SaleAlert> alert = saleAlertOf(order, shop, live, index);
            if (alert && !listed.contains(order.id))
                alerts.append(alert->copyWith(std::nullopt, true, dismissedAt));
        }
        // Newest first; alerts of the same time keep their order, those already listed before
        // those just added.
        std::stable_sort(alerts.begin(), alerts.end(), [](const SaleAlert& a, const SaleAlert& b) { return a.createdAt > b.createdAt; });
        setState(state().copyWith(std::move(alerts), false, now()));
    } catch (...) {
        if (stillOurs())
            setState(state().copyWith(std::nullopt, false, std::nullopt, errorMessage(std::current_exception())));
    }
}

// A shared dismissal does not hide an order whose move to the bar is still open on this device, so
// its alert can come up again. Once the order is in seenOrders_, it counts as seen all the same.
bool SalesMonitorNotifier::seen(const QString& orderId) const
{
    return seenOrders_.contains(orderId) || (sharedDismissed_.contains(orderId) && !movingOrders_.contains(orderId));
}

// Coming to the front repeatedly within the least number of seconds polls once. The extra poll
// does not touch the timer of the regular chain.
void SalesMonitorNotifier::onResumed()
{
    if (!enabled_)
        return;
    const QDateTime t = now();
    if (lastResumePoll_ && lastResumePoll_->secsTo(t) < limits::kLeastResumeSeconds)
        return;
    lastResumePoll_ = t;
    platform::startDetached(pollNow(generation_), QStringLiteral("sales-monitor"));
}

// The index is rebuilt only when the catalogue or the shop differs from what it was made for. The
// reference is to the one held index, which a later call may replace, so do not keep it across a
// co_await.
const CatalogueVariantIndex& SalesMonitorNotifier::catalogueIndex()
{
    const Catalogue catalogue = container_->read(allProductsUnfilteredProvider).valueOr({});
    const QString shop = container_->notifier(shopLocationIdProvider).state().value_or(QString());
    if (!catalogueIndex_.indexes(catalogue, shop))
        catalogueIndex_ = CatalogueVariantIndex(catalogue, shop);
    return catalogueIndex_;
}

void SalesMonitorNotifier::setAlerts(QList<SaleAlert> alerts) { setState(state().copyWith(std::move(alerts))); }

// Dismissed alerts stay in the list, marked with the time, so that undoAlert can still take them
// back until their timer removes them.
void SalesMonitorNotifier::markDismissed(const QSet<QString>& alertIds, const QDateTime& at)
{
    QList<SaleAlert> alerts = state().alerts;
    for (SaleAlert& alert : alerts) {
        if (alertIds.contains(alert.id))
            alert = alert.copyWith(std::nullopt, true, at);
    }
    setState(state().copyWith(std::move(alerts)));
    for (const QString& id : alertIds)
        scheduleRemoval(id);
    cancelRemindersIfAllAcknowledged();
}

// Takes a function rather than a started task, so that without a store id the write is never
// begun. The caller does not wait for it: the local state has already changed.
void SalesMonitorNotifier::writeShared(std::function<QCoro::Task<>()> write, const char* what)
{
    if (container_->read(storeIdProvider).isEmpty())
        return;
    platform::startDetached(write(), QString::fromLatin1(what));
}

void SalesMonitorNotifier::dismissAlert(const QString& alertId)
{
    const auto found = std::find_if(state().alerts.cbegin(), state().alerts.cend(), [&](const SaleAlert& a) { return a.id == alertId; });
    // The order id is copied now because markDismissed replaces the list that the iterator points
    // into. Alerts are marked by alert id, while the shared record goes by order id.
    const std::optional<QString> orderId = found == state().alerts.cend() ? std::nullopt : std::optional(found->orderId);
    markDismissed({alertId}, now());
    if (orderId) {
        const auto repository = container_->read(dismissedAlertsRepositoryProvider);
        writeShared([repository, id = *orderId] { return repository->dismiss(id); }, "sales-alert-dismiss");
    }
}

void SalesMonitorNotifier::dismissAll()
{
    QSet<QString> alertIds;
    QStringList orderIds;
    for (const SaleAlert& alert : state().alerts) {
        // Alerts dismissed earlier are skipped, so they keep their time and their running removal
        // timer.
        if (!alert.isDismissed) {
            alertIds.insert(alert.id);
            orderIds.append(alert.orderId);
        }
    }
    markDismissed(alertIds, now());
    if (!orderIds.isEmpty()) {
        const auto repository = container_->read(dismissedAlertsRepositoryProvider);
        writeShared([repository, orderIds] { return repository->dismissMany(orderIds); }, "sales-alert-dismiss");
    }
}

void SalesMonitorNotifier::applySharedDismissals(const QSet<QString>& orderIds)
{
    // Replaced, not united, so an order whose dismissal was undone elsewhere leaves the set with
    // the next non-empty answer.
    sharedDismissed_ = orderIds;
    const QSet<QString> alertIds = alertsDismissedBy(state().alerts, orderIds, movingOrders_);
    // Only marks the alerts; going through dismissAlert would write back to the repository what
    // has just come from it.
    if (!alertIds.isEmpty())
        markDismissed(alertIds, now());
}

void SalesMonitorNotifier::scheduleRemoval(const QString& alertId)
{
    // A second dismissal starts the wait afresh, and the older timer must not fire and remove the
    // alert early.
    if (const auto held = removalTimers_.take(alertId))
        held->cancel();
    // While hidden alerts are shown none is removed; setShowHidden starts the timers when they are
    // hidden again.
    if (state().showHidden)
        return;
    std::shared_ptr<platform::OneShotTimer> timer = container_->read(timerFactoryProvider)();
    removalTimers_.insert(alertId, timer);
    timer->start(std::chrono::seconds(limits::kRemovalSeconds), [this, alertId] { removeAlert(alertId); });
}

void SalesMonitorNotifier::removeAlert(const QString& alertId)
{
    // The timer that calls this is dropped after it returns, not while it runs.
    if (auto timer = removalTimers_.take(alertId))
        QMetaObject::invokeMethod(this, [timer] {}, Qt::QueuedConnection);
    if (state().showHidden)
        return;
    QList<SaleAlert> alerts = state().alerts;
    alerts.removeIf([&](const SaleAlert& a) { return a.id == alertId; });
    setState(state().copyWith(std::move(alerts)));
}

void SalesMonitorNotifier::undoAlert(const QString& alertId)
{
    // Cancelled first, or the timer would still remove the alert that is being taken back.
    if (const auto held = removalTimers_.take(alertId))
        held->cancel();
    std::optional<QString> orderId;
    QList<SaleAlert> alerts = state().alerts;
    for (SaleAlert& alert : alerts) {
        if (alert.id == alertId) {
            orderId = alert.orderId;
            alert = alert.copyWith(std::nullopt, false, std::nullopt, true);
        }
    }
    setState(state().copyWith(std::move(alerts)));
    // When the alert has already left the list its order is unknown, and neither the seen orders
    // nor the shared record are changed.
    if (!orderId)
        return;
    seenOrders_.remove(*orderId);
    sharedDismissed_.remove(*orderId);
    const auto repository = container_->read(dismissedAlertsRepositoryProvider);
    writeShared([repository, id = *orderId] { return repository->undoDismiss(id); }, "sales-alert-undo");
}

QCoro::Task<> SalesMonitorNotifier::setShowHidden(bool value)
{
    if (value == state().showHidden)
        co_return;
    if (value) {
        for (const auto& timer : std::as_const(removalTimers_))
            timer->cancel();
        removalTimers_.clear();
        // Set before the reveal waits, so a dismissal that arrives meanwhile starts no removal
        // timer.
        setState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
        co_await reveal();
        co_return;
    }
    // Must precede the loop, since scheduleRemoval does nothing while showHidden is set. The
    // dismissed alerts then leave after the usual delay, not at once.
    setState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false));
    for (const SaleAlert& alert : state().alerts) {
        if (alert.isDismissed)
            scheduleRemoval(alert.id);
    }
}

QCoro::Task<> SalesMonitorNotifier::fillUnknownStock()
{
    QPointer self(this);
    const std::optional<QString> shop = presentLocation(container_->notifier(shopLocationIdProvider).state());
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
    if (!shop || !inventory)
        co_return;
    QStringList unknown;
    for (const SaleAlert& alert : state().alerts) {
        for (const SaleAlertItem& item : alert.items) {
            // A stock of -1 stands for unknown; each such variant is asked for once, however many
            // alerts hold it.
            if (item.shopStock == -1 && item.variantId && !unknown.contains(*item.variantId))
                unknown.append(*item.variantId);
        }
    }
    if (unknown.isEmpty())
        co_return;
    const QMap<QString, qint64> found = co_await inventory->getVariantStockAtLocation(unknown, *shop);
    if (!self || found.isEmpty())
        co_return;
    // The list is read afresh after the wait, so changes made meanwhile are kept, and -1 is tested
    // again so that a stock learnt since is not overwritten.
    QList<SaleAlert> alerts = self->state().alerts;
    for (SaleAlert& alert : alerts) {
        for (SaleAlertItem& item : alert.items) {
            if (item.shopStock == -1 && item.variantId && found.contains(*item.variantId))
                item.shopStock = found.value(*item.variantId);
        }
    }
    self->setState(self->state().copyWith(std::move(alerts)));
}

// Looks in the catalogue first and asks the store only for the rest, so a missing connection is an
// error only when something is missing. A variant neither can resolve is absent from the result,
// which the caller must test for.
QCoro::Task<QMap<QString, QString>> SalesMonitorNotifier::inventoryItemsOf(QStringList variantIds)
{
    QMap<QString, QString> items;
    QStringList missing;
    const CatalogueVariantIndex& index = catalogueIndex();
    for (const QString& id : variantIds) {
        if (const std::optional<QString> item = index.inventoryItemOf(id))
            items.insert(id, *item);
        else if (!missing.contains(id))
            missing.append(id);
    }
    if (missing.isEmpty())
        co_return items;
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
    if (!inventory)
        throw Error(kNotConnected);
    const QMap<QString, QString> asked = co_await inventory->getVariantInventoryItemIds(std::move(missing));
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        if (!it.value().isEmpty())
            items.insert(it.key(), it.value());
    }
    co_return items;
}

// Sets the shop's stock of one variant to the quantity itself, not by a difference. Failures are
// thrown to the caller, and the alert is changed only after the store's request has succeeded.
QCoro::Task<> SalesMonitorNotifier::updateAlertItemStock(QString alertId, QString variantId, qint64 quantity)
{
    QPointer self(this);
    const std::optional<QString> shop = presentLocation(container_->notifier(shopLocationIdProvider).ensureLoaded());
    if (!shop)
        throw Error(kNoShopLocation);
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_->read(shopifyInventoryApiProvider);
    if (!inventory)
        throw Error(kNotConnected);
    QStringList wanted{variantId};
    const QMap<QString, QString> items = co_await inventoryItemsOf(std::move(wanted));
    if (!self)
        co_return;
    const QString item = items.value(variantId);
    if (item.isEmpty())
        throw Error(kNoInventoryItem);
    QList<StockLevelToSet> levels{{item, *shop, quantity, std::nullopt}};
    co_await inventory->setInventoryLevels(std::move(levels));
    if (self)
        self->patchAlertItemStock(alertId, variantId, quantity);
}

// Changes each line of the variant in this one alert; other alerts that hold the same variant keep
// their figure.
void SalesMonitorNotifier::patchAlertItemStock(const QString& alertId, const QString& variantId, qint64 quantity)
{
    QList<SaleAlert> alerts = state().alerts;
    for (SaleAlert& alert : alerts) {
        if (alert.id != alertId)
            continue;
        for (SaleAlertItem& sold : alert.items) {
            if (sold.variantId == variantId)
                sold.shopStock = quantity;
        }
    }
    setState(state().copyWith(std::move(alerts)));
}

const state::NotifierProvider<SalesMonitorNotifier> salesMonitorProvider(QStringLiteral("salesMonitorProvider"));

// Derived from the monitor's state, so no code has to keep a separate count in step.
const state::Provider<int> unreadAlertCountProvider(
    QStringLiteral("unreadAlertCountProvider"), [](state::Ref& ref) { return int(ref.watch(salesMonitorProvider).unreadCount()); });

} // namespace ravelin
