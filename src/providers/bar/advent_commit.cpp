/*
 * Plans and carries out the removal of a gift set's bottles and shots from stock. A commit checks
 * its settings, claims the set for this device, makes the shop order, sends the bar adjustment and
 * then marks the set committed. One progress value runs through these steps and is saved on the
 * set and in the journal as each advances, so a later attempt starts from what it says. On failure
 * the claim is released if nothing moved; otherwise the problem is kept in the journal.
 */
#include "providers/bar/advent_commit.h"

#include "models/online_store/draft_order.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/background_failures.h"
#include "providers/bar/shopify_draft_orders_api_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/operation_journal.h"
#include "providers/pricing/advent_costing_providers.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/inventory_source.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"

#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {

// An empty id counts as no location, so the code after this needs to test only the optional.
std::optional<QString> setLocation(std::optional<QString> id)
{
    return id && !id->isEmpty() ? id : std::nullopt;
}

QString counted(qsizetype count, const QString& one, const QString& many)
{
    return QString::number(count) + (count == 1 ? one : many);
}

// Joining a list leaves out the separator when only one kind of line is present, and gives an
// empty text when there is neither.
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
    // A set with shop lines only can be committed without a bar location.
    if (barLines.isEmpty())
        return;
    if (!barLocation)
        throw Error(QStringLiteral("Set the Bar location in Settings before committing bar lines. Nothing has been "
                                   "taken off stock."));
    QStringList missing;
    for (const AdventSetLine& line : barLines) {
        // A missing id and an empty one are treated alike. The titles are gathered first so that
        // one message names all the lines to be put right.
        if (line.inventoryItemId.value_or(QString()).isEmpty())
            missing.append(line.displayTitle());
    }
    if (!missing.isEmpty())
        throw Error(QStringLiteral("These bar lines have no inventory item, so their shots cannot be taken off: %1. "
                                   "Nothing has been taken off stock.")
                        .arg(missing.join(QStringLiteral(", "))));
}


// The journal entry is looked up by this kind and the set's id, so an entry written under a
// different text would not be found again.
const QString kAdventCommitKind = QStringLiteral("advent-commit");
const QString kAdventOrderStep = QStringLiteral("shopOrder");
const QString kAdventAdjustmentStep = QStringLiteral("barAdjustment");

// The journal's steps as the set's record of them stands: a draft made or an adjustment
// key kept is a step whose outcome is not known until it is recorded done.
void adventJournalProgress(OperationEntry& entry, const AdventCommitProgress& progress, const QDateTime& now)
{
    using Outcome = OperationStep::Outcome;
    // Done wins over started. With a draft id but no order name the order step is unknown; once
    // the name is kept it is done, although the draft id is still there.
    const auto outcome = [&](bool done, bool started) {
        return done ? Outcome::done : started ? Outcome::unknown : Outcome::notStarted;
    };
    const Outcome order = outcome(progress.orderName.has_value(), progress.draftOrderId.has_value());
    const Outcome adjustment = outcome(progress.adjusted, progress.adjustmentKey.has_value());
    QJsonObject produced;
    if (progress.orderName)
        produced.insert(QStringLiteral("orderName"), *progress.orderName);
    // Only an unknown step carries a time; a step that is done or not started has none.
    entry.setStep(OperationStep{kAdventOrderStep, order, order == Outcome::unknown ? std::optional(now) : std::nullopt, produced});
    entry.setStep(OperationStep{
        kAdventAdjustmentStep, adjustment, adjustment == Outcome::unknown ? std::optional(now) : std::nullopt, {}});
}

// Where a step of the commit is recorded: on the set, for every device, and in this
// device's journal. Each record renews the claim, so that no other device takes over a
// commit still running here.
struct AdventCommitRecord {
    // The notifier can go while a commit is suspended, hence the guarded pointer. The journal and
    // entry are plain pointers to what commitAdventSetToStock holds in its own frame, so a record
    // must not be used after that coroutine ends.
    QPointer<AdventSetsNotifier> sets;
    OperationJournal* journal = nullptr;
    OperationEntry* entry = nullptr;
    QString setId;
    std::function<QDateTime()> clock;
};

// The commit outlived the device's state (the program is closing).
void requireAdventLive(const AdventCommitRecord& record)
{
    if (!record.sets)
        throw Error(QStringLiteral("The commit stopped: the program is closing."));
}

// Saves the progress on the set first and in the journal second, so the journal does not run ahead
// of the set. The caller changes the progress before calling; the claim time is set here, in the
// caller's own value.
QCoro::Task<> recordAdventStep(AdventCommitRecord record, AdventCommitProgress& progress)
{
    requireAdventLive(record);
    progress.claimedAt = record.clock();
    QCoro::Task<AdventSet> recording = record.sets->recordCommitProgress(record.setId, progress);
    co_await std::move(recording);
    adventJournalProgress(*record.entry, progress, record.clock());
    co_await record.journal->write(*record.entry);
}

