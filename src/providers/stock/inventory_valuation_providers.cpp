#include "providers/stock/inventory_valuation_providers.h"

#include "platform/crash_log.h"
#include "providers/device_providers.h"
#include "providers/stock/stock_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/stock/firestore_inventory_valuation_repository.h"
#include "state/provider_container.h"
#include "utils/calendar_days.h"

#include <QSet>

#include <algorithm>

namespace ravelin {

namespace {

// Names each document left out once for each reason it cannot be read.
void reportUnreadableValuations(QSet<QString>& reported, const QList<repository::UnreadableDocument>& unreadable)
{
    for (const repository::UnreadableDocument& document : unreadable) {
        const QString key = document.id + u'\n' + document.message;
        if (reported.contains(key))
            continue;
        reported.insert(key);
        platform::CrashLog::breadcrumb(
            QStringLiteral("inventory_valuations: the valuation %1 is left out: %2").arg(document.id, document.message));
    }
}

} // namespace

const state::StreamProvider<QList<InventoryValuation>> inventoryValuationsProvider(
    QStringLiteral("inventoryValuationsProvider"), [](state::Ref& ref, state::Emitter<QList<InventoryValuation>> sink) {
        if (ref.watch(listenerStoreIdProvider).isEmpty())
            return;
        const auto repository = ref.watch(inventoryValuationRepositoryProvider);
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watch(
            [sink, reported = std::make_shared<QSet<QString>>()](repository::ReadableList<InventoryValuation> list) {
                reportUnreadableValuations(*reported, list.unreadable);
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
    if (container_.read(storeIdProvider).isEmpty() || !(atCost > 0))
        co_return;
    const QDateTime now = container_.read(clockProvider)().toLocalTime();
    const QString today = InventoryValuation::dateKey(now);
    const state::AsyncValue<QList<InventoryValuation>> held = container_.read(inventoryValuationsProvider);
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
    QCoro::Task<bool> creating = repository->createIfAbsent(std::move(snapshot));
    co_await std::move(creating);
}

QCoro::Task<> InventoryValuationController::recordManual(
    QDateTime date, std::optional<QString> note, double atCost) const
{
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
