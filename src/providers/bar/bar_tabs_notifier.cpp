/*
 * Keeps the program's list of open bar tabs in step with the online store, the device's box and
 * the other devices. build() takes the store client and listens for change signals, and didBuild()
 * starts load(), which merges the store's listing or falls back to the box. Later signals lead to
 * refresh(), which merges again. Changes to the list mostly pass through setTabs(), which saves
 * and shows it; replaceTab() only shows it. Results that come back after a rebuild are recognised
 * by generation_ and dropped.
 */
#include "providers/bar/bar_tabs_notifier.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/bar/bar_repositories.h"
#include "providers/bar/bar_tab_sync_signal_provider.h"
#include "providers/bar/shopify_draft_orders_api_provider.h"
#include "providers/box_reads.h"
#include "providers/device_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/bar/firestore_bar_tab_sync_repository.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "state/provider_container.h"
#include "utils/turn_queue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

namespace ravelin {

namespace {

// Where failures of the box, the background loads and the change signal are logged.
const QString kSource = QStringLiteral("bar-tabs");

// This device's own signals, kept to tell their echo from another device's signal.
constexpr qsizetype kOwnSignalsKept = 32;

// All or nothing: a single entry that is not an object fails the whole text, and cachedTabs() then
// has it set aside instead of showing part of a list.
QList<DraftOrder> tabsFromJsonText(const QByteArray& text)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        throw Error(QStringLiteral("The stored bar tabs are not a list."));
    QList<DraftOrder> tabs;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            throw Error(QStringLiteral("A stored bar tab is not an object."));
        tabs.append(DraftOrder::fromJson(value.toObject()));
    }
    return tabs;
}

QString tabsToJsonText(const QList<DraftOrder>& tabs)
{
    QJsonArray array;
    for (const DraftOrder& tab : tabs)
        array.append(tab.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// merge() uses this to carry over the tabs that no store listing can contain.
QList<DraftOrder> localOnly(const QList<DraftOrder>& tabs)
{
    QList<DraftOrder> out;
    for (const DraftOrder& tab : tabs) {
        if (tab.isLocal())
            out.append(tab);
    }
    return out;
}

} // namespace

const state::NotifierProvider<BarTabsNotifier> barTabsProvider(QStringLiteral("barTabsProvider"));

BarTabsNotifier::BarTabsNotifier() : writer_(kSource) {}

BarTabsNotifier::~BarTabsNotifier() = default;

state::AsyncValue<QList<DraftOrder>> BarTabsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // Watched, so a new client rebuilds the notifier and loads again. The signal below is only
    // listened to, so it leads to a refresh without a rebuild.
    draftOrders_ = ref.watch(shopifyDraftOrdersApiProvider);
    ref.listen(barTabSyncSignalProvider,
        [this](const std::optional<state::AsyncValue<QString>>&, const state::AsyncValue<QString>& next) {
            if (next.isData())
                onSignal(*next.value());
        });
    // The tabs themselves come later, from the load() that didBuild() starts.
    return state().reloading();
}

void BarTabsNotifier::didBuild(state::Ref&)
{
    // Each build gets its own number; a load or refresh begun under an earlier one sees the
    // difference and leaves the state alone.
    const int generation = ++generation_;
    loading_ = true;
    platform::startDetached(load(generation, draftOrders_), kSource);
}

QCoro::Task<> BarTabsNotifier::load(int generation, std::shared_ptr<ShopifyDraftOrdersApi> draftOrders)
{
    const QPointer<BarTabsNotifier> self(this);
    std::optional<QList<DraftOrder>> fetched;
    QString failure;
    // Without a client nothing is fetched and nothing logged: the tabs in the box are simply
    // shown.
    if (draftOrders) {
        try {
            fetched = co_await draftOrders->getOpenBarTabs();
        } catch (...) {
            failure = errorMessage(std::current_exception());
        }
    }
    // An outdated load leaves loading_ set, because the newer load is still running and clears it
    // itself.
    if (!self || self->generation_ != generation)
        co_return;
    if (fetched) {
        // Merged as a refresh is: a tab this device created in the store while the
        // listing was on its way is not in it, and stays.
        self->merge(*fetched);
    } else {
        const QList<DraftOrder> cached = self->cachedTabs();
        if (draftOrders)
            platform::CrashLog::record(
                QStringLiteral("The open bar tabs could not be read; the tabs kept on this device are shown: ") + failure,
                QString(), kSource);
        // Shown as data, not as an error, unlike a failed refresh(): the tabs kept here stay
        // usable when the first read fails.
        self->setState(state::AsyncValue<QList<DraftOrder>>::data(cached));
    }
    self->loading_ = false;
    // The flag is cleared before the refresh starts, so several requests made during one load end
    // in a single refresh.
    if (std::exchange(self->refreshAfterLoad_, false))
        platform::startDetached(self->refresh(), kSource);
}

