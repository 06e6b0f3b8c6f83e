/*
 * Sends a batch of supplier costs to the store in numbered requests, keeping one journal entry as
 * the record of how far it got. A new batch and a resumed one both end in drive(), which rebuilds
 * the asks from the entry's inputs and takes the requests in order, skipping those marked done.
 * The step's produced data tells which items are settled, and its outcome tells whether a request
 * may still be out. Costs that landed are patched into the catalogue once after the loop; the
 * entry is then finished or left open with its problem, unless the loop itself was broken off.
 */
#include "providers/stock/supplier_cost_writes.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/operation_journal.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/store_outcome_unknown.h"
#include "state/provider_container.h"
#include "utils/stock/missing_cost.h"
#include "utils/stock/report_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {

const QString kCostsAlreadyEnded = QStringLiteral("This batch of cost prices has already ended.");

namespace costIn {
const QString perRequest = QStringLiteral("perRequest");
const QString items = QStringLiteral("items");
const QString variantId = QStringLiteral("variantId");
const QString inventoryItemId = QStringLiteral("inventoryItemId");
const QString title = QStringLiteral("title");
const QString cost = QStringLiteral("cost");
} // namespace costIn

// What a request's step holds of its items, by variant id: the cost written, the other
// cost found in the store, or why the store refused it. An item in none is still to be
// settled.
namespace costOut {
const QString written = QStringLiteral("written");
const QString elsewhere = QStringLiteral("elsewhere");
const QString refused = QStringLiteral("refused");
} // namespace costOut

// The name is what ties a step to its items between runs: request 0 is "costs-0", request 1
// "costs-1". It means the same items only while their order and the number per request stay as
// frozen in the entry.
QString costStepName(qsizetype request) { return QStringLiteral("costs-%1").arg(request); }

