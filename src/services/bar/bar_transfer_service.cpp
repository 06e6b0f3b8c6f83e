/*
 * Carries out a bottle-to-bar transfer as three journaled steps: move the stock, set the shot's
 * cost, set its price. A plan is fixed once, stored as JSON in the journal entry, and read back by
 * run, which skips the steps already done. The stock move is the one step that must not happen
 * twice, so it is recorded as unknown, with its prepared request and key, before it is sent. Cost
 * and price are plain settings and can be sent again without harm.
 */
#include "services/bar/bar_transfer_service.h"

#include "platform/http_client.h"
#include "platform/ids.h"
#include "services/online_store/inventory_source.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/store_outcome_unknown.h"
#include "utils/pence.h"
#include "utils/strict_json_fields.h"

namespace ravelin {

namespace {

using Outcome = OperationStep::Outcome;

const QString kMove = QStringLiteral("move");
const QString kCost = QStringLiteral("cost");
const QString kPrice = QStringLiteral("price");
const QString kPrefix = QStringLiteral("The bar transfer's journal cannot be read: ");


OperationStep done(const QString& name, QJsonObject produced = {}) { return {name, Outcome::done, std::nullopt, std::move(produced)}; }

} // namespace

qint64 BarTransferPlan::shots() const { return pence::times(bottles, pricing.shotsPerBottle); }

QString BarTransferPlan::reference() const { return BarTransferService::reference(bottles, shots()); }

// The names must match those fromJson reads, since entries already in a journal are read back by
// them. Counts are written as doubles, which hold whole numbers exactly up to 2^53.
QJsonObject BarTransferPlan::toJson() const
{
    return QJsonObject{{"barProductId", barProductId}, {"barVariantId", barVariantId}, {"barItemId", barItemId},
        {"bottleItemId", bottleItemId}, {"shopLocationId", shopLocationId}, {"barLocationId", barLocationId},
        {"bottles", double(bottles)}, {"shotsPerBottle", double(pricing.shotsPerBottle)},
        {"shotPricePence", double(pricing.shotPricePence)},
        {"perShotCostTenThousandths", double(pricing.perShotCostTenThousandths)}};
}

BarTransferPlan BarTransferPlan::fromJson(const QJsonObject& json)
{
    const StrictJsonFields read(json, kPrefix, QStringLiteral("the transfer's"));
    BarTransferPlan plan;
    plan.barProductId = read.text("barProductId");
    plan.barVariantId = read.text("barVariantId");
    plan.barItemId = read.text("barItemId");
    plan.bottleItemId = read.text("bottleItemId");
    plan.shopLocationId = read.text("shopLocationId");
    plan.barLocationId = read.text("barLocationId");
    plan.bottles = read.whole("bottles");
    plan.pricing.shotsPerBottle = read.whole("shotsPerBottle");
    plan.pricing.shotPricePence = read.whole("shotPricePence");
    plan.pricing.perShotCostTenThousandths = read.whole("perShotCostTenThousandths");
    return plan;
}

// The entry gets no steps, so run begins with the stock move. The label is the same reference that
// goes with the stock adjustment.
OperationEntry BarTransferPlan::newEntry(QString id, QDateTime now) const
{
    OperationEntry entry;
    entry.kind = kJournalKind;
    entry.id = std::move(id);
    entry.label = reference();
    entry.startedAt = now;
    entry.updatedAt = now;
    entry.inputs = toJson();
    return entry;
}

QString BarTransferService::reference(qint64 bottles, qint64 shots)
{
    return QStringLiteral("Bottle\u2192bar transfer: %1 bottle(s) \u2192 %2 shots").arg(bottles).arg(shots);
}

BarTransferPlan BarTransferService::plan(QString barProductId, const ProductVariant& barVariant,
    const ProductVariant& bottleVariant, qint64 bottles, const BarPricingConfig& config, int sizeCl, QString shopLocationId,
    QString barLocationId)
{
    BarTransferPlan plan;
    plan.barProductId = std::move(barProductId);
    plan.barVariantId = barVariant.id;
    plan.barItemId = barVariant.inventoryItemId;
    plan.bottleItemId = bottleVariant.inventoryItemId;
    plan.shopLocationId = std::move(shopLocationId);
    plan.barLocationId = std::move(barLocationId);
    plan.bottles = bottles;
    // Priced here once; run uses the stored figures, so later changes to the settings or to the
    // bottle do not alter a transfer already asked for.
    plan.pricing = computeBarShot(bottleVariant, config, sizeCl);
    return plan;
}

QCoro::Task<BarShotPricing> BarTransferService::run(
    OperationEntry entry, std::function<QCoro::Task<>(OperationEntry)> record) const
{
    // Held in the coroutine's own frame, so the source stays alive across the waits; no member of
    // the service is read after this.
    const std::shared_ptr<InventorySource> source = source_;
    const BarTransferPlan plan = BarTransferPlan::fromJson(entry.inputs);
    const QString moved = plan.reference();
    OperationStep move = entry.step(kMove);
    // The move is in one of three states: done, and skipped; unknown, and sent again as stored; or
    // not started, and prepared first.
    if (move.outcome != Outcome::done) {
        const bool sentBefore = move.outcome == Outcome::unknown;
        if (!sentBefore) {
            // Lists built before the co_await: GCC 12 cannot keep a braced list's array in
            // the coroutine's frame.
            const QList<StockDelta> deltas{
                {-plan.bottles, plan.bottleItemId, plan.shopLocationId}, {plan.shots(), plan.barItemId, plan.barLocationId}};
            // Two bottles of 26 shots give deltas of -2 at the shop and +52 at the bar, prepared
            // as one adjustment.
            const QJsonObject prepared = co_await source->prepareAdjustment(deltas, moved, InventorySource::kDefaultReason);
            // Recorded as unknown before sending: if the program stops between here and the
            // answer, the next run finds the same key and request instead of making a new move. If
            // recording fails, nothing is sent.
            move = OperationStep{kMove, Outcome::unknown, std::nullopt,
                QJsonObject{{"idempotencyKey", platform::uuidV4()}, {"prepared", prepared}}};
            entry.setStep(move);
            co_await record(entry);
        }
        // A coroutine cannot co_await inside a catch handler, so the failure is kept and dealt
        // with after it.
        std::exception_ptr failure;
        try {
            co_await source->sendAdjustment(move.produced.value("prepared").toObject(), move.produced.value("idempotencyKey").toString());
        } catch (...) {
            failure = std::current_exception();
        }
        // The step stays unknown in the journal, so the next run takes the path that sends the
        // stored request again.
        if (failure && outcomeUnknown(failure))
            throw Error(QStringLiteral("The online store's answer to the stock move (%1) was lost: finishing the transfer "
                                       "sends the same move again, which the store does at most once. %2")
                    .arg(moved, errorMessage(failure)));
        if (failure && !sentBefore) {
            // Refused: nothing moved, and the next try reads the quantities again.
            entry.setStep(OperationStep{kMove});
            co_await record(entry);
            std::rethrow_exception(failure);
        }
        // The step is left unknown here too: resetting it would let the next run prepare a second
        // move under a new key.
        if (failure)
            throw Error(QStringLiteral("The online store refused the stock move (%1) sent again after a lost answer: it "
                                       "may have been done the first time. Check the shop's and the bar's stock before "
                                       "giving the transfer up. %2")
                    .arg(moved, errorMessage(failure)));
        entry.setStep(done(kMove));
        co_await record(entry);
    }
    // No unknown state is recorded for this step: after a lost answer the next run sets the same
    // cost again, with the same result. The error type tells the caller that the stock has already
    // moved.
    if (entry.outcome(kCost) != Outcome::done) {
        try {
            co_await source->updateItemCost(plan.barItemId, plan.pricing.perShotCostPounds());
        } catch (const std::exception& e) {
            throw StockMovedError(QStringLiteral("The stock moved (%1), but the shot's cost and price were not set: %2")
                    .arg(moved, errorMessage(e)));
        }
        entry.setStep(done(kCost));
        co_await record(entry);
    }
    // Reached only with move and cost done, so a run after a failure here repeats the price alone.
    if (entry.outcome(kPrice) != Outcome::done) {
        const QList<PriceUpdate> price{{plan.barProductId, plan.barVariantId, plan.pricing.shotPriceText(), std::nullopt, false}};
        try {
            co_await source->updateVariantPrices(price);
        } catch (const std::exception& e) {
            throw StockMovedError(QStringLiteral("The stock moved (%1) and the shot's cost was set, but its price was not: %2")
                    .arg(moved, errorMessage(e)));
        }
        entry.setStep(done(kPrice));
        co_await record(entry);
    }
    co_return plan.pricing;
}

} // namespace ravelin
