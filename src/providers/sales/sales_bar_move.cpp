// Moving a sale to the bar: the lines the online store booked against the shop's stock
// become bar sales. The bar's stock goes down and the shop's back up by each line's
// quantity in one adjustment, prepared once from the figures the store holds and sent
// (again, after a lost answer) under one key, so neither location is changed twice and
// a sale made meanwhile stands. Items the shop did not stock are stocked there first
// and their levels removed after. The sale is claimed in the shared acknowledgements
// before anything changes stock, so another device cannot move it too; the steps are
// kept in the operation journal, and a move stopped halfway goes on from where it
// stood the next time it is asked for.
#include "models/sales/bar_move_plan.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/sales/sales_bar_move.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"

#include <QJsonArray>
#include <QPointer>

namespace ravelin {

namespace {

using Outcome = OperationStep::Outcome;
using Plan = BarMovePlan;

OperationStep barMoveDone(const QString& name, QJsonObject produced = {})
{
    return {name, Outcome::done, std::nullopt, std::move(produced)};
}

std::optional<QString> locationSet(const std::optional<QString>& id)
{
    if (id && !id->isEmpty())
        return id;
    return std::nullopt;
}

QStringList planVariants(const Plan& plan)
{
    QStringList ids;
    for (const Plan::Line& line : plan.lines)
        ids.append(line.variantId);
    return ids;
}

// The one adjustment from where the entry stands: prepared once, with the quantities
// it changes from, and kept with its key, so a send whose answer was lost goes again
// as it went and is done once.
QCoro::Task<> sendBarAdjustment(ShopifyInventoryApi& api, OperationJournal& journal, OperationEntry& entry, Plan plan,
    QJsonObject shopFigures)
{
    OperationStep step = entry.step(Plan::kAdjustStep);
    if (step.outcome == Outcome::done)
        co_return;
    const bool sentBefore = step.outcome == Outcome::unknown;
    if (!sentBefore) {
        QList<StockDelta> deltas;
        for (const Plan::Line& line : plan.lines)
            deltas.append({-line.quantity, line.inventoryItemId, plan.barId});
        for (const Plan::Line& line : plan.lines) {
            if (shopFigures.contains(line.variantId))
                deltas.append({line.quantity, line.inventoryItemId, plan.shopId});
        }
        const QJsonObject prepared = co_await api.prepareAdjustment(deltas, QStringLiteral("correction"), plan.orderName);
        step = OperationStep{Plan::kAdjustStep, Outcome::unknown, std::nullopt,
            QJsonObject{{"idempotencyKey", platform::uuidV4()}, {"prepared", prepared}}};
        entry.setStep(step);
        co_await journal.write(entry);
    }
    std::exception_ptr failure;
    try {
        const QJsonObject prepared = step.produced.value(QLatin1String("prepared")).toObject();
        const QString key = step.produced.value(QLatin1String("idempotencyKey")).toString();
        co_await api.sendAdjustment(prepared, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !sentBefore && !outcomeUnknown(failure)) {
        // Refused: nothing changed, and the next try reads the quantities again.
        entry.setStep(OperationStep{Plan::kAdjustStep});
        co_await journal.write(entry);
    }
    if (failure)
        std::rethrow_exception(failure);
    entry.setStep(barMoveDone(Plan::kAdjustStep));
    co_await journal.write(entry);
}

} // namespace

QCoro::Task<QList<ZeroStockShopLevel>> SalesMonitorNotifier::transferSaleToBar(QString alertId, QSet<QString> variantIds)
{
    QPointer self(this);
    state::ProviderContainer& container = *container_;
    const std::optional<QString> shop = locationSet(container.notifier(shopLocationIdProvider).ensureLoaded());
    if (!shop)
        throw Error(kBarMoveNoShop);
    const std::optional<QString> bar = locationSet(container.notifier(barLocationIdProvider).ensureLoaded());
    if (!bar)
        throw Error(kBarMoveNoBar);
    const std::shared_ptr<ShopifyInventoryApi> api = container.read(shopifyInventoryApiProvider);
    if (!api)
        throw Error(kBarMoveNotConnected);
    const auto found = std::find_if(state().alerts.cbegin(), state().alerts.cend(), [&](const SaleAlert& a) { return a.id == alertId; });
    if (found == state().alerts.cend())
        throw Error(kBarMoveGone);
    const SaleAlert alert = *found;
    QList<SaleAlertItem> moved;
    for (const SaleAlertItem& item : alert.items) {
        if (item.variantId && variantIds.contains(*item.variantId))
            moved.append(item);
    }
    if (moved.isEmpty())
        throw Error(kBarMoveNoVariants);

    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const auto clock = container.read(clockProvider);
    std::optional<OperationEntry> open = journal->find(Plan::kJournalKind, alert.orderId);
    if (open && !open->isOpen())
        open.reset();
    OperationEntry entry;
    if (open && open->reachedOutside() && open->outcome(Plan::kAdjustStep) != Outcome::notStarted) {
        // The adjustment may have left: the plan stands as it was sent.
        entry = *open;
    } else {
        QStringList wanted;
        for (const SaleAlertItem& item : moved)
            wanted.append(*item.variantId);
        const QMap<QString, QString> items = co_await inventoryItemsOf(wanted);
        if (!self)
            throw Error(kBarMoveGone);
        Plan plan{alert.orderId, alert.orderName, *shop, *bar, {}};
        for (const SaleAlertItem& item : moved) {
            const QString inventoryItem = items.value(*item.variantId);
            if (!inventoryItem.isEmpty())
                plan.lines.append({*item.variantId, inventoryItem, item.quantity, item.displayTitle()});
        }
        if (plan.lines.isEmpty())
            throw Error(kBarMoveNoItems);
        entry = open ? *open : plan.newEntry(clock());
        entry.inputs = plan.toJson();
        if (entry.outcome(Plan::kReadStep) == Outcome::done && entry.outcome(Plan::kActivateStep) == Outcome::notStarted)
            entry.setStep(OperationStep{Plan::kReadStep});
    }
    const Plan plan = Plan::fromJson(entry.inputs);
    movingOrders_.insert(plan.orderId);
    const auto repository = container.read(dismissedAlertsRepositoryProvider);
    const bool shared = !container.read(storeIdProvider).isEmpty();
    std::exception_ptr failure;
    QJsonObject shopFigures;
    try {
        entry.problem.reset();
        co_await journal->write(entry);
        if (entry.outcome(Plan::kClaimStep) != Outcome::done) {
            if (shared) {
                const bool taken = co_await repository->isDismissed(plan.orderId);
                if (taken)
                    throw Error(kBarMoveTakenElsewhere);
                co_await repository->dismiss(plan.orderId);
            }
            entry.setStep(barMoveDone(Plan::kClaimStep));
            co_await journal->write(entry);
        }
        if (entry.outcome(Plan::kReadStep) != Outcome::done) {
            const QStringList variants = planVariants(plan);
            const QMap<QString, qint64> now = co_await api->getVariantStockAtLocation(variants, plan.shopId);
            QJsonObject figures;
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                figures.insert(it.key(), it.value());
            entry.setStep(barMoveDone(Plan::kReadStep, figures));
            co_await journal->write(entry);
        }
        shopFigures = entry.step(Plan::kReadStep).produced;
        if (entry.outcome(Plan::kActivateStep) != Outcome::done) {
            // Stocking is safe to ask again: an item already stocked is done, and its
            // level is then looked up.
            entry.setStep(OperationStep{Plan::kActivateStep, Outcome::unknown, clock()});
            co_await journal->write(entry);
            QJsonObject levels;
            for (const Plan::Line& line : plan.lines) {
                if (shopFigures.contains(line.variantId) || levels.contains(line.inventoryItemId))
                    continue;
                std::optional<QString> level = co_await api->activateInventoryAtLocation(line.inventoryItemId, plan.shopId);
                if (!level)
                    level = co_await api->getInventoryLevelId(line.inventoryItemId, plan.shopId);
                if (level)
                    levels.insert(line.inventoryItemId, *level);
            }
            entry.setStep(barMoveDone(Plan::kActivateStep, levels));
            co_await journal->write(entry);
        }
        co_await sendBarAdjustment(*api, *journal, entry, plan, shopFigures);
        const QJsonObject activated = entry.step(Plan::kActivateStep).produced;
        if (entry.outcome(Plan::kZeroStep) != Outcome::done) {
            QList<StockLevelToSet> zeros;
            for (auto it = activated.constBegin(); it != activated.constEnd(); ++it)
                zeros.append({it.key(), plan.shopId, 0, std::nullopt});
            entry.setStep(OperationStep{Plan::kZeroStep, Outcome::unknown, clock()});
            co_await journal->write(entry);
            co_await api->setInventoryLevels(zeros);
            entry.setStep(barMoveDone(Plan::kZeroStep));
            co_await journal->write(entry);
        }
        if (entry.outcome(Plan::kDeactivateStep) != Outcome::done) {
            QJsonObject removed = entry.step(Plan::kDeactivateStep).produced;
            for (auto it = activated.constBegin(); it != activated.constEnd(); ++it) {
                if (removed.contains(it.key()))
                    continue;
                entry.setStep(OperationStep{Plan::kDeactivateStep, Outcome::unknown, clock(), removed});
                co_await journal->write(entry);
                // A level already gone (an earlier try's answer lost) is done.
                const QString item = it.key();
                const QString level = it.value().toString();
                const std::optional<QString> stillThere = co_await api->getInventoryLevelId(item, plan.shopId);
                if (stillThere)
                    co_await api->deactivateInventoryLevel(level);
                removed.insert(it.key(), true);
            }
            entry.setStep(barMoveDone(Plan::kDeactivateStep, removed));
        }
        co_await journal->finish(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString message = errorMessage(failure);
        const bool refusedHere = entry.outcome(Plan::kClaimStep) != Outcome::done;
        try {
            if (!entry.reachedOutside()) {
                co_await journal->forget(entry.kind, entry.id);
            } else {
                entry.problem = message;
                co_await journal->write(entry);
            }
        } catch (...) {
            // The move's own failure is the one staff need.
        }
        if (self && refusedHere) {
            self->movingOrders_.remove(plan.orderId);
            if (message == kBarMoveTakenElsewhere) {
                const QSet<QString> taken{plan.orderId};
                self->markDismissed(alertsDismissedBy(self->state().alerts, taken, {}), self->now());
            }
        }
        std::rethrow_exception(failure);
    }
    QList<ZeroStockShopLevel> zeroLevels;
    for (const Plan::Line& line : plan.lines) {
        const QJsonValue figure = shopFigures.value(line.variantId);
        if (!figure.isUndefined() && figure.toInteger() + line.quantity == 0)
            zeroLevels.append({line.displayTitle, line.inventoryItemId, plan.shopId});
    }
    if (!self)
        co_return zeroLevels;
    self->movingOrders_.remove(plan.orderId);
    const auto still = std::find_if(self->state().alerts.cbegin(), self->state().alerts.cend(),
        [&](const SaleAlert& a) { return a.orderId == plan.orderId; });
    if (still != self->state().alerts.cend())
        self->dismissAlert(still->id);
    co_return zeroLevels;
}

QCoro::Task<> SalesMonitorNotifier::deactivateShopLevels(QList<ZeroStockShopLevel> levels)
{
    const std::shared_ptr<ShopifyInventoryApi> api = container_->read(shopifyInventoryApiProvider);
    if (!api)
        throw Error(kBarMoveNotConnected);
    for (const ZeroStockShopLevel& level : levels) {
        if (const std::optional<QString> id = co_await api->getInventoryLevelId(level.inventoryItemId, level.locationId))
            co_await api->deactivateInventoryLevel(*id);
    }
}

} // namespace ravelin
