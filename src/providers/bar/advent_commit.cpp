#include "providers/bar/advent_commit.h"

#include "models/online_store/draft_order.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/bar/shopify_draft_orders_api_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/pricing/advent_costing_providers.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/inventory_source.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

namespace {

std::optional<QString> setLocation(std::optional<QString> id)
{
    return id && !id->isEmpty() ? id : std::nullopt;
}

QString counted(qsizetype count, const QString& one, const QString& many)
{
    return QString::number(count) + (count == 1 ? one : many);
}

QString commitMessage(qsizetype shopLines, qsizetype barLines)
{
    QStringList parts;
    if (shopLines > 0)
        parts.append(counted(shopLines, QStringLiteral(" bottle"), QStringLiteral(" bottles")) + " off shop stock");
    if (barLines > 0)
        parts.append(counted(barLines, QStringLiteral(" bar line"), QStringLiteral(" bar lines")) + " adjusted");
    return parts.join(QStringLiteral(" · "));
}

QList<DraftOrderLineItem> orderLines(const QList<AdventSetLine>& lines, const std::optional<QString>& shopLocation)
{
    QList<DraftOrderLineItem> items;
    for (const AdventSetLine& line : lines) {
        DraftOrderLineItem item;
        item.id = DraftOrderLineItem::kPendingId;
        item.title = line.displayTitle();
        item.quantity = 1;
        item.variantId = line.variantId;
        item.price = 0;
        item.locationId = shopLocation;
        items.append(item);
    }
    return items;
}

// Refuses, before anything moves, bar lines the adjustment could not take off.
void requireBarStock(const QList<AdventSetLine>& barLines, const std::optional<QString>& barLocation)
{
    if (barLines.isEmpty())
        return;
    if (!barLocation)
        throw Error(QStringLiteral("Set the Bar location in Settings before committing bar lines. Nothing has been "
                                   "taken off stock."));
    QStringList missing;
    for (const AdventSetLine& line : barLines) {
        if (line.inventoryItemId.value_or(QString()).isEmpty())
            missing.append(line.displayTitle());
    }
    if (!missing.isEmpty())
        throw Error(QStringLiteral("These bar lines have no inventory item, so their shots cannot be taken off: %1. "
                                   "Nothing has been taken off stock.")
                        .arg(missing.join(QStringLiteral(", "))));
}

// The order of the shop lines, made or carried on from the step recorded: a draft
// already made is not made again, and one already completed is only fulfilled.
QCoro::Task<QString> takeShopBottles(std::shared_ptr<ShopifyDraftOrdersApi> drafts, AdventSetsNotifier& sets,
    AdventSet set, AdventCommitProgress& progress, std::optional<QString> shopLocation)
{
    if (!progress.draftOrderId) {
        NewBarTabOptions options;
        options.tags = {AdventCommitPlan::kTag};
        const DraftOrder draft =
            co_await drafts->createBarTab(adventCommitName(set), orderLines(set.shopLines(), shopLocation), options);
        progress.draftOrderId = draft.id;
        QCoro::Task<AdventSet> recording = sets.recordCommitProgress(set.id, progress);
        co_await std::move(recording);
        co_return co_await drafts->finaliseBarTab(draft.id, shopLocation);
    }
    if (const std::optional<CompletedOrder> done = co_await drafts->draftOrderCompletion(*progress.draftOrderId)) {
        co_await drafts->fulfillOrderAtLocation(*done, shopLocation.value_or(QString()));
        co_return done->name;
    }
    co_return co_await drafts->finaliseBarTab(*progress.draftOrderId, shopLocation);
}

} // namespace

QString adventCommitName(const AdventSet& set)
{
    return QStringLiteral("Advent set: ") + set.name;
}

