#include "providers/stock/transfer_submission.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "models/stock/restock_transfer_plan.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/transfer_provider.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"
#include "utils/export_service/document_formats.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {

using Kind = TransferOutcome::Kind;

using Outcome = OperationStep::Outcome;
using Plan = RestockTransferPlan;

OperationStep doneStep(const QString& name, QJsonObject produced = {})
{
    return {name, Outcome::done, std::nullopt, std::move(produced)};
}

// The plan of the transfer as the state holds it now.
Plan planOf(const TransferState& state, const QDateTime& pickedAt)
{
    return Plan{state.fromLocation->id, state.fromLocation->name, state.toLocation->id, state.toLocation->name, pickedAt,
        state.items};
}

// The unfinished transfer this submission goes on with: the one the state names, else
// one between the same two locations (the program ended during it); none: a new one.
std::optional<OperationEntry> unfinishedTransfer(OperationJournal& journal, const TransferState& state)
{
    std::optional<OperationEntry> between;
    for (const OperationEntry& entry : journal.entriesOf(Plan::kJournalKind)) {
        if (!entry.isOpen())
            continue;
        if (state.transferId && entry.id == *state.transferId)
            return entry;
        const QJsonObject& inputs = entry.inputs;
        if (inputs.value(QLatin1String("fromId")).toString() == state.fromLocation->id
            && inputs.value(QLatin1String("toId")).toString() == state.toLocation->id)
            between = entry;
    }
    return between;
}

// The lines changed since the entry's plan was frozen, while its move has not left:
// frozen afresh, and the corrections and the shop's raise done again from the new
// figures (both set outright, so sending one again is harmless). Once the move may have
// left, the plan stands as it was sent.
void refreeze(OperationEntry& entry, const Plan& now)
{
    if (entry.outcome(Plan::kMoveStep) != Outcome::notStarted)
        return;
    const Plan frozen = Plan::fromJson(entry.inputs);
    if (frozen.sendsAsThe(now))
        return;
    entry.inputs = now.toJson();
    entry.setStep(OperationStep{Plan::kCorrectionsStep});
    entry.setStep(OperationStep{Plan::kShopRaiseStep});
}

QList<InventoryMove> movesOf(const QList<TransferItem>& items, const QString& fromId, const QString& toId)
{
    QList<InventoryMove> moves;
    for (const TransferItem& item : items) {
        if (item.effectiveQty() > 0)
            moves.append({item.variant.inventoryItemId, fromId, toId, item.effectiveQty()});
    }
    return moves;
}

// The found figures, set outright: a count is the truth now.
QList<StockLevelToSet> correctionsOf(const QList<TransferItem>& items, const QString& fromId)
{
    QList<StockLevelToSet> levels;
    for (const TransferItem& item : items) {
        if (item.foundStock != item.fromStock)
            levels.append({item.variant.inventoryItemId, fromId, item.foundStock, std::nullopt});
    }
    return levels;
}

// Lines whose shop figure was below 0 when they were made and still is: raised to 0
// only while the store holds the figure read now, so a delivery or sale since stands.
QCoro::Task<QList<StockLevelToSet>> shopRaises(ShopifyInventoryApi& api, QList<TransferItem> items, QString toId)
{
    QStringList variantIds;
    for (const TransferItem& item : items) {
        if (item.toStock < 0)
            variantIds.append(item.variant.id);
    }
    if (variantIds.isEmpty())
        co_return {};
    const QMap<QString, qint64> now = co_await api.getVariantStockAtLocation(variantIds, toId);
    QList<StockLevelToSet> levels;
    for (const TransferItem& item : items) {
        const auto found = now.constFind(item.variant.id);
        if (item.toStock < 0 && found != now.cend() && *found < 0)
            levels.append({item.variant.inventoryItemId, toId, 0, *found});
    }
    co_return levels;
}

// "Transfer failed: Kestrel Dry Gin — 70cl is not stocked at Shop." for the lines of the
// items not stocked, by location (the shop's first).
QString notStockedMessage(const QList<StockDelta>& notStocked, const QList<TransferItem>& items, const Plan& plan)
{
    QStringList parts;
    const ShopifyLocation to{plan.toId, plan.toName};
    const ShopifyLocation from{plan.fromId, plan.fromName};
    for (const ShopifyLocation& location : {to, from}) {
        QStringList labels;
        for (const StockDelta& d : notStocked) {
            if (d.locationId != location.id)
                continue;
            for (const TransferItem& item : items) {
                if (item.variant.inventoryItemId == d.inventoryItemId) {
                    labels.append(itemLabel(item.product.title, item.variant.title));
                    break;
                }
            }
        }
        if (labels.isEmpty())
            continue;
        const QString last = labels.takeLast();
        const QString named = labels.isEmpty() ? last : labels.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
        parts.append(named + (labels.isEmpty() ? QStringLiteral(" is not stocked at ") : QStringLiteral(" are not stocked at "))
            + location.name);
    }
    return QStringLiteral("Transfer failed: ") + parts.join(QStringLiteral("; ")) + u'.';
}

