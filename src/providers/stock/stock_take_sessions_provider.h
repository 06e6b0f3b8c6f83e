#pragma once

#include "models/stock/stock_take_session.h"
#include "providers/store_loaded_notifier.h"
#include "state/async_value.h"

#include <QList>

namespace ravelin {

class FirestoreStockTakeRepository;

using StockTakeSessions = QList<StockTakeSession>;

// Every stock-take session of the store, newest startedAt first: an empty list while
// the store id is empty, else read once per build (a failed read is the error state);
// not live. reload() reads it again, keeping the list shown until the new one is in.
class StockTakeSessionsNotifier
    : public StoreLoadedNotifier<state::AsyncValue<StockTakeSessions>, FirestoreStockTakeRepository> {
    Q_OBJECT
public:
    StockTakeSessionsNotifier();

    // Reads the list again; a failure reaches the caller and keeps the list.
    QCoro::Task<StockTakeSessions> reload();

protected:
    state::AsyncValue<StockTakeSessions> initial() const override;
    QCoro::Task<state::AsyncValue<StockTakeSessions>> load(const FirestoreStockTakeRepository& repository) const override;
};

extern const state::NotifierProvider<StockTakeSessionsNotifier> stockTakeSessionsProvider;

// The spot checks of the session list started on today's local date, in its order;
// empty while the list is loading or failed.
extern const state::Provider<StockTakeSessions> todaySpotChecksProvider;
// The spot checks of the session list still in progress, of any day.
extern const state::Provider<StockTakeSessions> activeSpotChecksProvider;

} // namespace ravelin