// Costs are sent with four decimals, so the store holds them to a ten-thousandth.
qint64 costTenThousandths(double pounds) { return qRound64(pounds * 10'000); }

bool costSettled(const OperationStep& step, const QString& variantId)
{
    return step.produced.value(costOut::written).toObject().contains(variantId)
        || step.produced.value(costOut::elsewhere).toObject().contains(variantId)
        || step.produced.value(costOut::refused).toObject().contains(variantId);
}

// The inner object is a copy, so it has to be put back into produced after the insert. Other
// variants under the same kind are kept.
void settleCost(OperationStep& step, const QString& kind, const QString& variantId, const QJsonValue& value)
{
    QJsonObject of = step.produced.value(kind).toObject();
    of.insert(variantId, value);
    step.produced.insert(kind, of);
}

// unknownSince is set only together with unknown and cleared by any other outcome; a resumed run
// counts its wait for a lost answer from it.
void markCostOutcome(OperationStep& step, OperationStep::Outcome outcome, const QDateTime& now)
{
    step.outcome = outcome;
    step.unknownSince = outcome == OperationStep::Outcome::unknown ? std::optional(now) : std::nullopt;
}

} // namespace

QString SupplierCostsOutcome::message() const
{
    // With nothing settled the failure is the whole message, without counts of zero in front. Once
    // something was settled, the failure is added after the counts instead.
    if (failure && written == 0 && setElsewhere == 0 && refused.isEmpty())
        return *failure;
    QString text = suggestionsOutcomeMessage(written, refused);
    if (setElsewhere > 0)
        text += QStringLiteral(". %1 already had another cost in Shopify, left as it is").arg(setElsewhere);
    if (!unconfirmed.isEmpty()) {
        text += QStringLiteral(". %1 not confirmed — Shopify's answer was lost; Finish checks them before anything is "
                               "sent again")
                    .arg(unconfirmed.size());
    }
    if (failure)
        text += QStringLiteral(". ") + *failure;
    if (finishedOpen)
        text = QStringLiteral("The unfinished batch was finished first, nothing else sent: ") + text;
    return text;
}

// Reads back what run() froze, in the same order, since an item's position decides which request
// it belongs to.
QList<SupplierCostAsk> SupplierCostWrites::asksOf(const OperationEntry& entry)
{
    QList<SupplierCostAsk> asks;
    for (const QJsonValue& value : entry.inputs.value(costIn::items).toArray()) {
        const QJsonObject item = value.toObject();
        asks.append({item.value(costIn::variantId).toString(), item.value(costIn::inventoryItemId).toString(),
            item.value(costIn::title).toString(), item.value(costIn::cost).toDouble()});
    }
    return asks;
}

QList<OperationEntry> SupplierCostWrites::unfinished() const
{
    return container_.read(operationJournalProvider)->openEntriesOf(kJournalKind);
}

QCoro::Task<SupplierCostsOutcome> SupplierCostWrites::run(QList<SupplierCostAsk> costs)
{
    SupplierCostsOutcome outcome;
    // Checked before the journal is touched, so a batch asked for without a connection leaves no
    // entry behind.
    if (!container_.read(shopifyCatalogueApiProvider)) {
        outcome.failure = kNotConnected;
        co_return outcome;
    }
    const QList<OperationEntry> open = unfinished();
    if (!open.isEmpty()) {
        // Only the first open batch is run, as a resumed one, so its costs are read back before
        // anything is sent. Further open batches wait for a later call.
        outcome = co_await drive(open.front(), true);
        outcome.finishedOpen = true;
        co_return outcome;
    }
    if (costs.isEmpty())
        co_return outcome;
    OperationEntry entry;
    entry.kind = kJournalKind;
    entry.id = platform::uuidV4();
    entry.label = costs.size() == 1 ? QStringLiteral("Supplier cost price for ") + costs.front().title
                                    : QStringLiteral("Supplier cost prices for %1 items").arg(costs.size());
    entry.startedAt = container_.read(clockProvider)();
    QJsonArray items;
    for (const SupplierCostAsk& ask : costs) {
        items.append(QJsonObject{{costIn::variantId, ask.variantId}, {costIn::inventoryItemId, ask.inventoryItemId},
            {costIn::title, ask.title}, {costIn::cost, ask.cost}});
    }
    // The number per request is frozen with the items because steps are found by request number.
    // Were it read afresh and had it changed from 50 to 20, "costs-1" would mean items 20 to 39
    // instead of 50 to 99. The entry is not on disk yet: drive() writes it together with its
    // steps.
    entry.inputs = QJsonObject{{costIn::perRequest, ShopifyCatalogueApi::kCostsPerRequest}, {costIn::items, items}};
    co_return co_await drive(std::move(entry), false);
}

QCoro::Task<SupplierCostsOutcome> SupplierCostWrites::resume(QString operationId)
{
    const std::optional<OperationEntry> entry = container_.read(operationJournalProvider)->find(kJournalKind, operationId);
    // An operation that is not found and one that has ended give the same error, and neither is
    // driven again.
    if (!entry || !entry->isOpen())
        throw Error(kCostsAlreadyEnded);
    co_return co_await drive(*entry, true);
}

QCoro::Task<> SupplierCostWrites::giveUp(QString operationId, QString why)
{
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    QString by = container_.read(deviceIdProvider);
    co_await journal->giveUp(kJournalKind, std::move(operationId), std::move(by), std::move(why));
}

QCoro::Task<SupplierCostsOutcome> SupplierCostWrites::drive(OperationEntry entry, bool resumed)
{
    using Outcome = OperationStep::Outcome;
    // What the run needs of its device is taken now: the device may stop while a request
    // is out, and the run then ends without touching it.
    const QPointer<state::ProviderContainer> device(&container_);
    const std::shared_ptr<OperationJournal> journal = device->read(operationJournalProvider);
    const std::function<QDateTime()> clock = device->read(clockProvider);
    const std::shared_ptr<ShopifyCatalogueApi> api = device->read(shopifyCatalogueApiProvider);
    const LostAnswerPauses lostAnswerPauses = device->read(lostAnswerPausesProvider);
    SupplierCostsOutcome outcome;
    outcome.operationId = entry.id;
    // resume() does not check the connection itself, so it is caught here; the entry is left as it
    // stands and can be resumed later.
    if (!api) {
        outcome.failure = kNotConnected;
        co_return outcome;
    }
    const QList<SupplierCostAsk> asks = asksOf(entry);
    // At least 1, because with 0 the loops below would never get past the first item. An entry
    // without the key falls back to the current constant.
    const qsizetype perRequest = std::max<qint64>(1, entry.inputs.value(costIn::perRequest).toInteger(ShopifyCatalogueApi::kCostsPerRequest));
    QStringList problems;
    std::exception_ptr unwritten;
    try {
        if (!resumed) {
            // Every request is on disk as may-have-been-sent before the first leaves, in
            // one write, so that a start again reads each back before sending it; each
            // request's outcome is then marked after it.
            const QDateTime now = clock();
            // The last request may be short: 5 asks at 2 per request start at 0, 2 and 4, which
            // makes three steps.
            for (qsizetype request = 0; request * perRequest < asks.size(); ++request) {
                OperationStep step;
                step.name = costStepName(request);
                markCostOutcome(step, Outcome::unknown, now);
                entry.setStep(std::move(step));
            }
            co_await journal->write(entry);
        }
        for (qsizetype request = 0; request * perRequest < asks.size(); ++request) {
            const QString name = costStepName(request);
            // This is a copy: what is settled below reaches the entry only through setStep().
            OperationStep step = entry.step(name);
            step.name = name;
            if (step.outcome == Outcome::done)
                continue;
            // The pointers lead into asks, which is not changed and lives until the run ends, so
            // they stay valid across the waits.
            QList<const SupplierCostAsk*> pending;
            // The upper bound is cut to the list: with 5 asks at 2 per request, request 2 covers
            // index 4 alone. Items settled by an earlier run are left out and not sent again.
            for (qsizetype i = request * perRequest; i < std::min(asks.size(), (request + 1) * perRequest); ++i) {
                if (!costSettled(step, asks.at(i).variantId))
                    pending.append(&asks.at(i));
            }
            // Records a cost in the step for later runs, in landed for the catalogue and in the
            // counts for the message. The three must move together.
            const auto land = [&](const SupplierCostAsk& ask, const QString& kind, double cost) {
                settleCost(step, kind, ask.variantId, cost);
                outcome.landed.insert(ask.variantId, cost);
                if (kind == costOut::written)
                    ++outcome.written;
                else
                    ++outcome.setElsewhere;
            };
            if (resumed && !pending.isEmpty()) {
                // Before anything is sent again: what the store holds now. A step whose
                // answer was lost is read until its costs show, as a store still at work
                // shows them late; a cost the store holds is never sent over.
                QStringList ids;
                for (const SupplierCostAsk* ask : pending)
                    ids.append(ask->variantId);
                // Three cases are told apart here: no key means the variant is gone, a key with no
                // value or 0 means no cost is set, and a value above 0 is a cost to keep.
                QMap<QString, std::optional<double>> held;
                // Held in a named variable because the coroutine reaches its captures through the
                // lambda, which must outlive every wait inside it.
                std::function<QCoro::Task<bool>()> read = [&]() -> QCoro::Task<bool> {
                    QStringList asked = ids;
                    held = co_await api->getVariantCosts(std::move(asked));
                    // True when there is nothing left to wait for. A variant that is gone counts
                    // as answered, since no cost will ever show for it; one without a cost makes
                    // the read false.
                    co_return std::all_of(ids.cbegin(), ids.cend(), [&](const QString& id) {
                        const std::optional<double> cost = held.value(id);
                        return !held.contains(id) || (cost && *cost > 0);
                    });
                };
                if (step.outcome == Outcome::unknown) {
                    LostAnswerPauses pauses = lostAnswerPauses;
                    std::optional<QDateTime> since = step.unknownSince;
                    QDateTime now = clock();
                    co_await readAfterLostAnswer(std::move(pauses), std::move(since), std::move(now), read);
                } else {
                    // A step not marked unknown has no lost answer to wait for, so a single read
                    // is enough.
                    co_await read();
                }
                QList<const SupplierCostAsk*> unsettled;
                for (const SupplierCostAsk* ask : pending) {
                    const std::optional<double> cost = held.value(ask->variantId);
                    if (!held.contains(ask->variantId)) {
                        // Settled as refused, so that a variant no longer in the store does not
                        // hold the batch open.
                        settleCost(step, costOut::refused, ask->variantId, stockVariantGoneText());
                        outcome.refused.append(ask->title);
                    } else if (cost && *cost > 0) {
                        // Asked 4.20 and found 4.20 counts as written, whoever set it; found 4.50
                        // counts as set elsewhere. The store's figure is recorded in both cases.
                        land(*ask, costTenThousandths(*cost) == costTenThousandths(ask->cost) ? costOut::written : costOut::elsewhere, *cost);
                    } else {
                        unsettled.append(ask);
                    }
                }
                pending = std::move(unsettled);
            }
            if (!pending.isEmpty()) {
                // A first run stored its steps as unknown before the loop. On a resumed run this
                // write also saves what the read back has just settled.
                if (resumed) {
                    // On disk before the request leaves: a start again reads these back.
                    markCostOutcome(step, Outcome::unknown, clock());
                    entry.setStep(step);
                    co_await journal->write(entry);
                }
                QList<UnitCostChange> costs;
                for (const SupplierCostAsk* ask : pending)
                    costs.append({ask->inventoryItemId, ask->cost});
                // Kept for after the handler, because co_await is not allowed inside a catch block
                // and the items may have to be sent one at a time.
                std::exception_ptr failure;
                try {
                    co_await api->updateInventoryItemCosts(std::move(costs));
                } catch (...) {
                    failure = std::current_exception();
                }
                bool refused = false;
                if (failure) {
                    try {
                        // Thrown again only to learn its type: a ShopifyException leads to the
                        // single sends, and any other failure to the last branch.
                        std::rethrow_exception(failure);
                    } catch (const ShopifyException&) {
                        refused = true;
                    } catch (...) {
                    }
                }
                if (!failure) {
                    for (const SupplierCostAsk* ask : pending)
                        land(*ask, costOut::written, ask->cost);
                    pending.clear();
                } else if (refused) {
                    // A refusal of any item refuses its request: each is sent alone, so
                    // that each refusal is named and the rest are set.
                    QList<const SupplierCostAsk*> unsettled;
                    for (const SupplierCostAsk* ask : pending) {
                        std::exception_ptr alone;
                        try {
                            co_await api->updateInventoryItemCost(ask->inventoryItemId, ask->cost);
                        } catch (...) {
                            alone = std::current_exception();
                        }
                        if (!alone) {
                            land(*ask, costOut::written, ask->cost);
                        } else if (!outcomeUnknown(alone)) {
                            // A failure whose outcome is known settles the item with its reason,
                            // so a later run does not send it again.
                            settleCost(step, costOut::refused, ask->variantId, errorMessage(alone));
                            outcome.refused.append(ask->title);
                        } else {
                            // This item's answer was lost, so it stays pending. The step is still
                            // marked unknown and a resumed run reads it back with the full wait.
                            problems.append(errorMessage(alone));
                            unsettled.append(ask);
                        }
                    }
                    pending = std::move(unsettled);
                } else {
                    // The items stay pending either way. If it is known how the request ended, the
                    // step goes back to notStarted, so a resumed run reads once instead of waiting
                    // for a late answer.
                    problems.append(errorMessage(failure));
                    if (!outcomeUnknown(failure))
                        markCostOutcome(step, Outcome::notStarted, clock());
                }
            }
            for (const SupplierCostAsk* ask : pending)
                outcome.unconfirmed.append(ask->title);
            // Done means every item is settled, refused ones included; it does not mean that every
            // cost was written.
            if (pending.isEmpty())
                markCostOutcome(step, Outcome::done, clock());
            entry.setStep(step);
            // Losing this mark only means the request's items are read back at a start again.
            journal->note(entry);
        }
    } catch (...) {
        unwritten = std::current_exception();
    }
    // The store holds these whatever became of the rest: the catalogue follows them once.
    if (!outcome.landed.isEmpty() && device)
        device->notifier(productsProvider).patchVariantCosts(outcome.landed);
    if (unwritten) {
        // The journal or a read back failed: what is not settled stays open for Finish.
        outcome.failure = QStringLiteral("Cost prices not finished: ") + errorMessage(unwritten);
        co_return outcome;
    }
    // The size check guards against an entry with too few steps: 5 asks at 2 per request need
    // three, as two done steps cover only 4.
    const bool allDone = std::all_of(entry.steps.cbegin(), entry.steps.cend(),
                             [](const OperationStep& step) { return step.outcome == Outcome::done; })
        && entry.steps.size() * perRequest >= asks.size();
    std::exception_ptr unended;
    try {
        if (allDone) {
            entry.problem.reset();
            co_await journal->finish(entry);
        } else {
            // Several items may fail with the same words, which are then named once.
            problems.removeDuplicates();
            entry.problem = problems.isEmpty() ? QStringLiteral("Some costs were not confirmed.") : problems.join(QStringLiteral("; "));
            co_await journal->write(entry);
        }
    } catch (...) {
        unended = std::current_exception();
    }
    // The counts and landed costs stay in the outcome, so the message tells what was set as well
    // as that the entry could not be stored.
    if (unended)
        outcome.failure = QStringLiteral("Cost prices not finished: ") + errorMessage(unended);
    co_return outcome;
}

} // namespace ravelin