QList<TransferItem> notStockedAt(const QList<StockDelta>& notStocked, const QList<TransferItem>& items, const QString& locationId)
{
    QList<TransferItem> lines;
    for (const TransferItem& item : items) {
        const bool missing = std::any_of(notStocked.begin(), notStocked.end(), [&](const StockDelta& d) {
            return d.locationId == locationId && d.inventoryItemId == item.variant.inventoryItemId;
        });
        if (missing && item.effectiveQty() > 0)
            lines.append(item);
    }
    return lines;
}

// A refusal: nothing of the entry reached the store, so it is forgotten; else it stays
// open for the next submission.
QCoro::Task<> endRefused(OperationJournal& journal, OperationEntry entry, QString problem)
{
    if (!entry.reachedOutside()) {
        co_await journal.forget(entry.kind, entry.id);
    } else {
        entry.problem = std::move(problem);
        co_await journal.write(std::move(entry));
    }
}

// The move from where the entry stands: prepared once from the frozen lines and kept
// with its key, so a move whose answer was lost is sent again as it was and done once.
QCoro::Task<> runMove(ShopifyInventoryApi& api, OperationJournal& journal, OperationEntry& entry, Plan plan)
{
    OperationStep move = entry.step(Plan::kMoveStep);
    if (move.outcome == Outcome::done)
        co_return;
    const QList<InventoryMove> moves = movesOf(plan.lines, plan.fromId, plan.toId);
    if (moves.isEmpty()) {
        entry.setStep(doneStep(Plan::kMoveStep));
        co_await journal.write(entry);
        co_return;
    }
    const bool sentBefore = move.outcome == Outcome::unknown;
    if (!sentBefore) {
        const QString reference = QStringLiteral("Restock ") + plan.pickedAt.toString(QStringLiteral("dd/MM/yyyy"));
        const QJsonObject prepared = co_await api.prepareMove(moves, reference);
        move = OperationStep{Plan::kMoveStep, Outcome::unknown, std::nullopt,
            QJsonObject{{"idempotencyKey", platform::uuidV4()}, {"prepared", prepared}}};
        entry.setStep(move);
        co_await journal.write(entry);
    }
    std::exception_ptr failure;
    try {
        const QJsonObject prepared = move.produced.value(QLatin1String("prepared")).toObject();
        const QString key = move.produced.value(QLatin1String("idempotencyKey")).toString();
        co_await api.sendMove(prepared, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !sentBefore && !outcomeUnknown(failure)) {
        // Refused: nothing moved, and the next try reads the quantities again.
        entry.setStep(OperationStep{Plan::kMoveStep});
        co_await journal.write(entry);
    }
    if (failure)
        std::rethrow_exception(failure);
    entry.setStep(doneStep(Plan::kMoveStep));
    co_await journal.write(entry);
}

// The transfer of the entry run on from where it stands. `owner` is the state it is
// submitted from, told how it went (none: the open-work list's run, told nothing); the
// state going while a call is out (the program closing) is not touched after that.
QCoro::Task<TransferOutcome> runTransfer(
    state::ProviderContainer& container, OperationEntry entry, TransferNotifier* owner, bool withoutSession)
{
    using Claim = FirestoreRestockRepository::Claim;
    const QPointer<TransferNotifier> alive(owner);
    const auto requireAlive = [&alive, owner] {
        if (owner && !alive)
            throw Error(QStringLiteral("The transfer stopped: the program is closing."));
    };
    const std::shared_ptr<ShopifyInventoryApi> api = container.read(shopifyInventoryApiProvider);
    if (!api) {
        if (owner)
            owner->stopSubmitting();
        co_return TransferOutcome{};
    }
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const auto clock = container.read(clockProvider);
    const QString transferId = entry.id;
    Plan plan;
    std::exception_ptr failure;
    try {
        plan = Plan::fromJson(entry.inputs);
        entry.problem.reset();
        co_await journal->write(entry);

        // Every argument of an awaited call is named first: g++ 12 destroys temporaries of a
        // co_await expression twice.
        const std::shared_ptr<FirestoreRestockRepository> repository = container.read(restockRepositoryProvider);
        const QString deviceId = container.read(deviceIdProvider);
        const QDateTime claimedAt = clock();
        const Claim claim = co_await repository->claimSession(deviceId, transferId, claimedAt);
        const bool claimedBefore = entry.step(Plan::kClaimStep).produced.value(QLatin1String("claimed")).toBool();
        if (claim == Claim::takenElsewhere || claim == Claim::completed || (claim == Claim::absent && claimedBefore)) {
            co_await endRefused(*journal, entry, kSubmittedElsewhereRefusal);
            requireAlive();
            if (alive)
                alive->setError(kSubmittedElsewhereRefusal);
            co_return TransferOutcome{Kind::refused, kSubmittedElsewhereRefusal};
        }
        if (claim == Claim::absent && !withoutSession) {
            co_await endRefused(*journal, entry, QString());
            requireAlive();
            if (alive)
                alive->stopSubmitting();
            co_return TransferOutcome{Kind::askWithoutSession};
        }
        if (entry.outcome(Plan::kClaimStep) != Outcome::done) {
            entry.setStep(doneStep(Plan::kClaimStep, QJsonObject{{"claimed", claim == Claim::claimed}}));
            co_await journal->write(entry);
        }

        if (entry.outcome(Plan::kCorrectionsStep) != Outcome::done) {
            entry.setStep(OperationStep{Plan::kCorrectionsStep, Outcome::unknown, clock()});
            co_await journal->write(entry);
            const QList<StockLevelToSet> corrections = correctionsOf(plan.lines, plan.fromId);
            co_await api->setInventoryLevels(corrections);
            entry.setStep(doneStep(Plan::kCorrectionsStep));
            co_await journal->write(entry);
        }
        if (entry.outcome(Plan::kShopRaiseStep) != Outcome::done) {
            entry.setStep(OperationStep{Plan::kShopRaiseStep, Outcome::unknown, clock()});
            co_await journal->write(entry);
            const QList<StockLevelToSet> raises = co_await shopRaises(*api, plan.lines, plan.toId);
            co_await api->setInventoryLevels(raises);
            entry.setStep(doneStep(Plan::kShopRaiseStep));
            co_await journal->write(entry);
        }
        co_await runMove(*api, *journal, entry, plan);
        if (entry.outcome(Plan::kLogStep) != Outcome::done) {
            const TransferLogEntry logged{plan.pickedAt, plan.fromId, plan.toId, qint64(movesOf(plan.lines, plan.fromId, plan.toId).size())};
            co_await appendTransferLog(container, logged);
            entry.setStep(doneStep(Plan::kLogStep));
            co_await journal->write(entry);
        }
        if (entry.outcome(Plan::kCompletedStep) != Outcome::done) {
            const QDateTime completedAt = clock();
            co_await repository->markCompleted(transferId, completedAt);
            entry.setStep(doneStep(Plan::kCompletedStep));
        }
        co_await journal->finish(entry);
        requireAlive();
        if (alive)
            alive->reset();
        co_return TransferOutcome{Kind::completed, {}, plan.lines, plan.fromName, plan.toName};
    } catch (...) {
        failure = std::current_exception();
    }
    const QString message = errorMessage(failure);
    try {
        if (entry.reachedOutside()) {
            entry.problem = message;
            co_await journal->write(entry);
        } else {
            co_await journal->forget(entry.kind, entry.id);
        }
    } catch (...) {
        // The transfer's own failure is the one staff need; the journal's is logged.
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("restock-transfer"));
    }
    if (owner && !alive)
        co_return TransferOutcome{Kind::failed, message};
    try {
        std::rethrow_exception(failure);
    } catch (const InventoryNotStockedException& e) {
        const QString notStocked = notStockedMessage(e.notStocked(), plan.lines, plan);
        if (alive)
            alive->setError(notStocked);
        TransferOutcome outcome{Kind::storeFailed, notStocked};
        outcome.fromName = plan.fromName;
        outcome.toName = plan.toName;
        outcome.notStockedAtShop = notStockedAt(e.notStocked(), plan.lines, plan.toId);
        co_return outcome;
    } catch (const ShopifyException& e) {
        if (alive)
            alive->setError(e.message());
        co_return TransferOutcome{Kind::storeFailed, e.message()};
    } catch (...) {
    }
    if (alive)
        alive->setError(message);
    co_return TransferOutcome{Kind::failed, message};
}