void BarTabsNotifier::onSignal(const QString& signalId)
{
    // The echo of a signal written here needs no refresh, as the change is already in this list.
    if (signalId.isEmpty() || ownSignals_.contains(signalId))
        return;
    // Not from inside the container's change propagation that delivered the signal.
    QTimer::singleShot(0, this, [this] { platform::startDetached(refresh(), kSource); });
}

QCoro::Task<> BarTabsNotifier::refresh()
{
    if (loading_) {
        // The caller resumes at once here, before the list has been reloaded.
        refreshAfterLoad_ = true;
        co_return;
    }
    // A local copy keeps this client alive through the waits, even if a rebuild replaces
    // draftOrders_ meanwhile.
    const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = draftOrders_;
    if (!draftOrders)
        co_return;
    const QPointer<BarTabsNotifier> self(this);
    const int generation = generation_;
    try {
        const QList<DraftOrder> listed = co_await draftOrders->getOpenBarTabs();
        if (!self || self->generation_ != generation)
            co_return;
        // A tab created here that the listing lacks may be lagging behind in the
        // store's search, or closed by another device since: the store is asked.
        const QStringList unlisted = self->pruneRecentlyCreated(listed);
        QStringList closed;
        for (const QString& id : unlisted) {
            const std::optional<DraftOrder> held = co_await draftOrders->getBarTab(id);
            // Say A and B were created here and are not listed: if the store still has A open but
            // B completed, only B goes into `closed`. A failed question ends in the error state
            // below, with no merge.
            if (!held || held->status != DraftOrder::kOpen)
                closed.append(id);
        }
        if (!self || self->generation_ != generation)
            co_return;
        for (const QString& id : closed)
            self->recentlyCreated_.remove(id);
        self->merge(listed);
    } catch (...) {
        if (self && self->generation_ == generation)
            self->setState(state::AsyncValue<QList<DraftOrder>>::error(errorMessage(std::current_exception())));
    }
}

void BarTabsNotifier::merge(QList<DraftOrder> listed)
{
    // Read after the waits, so that a tab opened while the listing was on its way is included.
    const QList<DraftOrder> current = currentTabs();
    QHash<QString, QString> localIds;
    for (const DraftOrder& tab : current) {
        if (!tab.isLocal())
            localIds.insert(tab.id, tab.localId);
    }
    for (DraftOrder& tab : listed) {
        // A known tab gets its local id back, so that calls holding that id still find it, and
        // line changes the store has not answered yet are laid over the listed lines.
        if (const auto known = localIds.constFind(tab.id); known != localIds.constEnd())
            tab = withShownChanges(tab.withLocalId(*known));
    }
    // Has to run before the loop below: a listed tab still in recentlyCreated_ would appear twice,
    // once from `current` and once from `listed`.
    pruneRecentlyCreated(listed);
    QList<DraftOrder> next = localOnly(current);
    for (const DraftOrder& tab : current) {
        if (!tab.isLocal() && recentlyCreated_.contains(tab.id))
            next.append(tab);
    }
    // With current [L, S1, S2], L on this device only and S2 just created here, a listing of [S3,
    // S1] gives [L, S2, S3, S1]. Had S1 not been listed, it would be gone.
    setTabs(next + listed);
}

QStringList BarTabsNotifier::pruneRecentlyCreated(const QList<DraftOrder>& listed)
{
    QSet<QString> listedIds;
    for (const DraftOrder& tab : listed)
        listedIds.insert(tab.id);
    const QDateTime now = container_->read(clockProvider)();
    for (auto entry = recentlyCreated_.begin(); entry != recentlyCreated_.end();) {
        // Created 120 s ago, a tab is still remembered; at 121 s it is forgotten. erase() gives
        // the next entry, so the iterator is advanced only in the other branch.
        if (listedIds.contains(entry.key()) || entry.value().secsTo(now) > kRecentlyCreatedSeconds)
            entry = recentlyCreated_.erase(entry);
        else
            ++entry;
    }
    return recentlyCreated_.keys();
}

QList<DraftOrder> BarTabsNotifier::currentTabs()
{
    if (const QList<DraftOrder>* held = state().valueOrNull())
        return *held;
    return cachedTabs();
}

QList<DraftOrder> BarTabsNotifier::cachedTabs()
{
    // After the first read the box is not read again; saveToCache() keeps this copy current.
    if (boxed_)
        return *boxed_;
    QList<DraftOrder> tabs;
    if (const auto stored = readBox(*container_, kBox, kDataKey, kSource)) {
        tabs = decodeOrSetAside<QList<DraftOrder>>(writer_, *stored, kDataKey, kSource, tabsFromJsonText)
                   .value_or(QList<DraftOrder>());
    }
    boxed_ = tabs;
    return tabs;
}