// The order of the shop lines, made or carried on from the step recorded: a draft
// already made is not made again, and one already completed is only fulfilled.
QCoro::Task<QString> takeShopBottles(std::shared_ptr<ShopifyDraftOrdersApi> drafts, AdventCommitRecord record, AdventSet set,
    AdventCommitProgress& progress, std::optional<QString> shopLocation)
{
    if (!progress.draftOrderId) {
        NewBarTabOptions options;
        options.tags = {AdventCommitPlan::kTag};
        const DraftOrder draft =
            co_await drafts->createBarTab(adventCommitName(set), orderLines(set.shopLines(), shopLocation), options);
        progress.draftOrderId = draft.id;
        // The draft's id is kept before the draft is completed, so a failure in finaliseBarTab
        // leaves a draft that the next attempt carries on with.
        co_await recordAdventStep(record, progress);
        co_return co_await drafts->finaliseBarTab(draft.id, shopLocation);
    }
    // An earlier attempt may have completed the order and stopped before its name was recorded.
    // Completing it again is skipped, and only the fulfilment is asked for.
    if (const std::optional<CompletedOrder> done = co_await drafts->draftOrderCompletion(*progress.draftOrderId)) {
        co_await drafts->fulfillOrderAtLocation(*done, shopLocation.value_or(QString()));
        co_return done->name;
    }
    co_return co_await drafts->finaliseBarTab(*progress.draftOrderId, shopLocation);
}

struct AdventBarAdjustment {
    QList<StockDelta> deltas;
    QString reference;
};

// The shots of each bar line (the sets built, at least 1) off the bar.
AdventBarAdjustment adventBarAdjustment(
    const AdventSet& set, const QList<AdventSetLine>& barLines, const QString& barLocation, const AdventCosting& costing)
{
    // A costing that gives 0 buildable sets still takes 1 shot per bar line; one that gives 12
    // takes 12, sent as a delta of -12 for each line.
    const qint64 shots = std::max<qint64>(1, costing.buildableSets);
    AdventBarAdjustment adjustment;
    // The item id is read without a check here, which relies on requireBarStock having refused
    // lines without one.
    for (const AdventSetLine& line : barLines)
        adjustment.deltas.append({-shots, *line.inventoryItemId, barLocation});
    adjustment.reference = adventCommitName(set) + QStringLiteral(" (%1 set(s))").arg(shots);
    return adjustment;
}