AdventCommitPlan planAdventCommit(state::ProviderContainer& container, const AdventSet& set)
{
    AdventCommitPlan plan;
    plan.shopLines = set.shopLines().size();
    plan.barLines = set.barLines().size();
    plan.costing = container.read(adventLiveCostingProvider(set));
    const AdventSetsNotifier& sets = container.notifier(adventSetsProvider);
    for (const AdventSetLine& line : set.lines) {
        const QList<AdventSet> others = sets.otherSetsUsing(line.variantId, set.id);
        if (others.isEmpty())
            continue;
        QStringList names;
        for (const AdventSet& other : others)
            names.append(other.name);
        const QString title = line.displayTitle();
        const auto entry = std::find_if(plan.alsoUsedElsewhere.begin(), plan.alsoUsedElsewhere.end(),
            [&](const QPair<QString, QStringList>& e) { return e.first == title; });
        if (entry != plan.alsoUsedElsewhere.end())
            entry->second = names;
        else
            plan.alsoUsedElsewhere.append({title, names});
    }
    return plan;
}

QCoro::Task<QString> commitAdventSetToStock(state::ProviderContainer& container, AdventSet set, AdventCosting costing)
{
    if (set.status == AdventSetStatus::committed || set.lines.isEmpty())
        co_return QString();
    const std::shared_ptr<ShopifyDraftOrdersApi> drafts = container.read(shopifyDraftOrdersApiProvider);
    if (!drafts)
        throw Error(kAdventNotConnectedMessage);
    const QList<AdventSetLine> shopLines = set.shopLines();
    const QList<AdventSetLine> barLines = set.barLines();
    const std::optional<QString> shopLocation = setLocation(container.notifier(shopLocationIdProvider).ensureLoaded());
    const std::optional<QString> barLocation = setLocation(container.notifier(barLocationIdProvider).ensureLoaded());
    requireBarStock(barLines, barLocation);
    std::shared_ptr<InventorySource> inventory;
    if (!barLines.isEmpty()) {
        inventory = container.read(inventorySourceProvider);
        if (!inventory)
            throw Error(kAdventNotConnectedMessage);
    }
    const std::function<QDateTime()> clock = container.read(clockProvider);
    const std::optional<AppUser> staff = container.read(currentAppUserProvider);
    const std::optional<QString> savedBy = staff ? std::optional<QString>(staff->name) : std::nullopt;
    AdventSetsNotifier& sets = container.notifier(adventSetsProvider);

    const QString deviceId = container.read(deviceIdProvider);
    const QDateTime claimedAt = clock();
    QCoro::Task<AdventSet> claiming = sets.claimCommit(set, deviceId, claimedAt);
    const AdventSet claimed = co_await std::move(claiming);
    AdventCommitProgress progress = *claimed.commitProgress;
    if (!shopLines.isEmpty() && !progress.orderName) {
        const QString orderName = co_await takeShopBottles(drafts, sets, set, progress, shopLocation);
        progress.orderName = orderName;
        QCoro::Task<AdventSet> recording = sets.recordCommitProgress(set.id, progress);
        co_await std::move(recording);
    }
    if (!barLines.isEmpty() && !progress.adjusted) {
        if (!progress.adjustmentKey) {
            progress.adjustmentKey = platform::uuidV4();
            QCoro::Task<AdventSet> recording = sets.recordCommitProgress(set.id, progress);
            co_await std::move(recording);
        }
        const qint64 shots = std::max<qint64>(1, costing.buildableSets);
        QList<StockDelta> deltas;
        for (const AdventSetLine& line : barLines)
            deltas.append({-shots, *line.inventoryItemId, *barLocation});
        const QString reference = adventCommitName(set) + QStringLiteral(" (%1 set(s))").arg(shots);
        co_await inventory->adjustDeltas(deltas, reference, InventorySource::kDefaultReason, *progress.adjustmentKey);
        progress.adjusted = true;
        QCoro::Task<AdventSet> recording = sets.recordCommitProgress(set.id, progress);
        co_await std::move(recording);
    }
    const QDateTime committedAt = clock();
    QCoro::Task<AdventSet> finishing = sets.finishCommit(set.id, progress, costing, committedAt, savedBy);
    co_await std::move(finishing);
    co_return commitMessage(shopLines.size(), barLines.size());
}

} // namespace ravelin