void BarTabsNotifier::saveToCache(const QList<DraftOrder>& tabs)
{
    // Set before the box is opened, so that cachedTabs() gives the newest list even when there is
    // no box to write to.
    boxed_ = tabs;
    const std::optional<platform::Box> box = openBox(*container_, kBox);
    if (!box)
        return;
    platform::BoxBatch batch;
    batch.put(kDataKey, tabsToJsonText(tabs));
    writer_.apply(*box, std::move(batch));
}

void BarTabsNotifier::setTabs(QList<DraftOrder> tabs)
{
    // Saved first, because the next line moves the list into the state.
    saveToCache(tabs);
    setState(state::AsyncValue<QList<DraftOrder>>::data(std::move(tabs)));
}

void BarTabsNotifier::replaceTab(const QString& localId, const DraftOrder& tab)
{
    QList<DraftOrder> tabs = currentTabs();
    const auto at = std::find_if(tabs.begin(), tabs.end(), [&](const DraftOrder& t) { return t.localId == localId; });
    // The tab was removed while the answer was on its way; it must not come back.
    if (at == tabs.end())
        return;
    *at = tab;
    // A refresh that ran while the store created this tab may have listed it already,
    // under a local id of its own.
    if (!tab.isLocal()) {
        // If the tab "a" comes back as store id 7 while a refresh has listed 7 under "b", "b" is
        // dropped and "a" stays, the id that the calls under way are using.
        tabs.erase(std::remove_if(tabs.begin(), tabs.end(),
                       [&](const DraftOrder& t) { return t.id == tab.id && t.localId != tab.localId; }),
            tabs.end());
    }
    setState(state::AsyncValue<QList<DraftOrder>>::data(std::move(tabs)));
}

DraftOrder BarTabsNotifier::withItems(const DraftOrder& tab, const QString& localId, Lines lines)
{
    DraftOrder copy = tab.withLocalId(localId);
    copy.lineItems = std::move(lines);
    return copy;
}

void BarTabsNotifier::removeTab(const QString& localId)
{
    QList<DraftOrder> tabs = currentTabs();
    tabs.removeIf([&](const DraftOrder& t) { return t.localId == localId; });
    setTabs(std::move(tabs));
    // A queue with line changes still waiting is left in place, since they take their turns from
    // it.
    if (const auto queue = lineQueues_.constFind(localId); queue != lineQueues_.constEnd() && (*queue)->idle())
        lineQueues_.erase(queue);
}

void BarTabsNotifier::signalChange()
{
    const QString storeId = container_->read(storeIdProvider);
    if (storeId.isEmpty())
        return;
    const QString signalId = platform::uuidV4();
    // Noted before the write starts, because the echo can arrive before the write has reported
    // back. The 33rd id pushes out the oldest.
    ownSignals_.append(signalId);
    if (ownSignals_.size() > kOwnSignalsKept)
        ownSignals_.removeFirst();
    const auto repository = container_->read(barTabSyncRepositoryProvider);
    platform::startDetached(
        [](std::shared_ptr<FirestoreBarTabSyncRepository> repository, QString signalId) -> QCoro::Task<> {
            // The other devices then see the change at their next refresh.
            try {
                co_await repository->signalChange(signalId);
            } catch (...) {
                platform::CrashLog::record(QStringLiteral("The bar tab change signal could not be written: ")
                        + errorMessage(std::current_exception()),
                    QString(), kSource);
            }
        }(repository, signalId),
        kSource);
}

std::shared_ptr<ShopifyDraftOrdersApi> BarTabsNotifier::draftOrdersApi() const
{
    if (!draftOrders_)
        throw Error(kNotConnectedMessage);
    return draftOrders_;
}

DraftOrder BarTabsNotifier::findTab(const QString& localId) const
{
    // Looks only at the state, without currentTabs()'s fallback to the box, so with no list held
    // it fails for any id.
    for (const DraftOrder& tab : state().valueOr({})) {
        if (tab.localId == localId)
            return tab;
    }
    throw Error(QStringLiteral("There is no open tab %1 on this device.").arg(localId));
}

DraftOrder BarTabsNotifier::tabInStore(const QString& localId) const
{
    DraftOrder tab = findTab(localId);
    // Checked before the store is asked, because a local tab's id is not a draft-order id.
    if (tab.isLocal())
        throw Error(kLocalOnlyMessage);
    return tab;
}

} // namespace ravelin
