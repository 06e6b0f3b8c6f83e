// Moving a sale to the bar: the lines the online store booked against the shop's stock
// become bar sales. The bar's stock goes down and the shop's back up by each line's
// quantity in one adjustment, prepared from the figures the store holds and sent (again,
// after a lost answer) under a key made from the sale, so neither location is changed
// twice, by this device or another, and a sale made meanwhile stands. Items the shop did
// not stock are stocked there first and their levels removed after. The sale is claimed
// with the kernel's claim before anything changes stock, so another device pressing at
// the same moment is refused and told who moves it; a dismissal alone claims nothing.
// The steps are kept in the operation journal, and a move stopped halfway goes on from
// where it stood the next time it is asked for.
#include "models/sales/bar_move_plan.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/sales/sales_bar_move.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/purchasing/keyed_stock_adjustment.h"
#include "providers/store_id_provider.h"
#include "providers/work_claims.h"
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

// The key of the sale's adjustment on a try: the same on every device, so that a device
// taking a stopped device's move over sends what that one sent under its key, and the
// store does it once.
QString barMoveKey(const QString& orderId, int attempt)
{
    return platform::uuidV5(QStringLiteral("sales-bar-move/") + orderId + u'/' + QString::number(attempt));
}

// The one adjustment: bar down by each line, shop up for the lines it stocks.
QList<StockDelta> barMoveDeltas(const Plan& plan, const QJsonObject& shopFigures)
{
    QList<StockDelta> deltas;
    for (const Plan::Line& line : plan.lines)
        deltas.append({-line.quantity, line.inventoryItemId, plan.barId});
    for (const Plan::Line& line : plan.lines) {
        if (shopFigures.contains(line.variantId))
            deltas.append({line.quantity, line.inventoryItemId, plan.shopId});
    }
    return deltas;
}

WorkIdentity barMoveWork(const Plan& plan)
{
    return {Plan::kJournalKind, {plan.orderId}, QStringLiteral("Moving sale ") + plan.orderName + QStringLiteral(" to the bar")};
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
    bool claimed = false;
    std::exception_ptr failure;
    QList<ZeroStockShopLevel> zeroLevels;
    try {
        QList<ZeroStockShopLevel> left = co_await runBarMove(container, entry, &claimed);
        zeroLevels = std::move(left);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::optional<WorkClaimRefused::Reason> refusal;
        try {
            std::rethrow_exception(failure);
        } catch (const WorkClaimRefused& e) {
            refusal = e.reason();
        } catch (...) {
        }
        if (self && !claimed) {
            self->movingOrders_.remove(plan.orderId);
            if (refusal == WorkClaimRefused::Reason::completed) {
                const QSet<QString> taken{plan.orderId};
                self->markDismissed(alertsDismissedBy(self->state().alerts, taken, {}), self->now());
            }
        }
        if (refusal == WorkClaimRefused::Reason::completed)
            throw Error(kBarMoveTakenElsewhere);
        std::rethrow_exception(failure);
    }
    if (self)
        self->barMoveEnded(plan.orderId, true);
    co_return zeroLevels;
}

void SalesMonitorNotifier::barMoveEnded(const QString& orderId, bool moved)
{
    movingOrders_.remove(orderId);
    if (!moved)
        return;
    const auto still = std::find_if(
        state().alerts.cbegin(), state().alerts.cend(), [&](const SaleAlert& a) { return a.orderId == orderId; });
    if (still != state().alerts.cend())
        dismissAlert(still->id);
}

