/*
 * Reads the store's stock-take sessions into one list state and derives the two spot-check lists
 * from it. The state starts from initial() and takes the result of load(), which turns a failed
 * read into an error state. reload() replaces the list by hand and lets its failure reach the
 * caller instead. The derived providers watch the list, so they follow whichever of the two wrote
 * it last.
 */
#include "providers/stock/stock_take_sessions_provider.h"

#include "providers/device_providers.h"
#include "providers/stock/stock_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"

#include <QPointer>

namespace ravelin {

const state::NotifierProvider<StockTakeSessionsNotifier> stockTakeSessionsProvider(
    QStringLiteral("stockTakeSessionsProvider"));

StockTakeSessionsNotifier::StockTakeSessionsNotifier()
    : StoreLoadedNotifier(storeIdProvider, stockTakeRepositoryProvider, QStringLiteral("stock-take-sessions-load"))
{
}

state::AsyncValue<StockTakeSessions> StockTakeSessionsNotifier::initial() const
{
    if (storeId().isEmpty())
        return state::AsyncValue<StockTakeSessions>::data({});
    return state::AsyncValue<StockTakeSessions>::loading();
}

QCoro::Task<state::AsyncValue<StockTakeSessions>> StockTakeSessionsNotifier::load(
    const FirestoreStockTakeRepository& repository) const
{
    // The co_await stands inside the try, so a failure that arrives after the coroutine was
    // suspended is caught here as well.
    try {
        co_return state::AsyncValue<StockTakeSessions>::data(co_await repository.getSessions());
    } catch (const std::exception& e) {
        co_return state::AsyncValue<StockTakeSessions>::error(errorMessage(e));
    }
}

QCoro::Task<StockTakeSessions> StockTakeSessionsNotifier::reload()
{
    if (storeId().isEmpty())
        co_return StockTakeSessions();
    QPointer<StockTakeSessionsNotifier> self(this);
    // This copy keeps the repository alive across the co_await and is what the check after it
    // compares against.
    const std::shared_ptr<FirestoreStockTakeRepository> stock = repository();
    // A load of the build still under way would land over this newer read.
    supersedeLoad();
    const StockTakeSessions sessions = co_await stock->getSessions();
    // If the notifier now uses another repository, these sessions belong to the earlier one: the
    // caller still gets them, but the state is left alone.
    if (self && self->repository() == stock)
        self->setState(state::AsyncValue<StockTakeSessions>::data(sessions));
    co_return sessions;
}

namespace {

StockTakeSessions spotChecksOf(state::Ref& ref, const std::function<bool(const StockTakeSession&)>& keep)
{
    StockTakeSessions out;
    // Watched before the early return, so that the dependency exists while the list is loading and
    // the result is worked out again once it arrives.
    const state::AsyncValue<StockTakeSessions> all = ref.watch(stockTakeSessionsProvider);
    if (!all.isData())
        return out;
    for (const StockTakeSession& session : *all.valueOrNull()) {
        if (session.type == StockTakeType::spotCheck && keep(session))
            out.append(session);
    }
    return out;
}

} // namespace

const state::Provider<StockTakeSessions> todaySpotChecksProvider(
    QStringLiteral("todaySpotChecksProvider"), [](state::Ref& ref) {
        // Read once per computation, so that each session is compared with the same moment.
        const QDateTime now = ref.read(clockProvider)();
        return spotChecksOf(ref, [&](const StockTakeSession& session) { return session.startedOnDayOf(now); });
    });

const state::Provider<StockTakeSessions> activeSpotChecksProvider(
    QStringLiteral("activeSpotChecksProvider"), [](state::Ref& ref) {
        return spotChecksOf(ref, [](const StockTakeSession& session) {
            return session.status == StockTakeStatus::inProgress;
        });
    });

} // namespace ravelin