// The state's transfer as the list finishes or gives it up: the one the picking list
// holds when it names the entry (none otherwise); one being submitted there is left to it.
TransferNotifier* listedTransferOwner(state::ProviderContainer& container, const QString& transferId)
{
    if (!container.exists(transferProvider))
        return nullptr;
    TransferNotifier& transfer = container.notifier(transferProvider);
    if (transfer.state().transferId != transferId)
        return nullptr;
    if (transfer.state().isSubmitting)
        throw Error(kTransferSubmittingRefusal);
    return &transfer;
}

} // namespace

QCoro::Task<TransferOutcome> submitTransfer(state::ProviderContainer& container, QDateTime pickedAt, bool withoutSession)
{
    TransferNotifier& transfer = container.notifier(transferProvider);
    const std::shared_ptr<ShopifyInventoryApi> api = container.read(shopifyInventoryApiProvider);
    const TransferState submitted = transfer.state();
    if (!api || !submitted.isReady())
        co_return TransferOutcome{};
    if (submitted.fromLocation->id == submitted.toLocation->id) {
        transfer.setError(kSameLocationsRefusal);
        co_return TransferOutcome{Kind::refused, kSameLocationsRefusal};
    }
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const auto clock = container.read(clockProvider);
    std::optional<OperationEntry> unfinished = unfinishedTransfer(*journal, submitted);
    if (unfinished)
        transfer.resumeTransfer(unfinished->id);
    transfer.setSubmitting();
    const QString transferId = *transfer.state().transferId;
    OperationEntry entry = unfinished ? *unfinished : planOf(submitted, pickedAt).newEntry(transferId, clock());
    try {
        if (unfinished)
            refreeze(entry, planOf(submitted, pickedAt));
    } catch (...) {
        // An unfinished entry this version cannot read: said so on the state, and kept.
        const QString message = errorMessage(std::current_exception());
        transfer.setError(message);
        co_return TransferOutcome{Kind::failed, message};
    }
    TransferOutcome outcome = co_await runTransfer(container, std::move(entry), &transfer, withoutSession);
    co_return outcome;
}

