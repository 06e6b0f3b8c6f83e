/*
 * Changes a variant's price in the online store for a promotion, or back again, as a journalled
 * operation with a price, an audit and a label step. New and resumed changes both go through one
 * coroutine, which reads from the entry what has been done and carries on from there. A step is
 * journalled as unknown before it is sent, so an interrupted run can be told from one that never
 * began. A failed price ends the run, while failed records are gathered in the outcome and leave
 * the entry to be finished later.
 */
#include "providers/stock/overstock_promotion.h"

#include "models/pricing/price_change_audit.h"
#include "models/pricing/price_label_change.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/pricing/price_audit_notifier.h"
#include "providers/pricing/price_labels_notifier.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_exception.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/stock/report_text.h"

#include <QJsonObject>

#include <algorithm>

namespace ravelin {

namespace {

// The step names are also the keys under which an entry keeps its steps. With a changed name, the
// steps of entries already journalled would no longer be found.
const QString kPriceStep = QStringLiteral("price");
const QString kAuditStep = QStringLiteral("audit");
const QString kLabelStep = QStringLiteral("label");
const QString kAuditWords = QStringLiteral("the price-change audit");
// Used both to build the failure text and to recognise it again when asking whether the label was
// queued, so the text must begin with these words.
const QString kLabelWords = QStringLiteral("the shelf label");
const QString kJournalWords = QStringLiteral("the journal entry");
// The price step's record of the store's stamp of the variant, read before the price was
// sent.
const QString kSentOverKey = QStringLiteral("sentOverUpdatedAt");

namespace in {
// Keys of the entry's inputs, written when a change is asked and read back on each drive. A
// renamed key would leave open entries without that value.
const QString kind = QStringLiteral("kind");
const QString productId = QStringLiteral("productId");
const QString variantId = QStringLiteral("variantId");
const QString productTitle = QStringLiteral("productTitle");
const QString variantTitle = QStringLiteral("variantTitle");
const QString newPence = QStringLiteral("newPence");
const QString oldPence = QStringLiteral("oldPence");
const QString auditId = QStringLiteral("auditId");
const QString labelId = QStringLiteral("labelId");
const QString changedAt = QStringLiteral("changedAt");
const QString sessionId = QStringLiteral("sessionId");
} // namespace in

// Changes the entry in memory only; the caller writes it to the journal. What the step has
// produced is kept, and the time since when it is unknown stands only with that outcome.
void promoMarkStep(OperationEntry& entry, const QString& name, OperationStep::Outcome outcome, const QDateTime& now)
{
    OperationStep step = entry.step(name);
    step.name = name;
    step.outcome = outcome;
    step.unknownSince = outcome == OperationStep::Outcome::unknown ? std::optional(now) : std::nullopt;
    entry.setStep(std::move(step));
}

QDateTime promoChangedAt(const OperationEntry& entry)
{
    // Must match the format used when the inputs are made, milliseconds included.
    return QDateTime::fromString(entry.inputs.value(in::changedAt).toString(), Qt::ISODateWithMs);
}

PriceChangeAudit promoAudit(const OperationEntry& entry, const PromotionAsk& ask)
{
    PriceChangeAudit audit = PriceChangeAudit::create(entry.inputs.value(in::sessionId).toString(),
        OverstockPromotions::kSupplierId, OverstockPromotions::kSupplierName, ask.variantId, ask.productTitle,
        PriceChangeType::sellPrice, double(ask.oldPence) / 100, double(ask.newPence) / 100, promoChangedAt(entry),
        {ask.variantTitle, std::nullopt, std::nullopt});
    // The id made with the entry replaces the record's own, so sending the step again writes the
    // same audit. The prices go from pence to pounds, 1299 becoming 12.99.
    audit.id = entry.inputs.value(in::auditId).toString();
    return audit;
}

PriceLabelChange promoLabel(const OperationEntry& entry, const PromotionAsk& ask)
{
    PriceLabelChange label = PriceLabelChange::create(OverstockPromotions::kSupplierId, OverstockPromotions::kSupplierName,
        ask.productId, ask.variantId, ask.productTitle, double(ask.oldPence) / 100, double(ask.newPence) / 100,
        PriceUpdateMode::sellAtRrp, promoChangedAt(entry), ask.variantTitle);
    label.id = entry.inputs.value(in::labelId).toString();
    return label;
}

// The variant's price as the store holds it now, in pence, its compare-at price as the
// store gives it, and the store's stamp of the variant's last change.
struct PromoHeld {
    qint64 pence = 0;
    std::optional<QString> compareAt;
    QString updatedAt;
};

// What the store holds for the variant now; none when it has no such variant.
QCoro::Task<std::optional<PromoHeld>> promoStorePrice(std::shared_ptr<ShopifyCatalogueApi> api, QString variantId)
{
    QStringList ids{variantId};
    const QMap<QString, VariantPrices> prices = co_await api->getVariantPrices(std::move(ids));
    const auto found = prices.constFind(variantId);
    if (found == prices.constEnd())
        co_return std::nullopt;
    // Prices are compared in whole pence, so 12.9 and 12.90 are both 1290 and do not look like a
    // change.
    co_return PromoHeld{pence::fromPounds(found->price.toDouble()), found->compareAtPrice, found->updatedAt};
}

} // namespace

bool PromotionOutcome::labelQueued() const
{
    // Failed steps are kept as texts, so the label's failure is found by how its text begins.
    return priceWritten
        && std::none_of(failedSteps.cbegin(), failedSteps.cend(), [](const QString& s) { return s.startsWith(kLabelWords); });
}

QString PromotionOutcome::message() const
{
    // A price changed elsewhere is handled before a failure, because then the price counts as not
    // written although no failure text is set. In a revert the old price is the promotion's and
    // the new one is the price to go back to.
    const bool apply = ask.kind == PromotionAsk::Kind::apply;
    if (changedElsewherePence && !apply)
        return QStringLiteral("Not reverted: the price in Shopify is now %1, not the promotion's %2 — it has been changed "
                              "since. Nothing was sent.")
            .arg(money::total(*changedElsewherePence), money::total(ask.oldPence));
    if (changedElsewherePence)
        return QStringLiteral("Not applied: the price in Shopify is now %1 — it has been changed since. Nothing more was sent.")
            .arg(money::total(*changedElsewherePence));
    if (!priceWritten)
        return (apply ? QStringLiteral("Price change failed: ") : QStringLiteral("Revert failed: ")) + failure.value_or(QString());
    QString text = ask.productTitle + (apply ? QStringLiteral(" now ") : QStringLiteral(" back to ")) + money::total(ask.newPence);
    if (apply && labelQueued())
        text += QStringLiteral(" — shelf label queued");
    if (!failedSteps.isEmpty())
        text += QStringLiteral(", but ") + failedSteps.join(QStringLiteral("; ")) + QStringLiteral(". Finish it from the unfinished changes.");
    return text;
}

PromotionAsk OverstockPromotions::askOf(const OperationEntry& entry)
{
    const QJsonObject& json = entry.inputs;
    PromotionAsk ask;
    // Anything but the word for a revert is read as an apply.
    ask.kind = json.value(in::kind).toString() == QLatin1String("revert") ? PromotionAsk::Kind::revert : PromotionAsk::Kind::apply;
    ask.productId = json.value(in::productId).toString();
    ask.variantId = json.value(in::variantId).toString();
    ask.productTitle = json.value(in::productTitle).toString();
    // Taken only when it is a text, so that a variant without a title stays without one instead of
    // getting an empty one.
    if (json.value(in::variantTitle).isString())
        ask.variantTitle = json.value(in::variantTitle).toString();
    ask.newPence = json.value(in::newPence).toInteger();
    ask.oldPence = json.value(in::oldPence).toInteger();
    return ask;
}

QList<OperationEntry> OverstockPromotions::unfinished() const
{
    return container_.read(operationJournalProvider)->openEntriesOf(kJournalKind);
}

QCoro::Task<PromotionOutcome> OverstockPromotions::run(PromotionAsk ask)
{
    // Tested before an entry is made, so an ask without a connection leaves nothing in the
    // journal.
    if (!container_.read(shopifyCatalogueApiProvider)) {
        PromotionOutcome outcome;
        outcome.ask = ask;
        outcome.failure = kNotConnected;
        co_return outcome;
    }
    // A variant has one change under way at a time. An open entry is driven on in place of the new
    // ask, whose kind and prices are then not used: asking for a revert while an apply is open
    // finishes the apply. The ask in the outcome tells the caller which one ran.
    for (const OperationEntry& open : unfinished()) {
        if (askOf(open).variantId == ask.variantId)
            co_return co_await drive(open);
    }
    const QDateTime now = container_.read(clockProvider)();
    OperationEntry entry;
    entry.kind = kJournalKind;
    entry.id = platform::uuidV4();
    entry.label = (ask.kind == PromotionAsk::Kind::apply ? QStringLiteral("Promotion price for ")
                                                         : QStringLiteral("Promotion revert for "))
        + ask.productTitle;
    entry.startedAt = now;
    // The record ids and the time are fixed here once, and each later attempt uses them again. The
    // entry is not written yet: that happens just before the price is sent, so a change stopped by
    // the price check leaves no trace.
    QJsonObject inputs{{in::kind, ask.kind == PromotionAsk::Kind::apply ? QStringLiteral("apply") : QStringLiteral("revert")},
        {in::productId, ask.productId}, {in::variantId, ask.variantId}, {in::productTitle, ask.productTitle},
        {in::newPence, ask.newPence}, {in::oldPence, ask.oldPence}, {in::auditId, platform::uuidV4()},
        {in::labelId, platform::uuidV4()}, {in::changedAt, now.toString(Qt::ISODateWithMs)},
        {in::sessionId, QStringLiteral("overstock-") + now.toString(Qt::ISODate)}};
    if (ask.variantTitle)
        inputs.insert(in::variantTitle, *ask.variantTitle);
    entry.inputs = std::move(inputs);
    co_return co_await drive(std::move(entry));
}

QCoro::Task<PromotionOutcome> OverstockPromotions::resume(QString operationId)
{
    // An entry that is gone or closed throws here, whereas a price that fails during the drive
    // comes back in the outcome.
    const std::optional<OperationEntry> entry = container_.read(operationJournalProvider)->find(kJournalKind, operationId);
    if (!entry || !entry->isOpen())
        throw Error(QStringLiteral("This price change has already ended."));
    co_return co_await drive(*entry);
}

// Only the journal is told, with this device's id and the reason; no price is sent or set back.
QCoro::Task<> OverstockPromotions::giveUp(QString operationId, QString why)
{
    const std::shared_ptr<OperationJournal> journal = container_.read(operationJournalProvider);
    QString by = container_.read(deviceIdProvider);
    co_await journal->giveUp(kJournalKind, std::move(operationId), std::move(by), std::move(why));
}

// Works on its own copy of the entry, which reaches the journal only through the writes below.
// Errors of the price step are returned as the outcome's failure; errors of the later steps are
// added to its failed steps.
QCoro::Task<PromotionOutcome> OverstockPromotions::drive(OperationEntry entry)
{
    state::ProviderContainer& container = container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const std::function<QDateTime()> clock = container.read(clockProvider);
    const std::shared_ptr<ShopifyCatalogueApi> api = container.read(shopifyCatalogueApiProvider);
    const PromotionAsk ask = askOf(entry);
    const bool apply = ask.kind == PromotionAsk::Kind::apply;
    PromotionOutcome outcome;
    outcome.operationId = entry.id;
    outcome.ask = ask;
    if (!api) {
        outcome.failure = kNotConnected;
        co_return outcome;
    }
    using Outcome = OperationStep::Outcome;
    // Whether the store now holds the new price, after an answer that never came; when it
    // holds neither price, or the old one but the variant has changed since it was read
    // before the price was sent (the price went through and was set back, or was set to
    // the same again), someone else has changed it and nothing more is sent. Before the
    // price is first sent, a store no longer holding the price it replaces has been
    // changed by someone else too.
    std::optional<PromoHeld> heldElsewhere;
    // What the store held when read last before the price is sent; the price step keeps
    // its stamp.
    std::optional<PromoHeld> seen;
    // Exceptions are carried out of the handlers in variables, here and below, since a coroutine
    // may not await inside a catch block.
    std::exception_ptr failure;
    try {
        // An earlier send got no clear answer, so the store is read before anything is sent again.
        if (entry.outcome(kPriceStep) == Outcome::unknown) {
            const QString sentOver = entry.step(kPriceStep).produced.value(kSentOverKey).toString();
            std::optional<PromoHeld> held;
            // Each call overwrites the held price, so the checks after the wait use the last
            // reading.
            const auto read = [&]() -> QCoro::Task<bool> {
                held = co_await promoStorePrice(api, ask.variantId);
                co_return held && held->pence == ask.newPence;
            };
            LostAnswerPauses pauses = container.read(lostAnswerPausesProvider);
            std::optional<QDateTime> since = entry.step(kPriceStep).unknownSince;
            QDateTime now = clock();
            const bool done = co_await readAfterLostAnswer(std::move(pauses), std::move(since), std::move(now), read);
            // Thrown before the step is marked, so the step stays unknown.
            if (!held)
                throw Error(stockVariantGoneText());
            promoMarkStep(entry, kPriceStep, done ? Outcome::done : Outcome::notStarted, clock());
            // With 1299 to be replaced by 999: a store at 999 means the send went through; at 1299
            // with the same stamp it did not and is sent again; at 1299 with another stamp, or at
            // 1099, someone else has changed it. Without a stored stamp only the price decides.
            const bool changedSince = !sentOver.isEmpty() && held->updatedAt != sentOver;
            if (!done && (held->pence != ask.oldPence || changedSince))
                heldElsewhere = held;
            else if (!done)
                seen = held;
        }
        // Skipped when the lost answer has just been looked into, because the price read there
        // serves for the send.
        if (!heldElsewhere && !seen && entry.outcome(kPriceStep) == Outcome::notStarted) {
            seen = co_await promoStorePrice(api, ask.variantId);
            if (!seen)
                throw Error(stockVariantGoneText());
            // Sent only over the price it replaces, the one the promotion was asked over or
            // the promotion's own for a revert: another device may have priced the variant
            // since.
            if (seen->pence != ask.oldPence)
                heldElsewhere = seen;
        }
        if (heldElsewhere) {
            // The catalogue follows the store, so the change can be asked again over what
            // it holds.
            PricePatch held;
            held.variantId = ask.variantId;
            held.price = money::decimals(heldElsewhere->pence);
            held.compareAtPrice = heldElsewhere->compareAt;
            held.clearCompareAt = !heldElsewhere->compareAt;
            container.notifier(productsProvider).patchVariantPrices({held});
            // An entry that has reached outside is kept with the problem noted; any other is
            // forgotten. A new entry has not been written at this point, hence the search before
            // forgetting it.
            if (entry.reachedOutside()) {
                entry.problem
                    = QStringLiteral("The price in Shopify is now %1; nothing more was sent.").arg(money::total(heldElsewhere->pence));
                co_await journal->write(entry);
            } else if (journal->find(kJournalKind, entry.id)) {
                co_await journal->forget(kJournalKind, entry.id);
            }
            outcome.changedElsewherePence = heldElsewhere->pence;
            co_return outcome;
        }
        if (entry.outcome(kPriceStep) == Outcome::notStarted) {
            // The unknown mark and the stamp go into the journal in one write before the price is
            // sent. If the app stops after that, the next drive reads the store instead of sending
            // blindly; if the write itself fails, nothing is sent.
            promoMarkStep(entry, kPriceStep, Outcome::unknown, clock());
            OperationStep sending = entry.step(kPriceStep);
            // The store has been read on both ways that lead here, after a lost answer or before a
            // first send, so there is a stamp to keep.
            sending.produced = QJsonObject{{kSentOverKey, seen->updatedAt}};
            entry.setStep(std::move(sending));
            entry.problem.reset();
            co_await journal->write(entry);
            PriceUpdate update;
            update.productId = ask.productId;
            update.variantId = ask.variantId;
            update.price = money::decimals(ask.newPence);
            // A promotion from 1299 to 999 sends 9.99 with 12.99 as the compare-at price; its
            // revert sends 12.99 and clears the compare-at price.
            if (apply)
                update.compareAtPrice = money::decimals(ask.oldPence);
            update.clearCompareAt = !apply;
            QList<PriceUpdate> updates{update};
            std::exception_ptr sendFailure;
            try {
                co_await api->updateVariantPrices(std::move(updates));
            } catch (...) {
                sendFailure = std::current_exception();
            }
            if (sendFailure) {
                bool refused = false;
                try {
                    // Thrown again only to tell the types apart: the store's own exception counts
                    // as a refusal, anything else as an answer that may have been lost.
                    std::rethrow_exception(sendFailure);
                } catch (const ShopifyException&) {
                    refused = true;
                } catch (...) {
                }
                if (refused) {
                    // The store answered and did nothing: as if never begun.
                    promoMarkStep(entry, kPriceStep, Outcome::notStarted, clock());
                    co_await journal->forget(kJournalKind, entry.id);
                } else {
                    // The step stays unknown in the journal, so the next drive finds out from the
                    // store whether the price arrived.
                    entry.problem = errorMessage(sendFailure);
                    co_await journal->write(entry);
                }
                // Goes to the outer handler, which turns it into the outcome's failure.
                std::rethrow_exception(sendFailure);
            }
            // If this write fails, the journal still says unknown, and a later drive can find the
            // new price in the store and mark the step done.
            promoMarkStep(entry, kPriceStep, Outcome::done, clock());
            co_await journal->write(entry);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Neither the audit nor the label is tried, as they would record a price not known to be in
    // the store.
    if (failure) {
        outcome.failure = errorMessage(failure);
        co_return outcome;
    }
    // Also reached when a resumed entry has its price step done already; the catalogue is then
    // patched with the same price again.
    outcome.priceWritten = true;
    // The store holds the price: the catalogue follows it whatever the records do.
    PricePatch patch;
    patch.variantId = ask.variantId;
    patch.price = money::decimals(ask.newPence);
    if (apply)
        patch.compareAtPrice = money::decimals(ask.oldPence);
    patch.clearCompareAt = !apply;
    container.notifier(productsProvider).patchVariantPrices({patch});
    // Runs one record step and puts its failure into the outcome instead of throwing, so the next
    // step still runs. A step already done is skipped. Unlike the price, an unknown one is simply
    // sent again.
    const auto writeStep = [&](const QString& step, const QString& words, std::function<QCoro::Task<>()> send) -> QCoro::Task<> {
        if (entry.outcome(step) == Outcome::done)
            co_return;
        std::exception_ptr stepFailure;
        try {
            promoMarkStep(entry, step, Outcome::unknown, clock());
            co_await journal->write(entry);
            co_await send();
            promoMarkStep(entry, step, Outcome::done, clock());
            co_await journal->write(entry);
        } catch (...) {
            stepFailure = std::current_exception();
        }
        if (stepFailure)
            outcome.failedSteps.append(words + QStringLiteral(" failed: ") + errorMessage(stepFailure));
    };
    // Each record is written whole under the id made when the change was asked, so one
    // sent again after a lost answer is the same record.
    std::function<QCoro::Task<>()> sendAudit = [&]() -> QCoro::Task<> {
        QList<PriceChangeAudit> records{promoAudit(entry, ask)};
        co_await container.notifier(priceAuditProvider).recordChanges(std::move(records));
    };
    std::function<QCoro::Task<>()> sendLabel = [&]() -> QCoro::Task<> {
        QList<PriceLabelChange> labels{promoLabel(entry, ask)};
        co_await container.notifier(priceLabelsProvider).createFromRrpUpdates(std::move(labels));
    };
    co_await writeStep(kAuditStep, kAuditWords, std::move(sendAudit));
    co_await writeStep(kLabelStep, kLabelWords, std::move(sendLabel));
    std::exception_ptr unwritten;
    try {
        // Only a change with all its steps done is finished. Otherwise the entry keeps the joined
        // problems, and a later drive sends just what is missing: if only the label failed, the
        // price and the audit are passed over.
        if (outcome.failedSteps.isEmpty()) {
            co_await journal->finish(entry);
        } else {
            entry.problem = outcome.failedSteps.join(QStringLiteral("; "));
            co_await journal->write(entry);
        }
    } catch (...) {
        unwritten = std::current_exception();
    }
    // A journal that cannot be written is reported like a failed step, while the price still
    // counts as written.
    if (unwritten)
        outcome.failedSteps.append(kJournalWords + QStringLiteral(" failed: ") + errorMessage(unwritten));
    co_return outcome;
}

} // namespace ravelin
