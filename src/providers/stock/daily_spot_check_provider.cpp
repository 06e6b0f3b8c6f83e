/*
 * Makes the spot checks of the day, one location after another, inside a single coroutine. A run
 * waits for its turn in the shared queue, then reads the settings, the clock, the session list and
 * the catalogue cache, and ends early when the store, the settings or the day rule it out. For
 * each location left it deletes an empty session if there is one and has the active stock take
 * notifier create a new one. Since the notifier can be destroyed during a wait, the run tests its
 * guarded pointer before using it again.
 */
#include "providers/stock/daily_spot_check_provider.h"

#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_take_active_provider.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "state/provider_container.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<DailySpotCheckNotifier> dailySpotCheckProvider(QStringLiteral("dailySpotCheckProvider"));

namespace {

// Gives the turn back however the run ends, by return or by exception. It shares ownership of the
// queue, so the release still works once the notifier holding it is gone.
struct TurnEnd {
    std::shared_ptr<TurnQueue> queue;
    ~TurnEnd() { queue->release(); }
};

// The name of a location as shown: an earlier session's name that is not a location id,
// else the online store's name for it, else the id itself.
QString locationNameOf(const QString& locationId, const StockTakeSessions& sessions,
    const state::AsyncValue<QList<ShopifyLocation>>& locations)
{
    for (const StockTakeSession& session : sessions) {
        if (session.locationId == locationId && !session.locationName.startsWith(StockTakeSession::kLocationIdPrefix))
            return session.locationName;
    }
    for (const ShopifyLocation& location : locations.valueOr({})) {
        if (location.id == locationId)
            return location.name;
    }
    return locationId;
}

} // namespace

bool DailySpotCheckNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    return false;
}

QCoro::Task<> DailySpotCheckNotifier::ensureTodaySpotChecks()
{
    QPointer<DailySpotCheckNotifier> self(this);
    state::ProviderContainer* container = container_;
    const TurnEnd end{runs_};
    auto turn = end.queue->take();
    co_await turn;
    if (!self)
        co_return;
    const std::shared_ptr<FirestoreStockTakeRepository> stock = container->read(stockTakeRepositoryProvider);
    if (stock->storeId().isEmpty())
        co_return;
    setState(true);
    // Declared after the turn, so destroyed before it: the state is false again before the next
    // waiting run can start.
    struct Running {
        QPointer<DailySpotCheckNotifier> self;
        ~Running()
        {
            if (self)
                self->setState(false);
        }
    } running{self};

    const SpotCheckConfig config = co_await stock->getSpotCheckConfig();
    if (!self)
        co_return;
    const QDateTime now = container->read(clockProvider)();
    if (!config.isEnabled() || !config.isTodayEnabled(now.date()))
        co_return;
    const StockTakeSessions sessions = co_await container->notifier(stockTakeSessionsProvider).reload();
    if (!self)
        co_return;
    const std::shared_ptr<CatalogueCache> cache = container->read(catalogueCacheProvider);
    const bool catalogueEmpty = (co_await cache->read()).all.isEmpty();
    if (!self)
        co_return;
    StockTakeSessions spotChecks;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(spotChecks),
        [](const StockTakeSession& s) { return s.type == StockTakeType::spotCheck; });
    const auto atLocation = [&](const QString& locationId, const std::function<bool(const StockTakeSession&)>& test)
        -> std::optional<StockTakeSession> {
        for (const StockTakeSession& session : spotChecks) {
            if (session.locationId == locationId && test(session))
                return session;
        }
        return std::nullopt;
    };
    const auto active = [](const StockTakeSession& s) { return s.status == StockTakeStatus::inProgress; };
    const auto today = [&](const StockTakeSession& s) { return s.startedOnDayOf(now); };

    for (const QString& locationId : config.enabledLocationIds) {
        // A check left in progress blocks new ones: started on Monday and still open on Tuesday,
        // it leaves Tuesday without one for this location.
        if (atLocation(locationId, [&](const StockTakeSession& s) { return active(s) && !today(s); }))
            continue;
        if (atLocation(locationId, [&](const StockTakeSession& s) { return today(s) && s.totalItemCount > 0; }))
            continue;
        // Skipped before the deletion below, so today's empty check is kept while there are no
        // products to fill a new one.
        if (catalogueEmpty)
            continue;
        // After the two tests above, an active check found here is from today and has no items. It
        // is preferred to one of today that is no longer in progress.
        std::optional<StockTakeSession> empty = atLocation(locationId, active);
        if (!empty)
            empty = atLocation(locationId, today);
        if (empty)
            co_await stock->deleteSession(empty->id);
        if (!self)
            co_return;
        const QString name = locationNameOf(locationId, sessions, container->read(locationsProvider));
        co_await container->notifier(stockTakeActiveProvider).createSpotCheckSession(config.itemCount, locationId, name);
        if (!self)
            co_return;
    }
    // Reached only when the loop has run to its end; an exception on the way skips this second
    // reading.
    co_await container->notifier(stockTakeSessionsProvider).reload();
}

} // namespace ravelin