QCoro::Task<> finishRestockTransfer(state::ProviderContainer& container, QString transferId)
{
    const std::optional<OperationEntry> entry = container.read(operationJournalProvider)->find(Plan::kJournalKind, transferId);
    if (!entry || !entry->isOpen())
        co_return;
    TransferNotifier* owner = listedTransferOwner(container, transferId);
    if (owner)
        owner->setSubmitting();
    // Gone on without the session only where it was submitted without one.
    const OperationStep claim = entry->step(Plan::kClaimStep);
    const bool withoutSession = claim.outcome == Outcome::done && !claim.produced.value(QLatin1String("claimed")).toBool();
    const TransferOutcome outcome = co_await runTransfer(container, *entry, owner, withoutSession);
    switch (outcome.kind) {
    case Kind::completed: co_return;
    case Kind::nothing: throw Error(kTransferNotConnected);
    case Kind::askWithoutSession: throw Error(kTransferSessionGone);
    case Kind::refused:
    case Kind::storeFailed:
    case Kind::failed: throw Error(outcome.message);
    }
}

QCoro::Task<> giveUpRestockTransfer(state::ProviderContainer& container, QString transferId, QString why)
{
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::optional<OperationEntry> entry = journal->find(Plan::kJournalKind, transferId);
    if (!entry || !entry->isOpen())
        co_return;
    TransferNotifier* owner = listedTransferOwner(container, transferId);
    const QPointer<TransferNotifier> alive(owner);
    const std::optional<AppUser> staff = container.read(currentAppUserProvider);
    // Named before the wait: g++ 12 destroys a temporary of a co_await twice.
    const QString by = staff ? staff->name : QString();
    const QString kind = Plan::kJournalKind;
    // The session's submission is let go only while no stock can have moved: once the
    // move may have left, another device submitting the same lines would move them twice.
    const bool release = entry->outcome(Plan::kMoveStep) == Outcome::notStarted;
    const std::shared_ptr<FirestoreRestockRepository> repository = container.read(restockRepositoryProvider);
    co_await journal->giveUp(kind, transferId, by, why);
    if (alive)
        alive->forgetTransfer();
    if (release)
        co_await repository->releaseSubmission(transferId);
}

} // namespace ravelin
