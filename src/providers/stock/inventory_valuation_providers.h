#pragma once

#include "models/stock/inventory_valuation.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QDateTime>
#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The stock valuations, oldest day first, kept live while signed in to a store; while
// there is none the list stays loading and never arrives.
extern const state::StreamProvider<QList<InventoryValuation>> inventoryValuationsProvider;

// The writes of the stock valuations, for the accounts. Each call reads the store id,
// the list and the repository as they are at that moment.
class InventoryValuationController {
public:
    explicit InventoryValuationController(state::ProviderContainer& container) : container_(container) {}

    // Stores today's daily snapshot of the value at cost unless there is no store, the
    // value is not above 0 or the loaded list holds today's snapshot already. The
    // snapshot is created only when the store has none for the day, so the day's first
    // value stands on every device, even one whose list had not arrived.
    QCoro::Task<> captureDailyIfMissing(double atCost) const;
    // Stores the manual valuation of the date's local day, replacing that day's manual
    // entry whole (an entry without a note drops the old note). The caller checks the
    // value.
    QCoro::Task<> recordManual(QDateTime date, std::optional<QString> note, double atCost) const;
    // Deletes the valuation of that id: a day key or a manual id.
    QCoro::Task<> remove(QString id) const;

private:
    state::ProviderContainer& container_;
};

extern const state::Provider<std::shared_ptr<const InventoryValuationController>> inventoryValuationControllerProvider;

} // namespace ravelin