QCoro::Task<QList<ZeroStockShopLevel>> runBarMove(state::ProviderContainer& container, OperationEntry entry, bool* claimedOut)
{
    const std::shared_ptr<ShopifyInventoryApi> api = container.read(shopifyInventoryApiProvider);
    if (!api)
        throw Error(kBarMoveNotConnected);
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const auto clock = container.read(clockProvider);
    const Plan plan = Plan::fromJson(entry.inputs);
    const bool shared = !container.read(storeIdProvider).isEmpty();
    std::exception_ptr failure;
    QJsonObject shopFigures;
    // Whether this try holds the sale's claim; one refused leaves the move to its holder.
    bool claimed = !shared;
    if (claimedOut)
        *claimedOut = claimed;
    try {
        entry.problem.reset();
        co_await journal->write(entry);
        if (shared) {
            // Taken on every try: a retry whose claim another device took over is refused.
            WorkClaims claims(container);
            const bool claimedBefore = claimKeyOf(entry).has_value();
            const ClaimTaken taken = co_await claims.take(barMoveWork(plan), claimOperationOf(entry));
            // A new move started within the same instant as a finished one names the same
            // operation: the claim it finds completed is that move's, and the sale is moved.
            if (!claimedBefore && taken.claim.state == WorkClaim::State::completed)
                throw WorkClaimRefused(kBarMoveTakenElsewhere, WorkClaimRefused::Reason::completed, taken.claim);
            claimed = true;
            if (claimedOut)
                *claimedOut = true;
            recordClaim(entry, taken);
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
        if (entry.outcome(Plan::kAdjustStep) != Outcome::done) {
            const QString orderId = plan.orderId;
            KeyedStockAdjustment adjustment{Plan::kAdjustStep, barMoveDeltas(plan, shopFigures), QStringLiteral("correction"),
                plan.orderName, [orderId](int attempt) { return barMoveKey(orderId, attempt); }};
            co_await addStockOnce(api, journal, entry, std::move(adjustment), clock());
            co_await journal->write(entry);
        }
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
        co_await completeClaimsOf(container, entry);
        co_await journal->finish(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString message = errorMessage(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const WorkClaimRefused& e) {
            // The sale's move was done elsewhere: said so, whatever the claim's words.
            if (e.reason() == WorkClaimRefused::Reason::completed) {
                message = kBarMoveTakenElsewhere;
                failure = std::make_exception_ptr(WorkClaimRefused(message, e.reason(), e.holder()));
            }
        } catch (...) {
        }
        try {
            if (!entry.reachedOutside()) {
                co_await journal->forget(entry.kind, entry.id);
                // Nothing of this try reached the store: the claim, if it was this try's, is free.
                if (claimed)
                    co_await endClaimOf(container, entry);
            } else {
                entry.problem = message;
                co_await journal->write(entry);
            }
        } catch (...) {
            // The move's own failure is the one staff need.
        }
        std::rethrow_exception(failure);
    }
    QList<ZeroStockShopLevel> zeroLevels;
    for (const Plan::Line& line : plan.lines) {
        const QJsonValue figure = shopFigures.value(line.variantId);
        if (!figure.isUndefined() && figure.toInteger() + line.quantity == 0)
            zeroLevels.append({line.displayTitle, line.inventoryItemId, plan.shopId});
    }
    co_return zeroLevels;
}

namespace {

// The device's monitor, when it runs: told once the move ends elsewhere.
QPointer<SalesMonitorNotifier> runningMonitor(state::ProviderContainer& container)
{
    if (!container.exists(salesMonitorProvider))
        return nullptr;
    return &container.notifier(salesMonitorProvider);
}

} // namespace

QCoro::Task<> finishBarMove(state::ProviderContainer& container, QString orderId)
{
    const std::optional<OperationEntry> entry = container.read(operationJournalProvider)->find(Plan::kJournalKind, orderId);
    if (!entry || !entry->isOpen())
        co_return;
    const QPointer<SalesMonitorNotifier> monitor = runningMonitor(container);
    bool moved = false;
    std::exception_ptr failure;
    try {
        [[maybe_unused]] const QList<ZeroStockShopLevel> left = co_await runBarMove(container, *entry);
        moved = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Moved here, or on another device: either way the sale is dealt with.
    if (!moved) {
        try {
            std::rethrow_exception(failure);
        } catch (const WorkClaimRefused& e) {
            moved = e.reason() == WorkClaimRefused::Reason::completed;
        } catch (...) {
        }
    }
    if (monitor && moved)
        monitor->barMoveEnded(orderId, true);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> giveUpBarMove(state::ProviderContainer& container, QString orderId, QString why)
{
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::optional<OperationEntry> entry = journal->find(Plan::kJournalKind, orderId);
    if (!entry || !entry->isOpen())
        co_return;
    const std::optional<AppUser> staff = container.read(currentAppUserProvider);
    // Named before the wait: g++ 12 destroys a temporary of a co_await twice.
    const QString by = staff ? staff->name : QString();
    const QString kind = Plan::kJournalKind;
    const QPointer<SalesMonitorNotifier> monitor = runningMonitor(container);
    // Its claim is let go by work begun now, which reads the container before it waits:
    // the container may be gone once the journal has written.
    QCoro::Task<> freeing = endClaimOf(container, *entry);
    co_await journal->giveUp(kind, orderId, by, why);
    co_await std::move(freeing);
    if (monitor)
        monitor->barMoveEnded(orderId, false);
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