// The bar adjustment from where the record stands: its request is made once, with the
// figures read then, and kept with its key before it is sent, so a resend (here, or by a
// device taking over) sends the same body under the same key. A first send the store
// refuses moved nothing: the request is dropped, to be made afresh next time.
QCoro::Task<> takeAdventShots(
    InventorySource& inventory, AdventCommitProgress& progress, AdventCommitRecord record, AdventBarAdjustment adjustment)
{
    // A resend needs both the key and the body. With a key but no body the request is prepared
    // again below, and the key already recorded is kept.
    const bool sentBefore = progress.adjustmentKey && progress.preparedAdjustment;
    if (!sentBefore) {
        const QJsonObject prepared =
            co_await inventory.prepareAdjustment(adjustment.deltas, adjustment.reference, InventorySource::kDefaultReason);
        if (!progress.adjustmentKey)
            progress.adjustmentKey = platform::uuidV4();
        progress.preparedAdjustment = QString::fromUtf8(QJsonDocument(prepared).toJson(QJsonDocument::Compact));
        // Recorded before sending: if the program stops during the send, the next attempt finds
        // the key and body and repeats the same request instead of making a second one.
        co_await recordAdventStep(record, progress);
    }
    std::exception_ptr failure;
    try {
        // The body is read back from the kept text on a first send too, so a first send and a
        // resend go through the same conversion.
        const QJsonObject prepared = QJsonDocument::fromJson(progress.preparedAdjustment->toUtf8()).object();
        co_await inventory.sendAdjustment(prepared, *progress.adjustmentKey);
    } catch (...) {
        // The exception is carried out of the handler because co_await is not allowed inside a
        // catch block, and the steps below have to wait for the record.
        failure = std::current_exception();
    }
    if (failure) {
        // The request is dropped only when this was its first send and the store's answer is
        // certain. After an unknown outcome, or on a resend, an earlier send may have been
        // applied, so the key and body stay for the next attempt.
        if (!sentBefore && !outcomeUnknown(failure)) {
            progress.adjustmentKey.reset();
            progress.preparedAdjustment.reset();
            co_await recordAdventStep(record, progress);
        }
        std::rethrow_exception(failure);
    }
    progress.adjusted = true;
    co_await recordAdventStep(record, progress);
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
        // Asked per line with this set's own id left out, so a variant that only this set uses
        // gives no entry.
        const QList<AdventSet> others = sets.otherSetsUsing(line.variantId, set.id);
        if (others.isEmpty())
            continue;
        QStringList names;
        for (const AdventSet& other : others)
            names.append(other.name);
        const QString title = line.displayTitle();
        // A list searched by title is used in place of a map so that the entries stay in the order
        // of the set's lines.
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
    // Leaves before any setting is read or claim made, so a repeated call on a committed set has
    // no effect.
    if (set.status == AdventSetStatus::committed || set.lines.isEmpty())
        co_return QString();
    const std::shared_ptr<ShopifyDraftOrdersApi> drafts = container.read(shopifyDraftOrdersApiProvider);
    if (!drafts)
        throw Error(kAdventNotConnectedMessage);
    const QList<AdventSetLine> shopLines = set.shopLines();
    const QList<AdventSetLine> barLines = set.barLines();
    const std::optional<QString> shopLocation = setLocation(container.notifier(shopLocationIdProvider).ensureLoaded());
    const std::optional<QString> barLocation = setLocation(container.notifier(barLocationIdProvider).ensureLoaded());
    // This check and the client checks around it come before the claim, so a refusal here has
    // nothing to release.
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
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    // The claim comes before any stock moves. The set it returns must carry a progress, which is
    // read without a check below and may already hold steps from an earlier attempt.
    QCoro::Task<AdventSet> claiming = sets.claimCommit(set, deviceId, clock());
    const AdventSet claimed = co_await std::move(claiming);
    AdventCommitProgress progress = *claimed.commitProgress;
    // The entry of an earlier attempt is taken up again with the steps it holds; a new one is made
    // only when the journal has none.
    OperationEntry entry = journal->find(kAdventCommitKind, set.id)
                               .value_or(OperationEntry{kAdventCommitKind, set.id, adventCommitName(set), clock()});
    entry.inputs = QJsonObject{{"shopLines", qint64(shopLines.size())}, {"barLines", qint64(barLines.size())},
        {"shots", std::max<qint64>(1, costing.buildableSets)}};
    // The problem of the last attempt no longer applies while this one runs.
    entry.problem.reset();
    // Points at the local entry and journal, which live as long as this coroutine; the helpers
    // given the record are awaited here and so end before it.
    const AdventCommitRecord record{QPointer(&sets), journal.get(), &entry, set.id, clock};
    std::exception_ptr failure;
    try {
        adventJournalProgress(entry, progress, clock());
        co_await journal->write(entry);
        // The order's name marks this step as finished. A commit that made its order and then
        // failed at the bar comes back with the name set, skips this block and goes straight to
        // the adjustment.
        if (!shopLines.isEmpty() && !progress.orderName) {
            const QString orderName = co_await takeShopBottles(drafts, record, set, progress, shopLocation);
            progress.orderName = orderName;
            co_await recordAdventStep(record, progress);
        }
        // The order comes first, so a failure there leaves the bar's stock untouched. The bar
        // location is read without a check because requireBarStock has refused bar lines without
        // one.
        if (!barLines.isEmpty() && !progress.adjusted)
            co_await takeAdventShots(*inventory, progress, record, adventBarAdjustment(set, barLines, *barLocation, costing));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString problem = errorMessage(failure);
        // Without the notifier the claim can be neither released nor saved, so the error goes
        // straight to the caller.
        if (!record.sets)
            std::rethrow_exception(failure);
        // A commit that moved nothing leaves the set free for any device to commit.
        try {
            // When something may have moved, the claim is kept and the problem is stored with the
            // steps, so the progress stays there to resume from.
            if (progress.nothingMoved()) {
                QCoro::Task<> releasing = record.sets->releaseCommit(set.id, deviceId);
                co_await std::move(releasing);
                co_await journal->forget(entry.kind, entry.id);
            } else {
                entry.problem = problem;
                co_await journal->write(entry);
            }
        } catch (...) {
            // A failed clean-up is reported on its own and does not replace the error that stopped
            // the commit, which is thrown below.
            reportCurrentFailure(container, QStringLiteral("The set's commit could not be released"),
                QStringLiteral("advent-commit"));
        }
        std::rethrow_exception(failure);
    }
    // The notifier may have gone during the steps above, and finishCommit is called through it.
    requireAdventLive(record);
    const QDateTime committedAt = clock();
    QCoro::Task<AdventSet> finishing = record.sets->finishCommit(set.id, progress, costing, committedAt, savedBy);
    co_await std::move(finishing);
    // The journal entry is closed only after the set is saved as committed. If that save fails,
    // the entry stays open with its steps recorded.
    co_await journal->finish(entry);
    co_return commitMessage(shopLines.size(), barLines.size());
}

} // namespace ravelin
