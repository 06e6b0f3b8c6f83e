/*
 * Keeps the stock valuations live from the store and writes new ones. The stream provider turns
 * each snapshot of the repository into a value of the list, while the controller writes through
 * the same repository and does not touch the list itself. The daily capture looks into that list
 * first, to spare a write when today's entry is already there.
 */
#include "providers/stock/inventory_valuation_providers.h"

#include "providers/device_providers.h"
#include "providers/stock/stock_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/stock/firestore_inventory_valuation_repository.h"
#include "repositories/unreadable_log.h"
#include "state/provider_container.h"
#include "utils/calendar_days.h"

#include <algorithm>

namespace ravelin {

const state::StreamProvider<QList<InventoryValuation>> inventoryValuationsProvider(
    QStringLiteral("inventoryValuationsProvider"), [](state::Ref& ref, state::Emitter<QList<InventoryValuation>> sink) {
        if (ref.watch(listenerStoreIdProvider).isEmpty())
            return;
        const auto repository = ref.watch(inventoryValuationRepositoryProvider);
        // One unreadable log is made per listener and shared by its snapshots. The dispose
        // callback below holds the registration, which keeps it alive until it is removed there.
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watch(
            [sink, unreadable = std::make_shared<repository::UnreadableLog>(
                       QStringLiteral("inventory_valuations: the valuation %1 is left out: %2"))](
                repository::ReadableList<InventoryValuation> list) {
                unreadable->report(list.unreadable);
                sink.data(std::move(list.records));
            },
            [sink](const QString& message) { sink.error(message); }));
        ref.onDispose([registration] { registration->remove(); });
    });

const state::Provider<std::shared_ptr<const InventoryValuationController>> inventoryValuationControllerProvider(
    QStringLiteral("inventoryValuationControllerProvider"),
    [](state::Ref& ref) { return std::make_shared<const InventoryValuationController>(ref.container()); });

QCoro::Task<> InventoryValuationController::captureDailyIfMissing(double atCost) const
{
    // Written as a negated comparison so that a value that is not a number is turned away as well
    // as zero and negative ones.
    if (container_.read(storeIdProvider).isEmpty() || !(atCost > 0))
        co_return;
    // The clock is read once and made local, so the id and the date name the same day: 23:30 UTC
    // on 30 June is already 1 July at UTC+1.
    const QDateTime now = container_.read(clockProvider)().toLocalTime();
    const QString today = InventoryValuation::dateKey(now);
    const state::AsyncValue<QList<InventoryValuation>> held = container_.read(inventoryValuationsProvider);
    // Only a shortcut. While the list has not loaded, the capture goes on and the repository
    // decides whether the day is free.
    if (const QList<InventoryValuation>* list = held.valueOrNull()) {
        if (std::any_of(list->begin(), list->end(), [&](const InventoryValuation& v) { return v.id == today; }))
            co_return;
    }
    InventoryValuation snapshot{.id = today,
        .date = CalendarDays::dayOf(now),
        .atCost = atCost,
        .source = InventoryValuationSource::autoSnapshot,
        .note = std::nullopt};
    const auto repository = container_.read(inventoryValuationRepositoryProvider);
    // The answer is not passed on, so a caller cannot tell a stored snapshot from one that was
    // already there.
    QCoro::Task<bool> creating = repository->createIfAbsent(std::move(snapshot));
    co_await std::move(creating);
}

QCoro::Task<> InventoryValuationController::recordManual(
    QDateTime date, std::optional<QString> note, double atCost) const
{
    // The id is made from the day and not from the time given, so entries at 09:00 and 17:00 of
    // one local day share an id and the second replaces the first.
    const QDateTime day = CalendarDays::dayOf(date.toLocalTime());
    InventoryValuation entry{.id = InventoryValuation::manualId(day),
        .date = day,
        .atCost = atCost,
        .source = InventoryValuationSource::manual,
        .note = std::move(note)};
    const auto repository = container_.read(inventoryValuationRepositoryProvider);
    QCoro::Task<> writing = repository->upsert(std::move(entry));
    co_await std::move(writing);
}

QCoro::Task<> InventoryValuationController::remove(QString id) const
{
    const auto repository = container_.read(inventoryValuationRepositoryProvider);
    QCoro::Task<> removing = repository->remove(std::move(id));
    co_await std::move(removing);
}

} // namespace ravelin
