/*
 * Converts a sale between its in-memory record and an operation journal entry, whose inputs hold
 * what the sale began with and whose steps hold how far each one got and what it produced. toEntry
 * writes both parts; fromEntry reads them back through strict field readers and then checks that
 * the parts agree with each other. fromLegacyBytes fills the same record from one flat document,
 * sharing argsFromJson and accountFrom with fromEntry. lookEverythingUp rewrites the progress in a
 * record so that its steps count as possibly done. A key renamed in a writer must be renamed in
 * its reader too.
 */
#include "models/pos/sale_journal.h"

#include "platform/error.h"
#include "utils/strict_json_fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>

namespace ravelin {

namespace {

using Step = SaleJournal::Step;

// Every strict reader built here is given this prefix, because argsFromJson uses it to tell an
// error already worded by a reader from one that still needs wording.
const QString kPrefix = QStringLiteral("The sale journal cannot be read: ");

// Kept in the order of Step, because fromLegacyBytes casts the position of the name it finds
// straight to a Step: "done" is at 2, which is Step::done.
constexpr std::array<const char*, 3> kStepNames = {"notStarted", "unknown", "done"};

// The steps as the operation journal names them.
const QString kDraft = QStringLiteral("draft");
const QString kCompletion = kSaleCompletionStep;
const QString kFulfilment = QStringLiteral("fulfilment");
const QString kDebit = QStringLiteral("debit");
const QString kSettlement = QStringLiteral("settlement");
const QString kRedemption = QStringLiteral("redemption");
const QString kAward = QStringLiteral("award");
const QString kIssue = QStringLiteral("issue");

// An absent text becomes a JSON null, so its key is still written; an empty text stays a text and
// is not mistaken for an absent one.
QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

// A line's unit price as the journal keeps it must be whole pence: two decimals at most.
void requireWholePence(const StrictJsonFields& sale, const QJsonObject& line)
{
    // toObject() on a missing level gives an empty object, so a line without any of these levels
    // ends as undefined here instead of failing, and the check below lets it pass.
    const QJsonValue amount = line.value(DraftOrderLineItem::kOriginalUnitPriceSet)
                                  .toObject()
                                  .value(DraftOrderLineItem::kShopMoney)
                                  .toObject()
                                  .value(DraftOrderLineItem::kAmount);
    // For prices kept as text: "12", "12.5" and "-3.00" match, while "12.505" has a decimal too
    // many and ".50" lacks a leading digit.
    static const QRegularExpression wholePence(QStringLiteral("^-?[0-9]+(\\.[0-9]{0,2})?$"));
    const bool whole = amount.isUndefined() || amount.isNull()
        || (amount.isString() && wholePence.match(amount.toString()).hasMatch())
        || (amount.isDouble() && std::round(amount.toDouble() * 100) == amount.toDouble() * 100);
    // Only the first 20 characters of the price are quoted, so a long value cannot swamp the
    // message.
    if (!whole)
        sale.fail(QStringLiteral("a line's price \"") + amount.toVariant().toString().left(20)
            + QStringLiteral("\" is not a whole number of pence"));
}

// Pence and points go out as JSON doubles, which hold whole numbers exactly up to 2^53.
QJsonObject argsToJson(const PosPaymentArgs& args)
{
    QJsonObject json{{"clearCart", args.clearCart}, {"subtotalPence", double(args.subtotalPence)},
        {"tipPence", double(args.tipPence)}, {"customerId", optionalText(args.customerId)},
        {"customerName", optionalText(args.customerName)}, {"customerEmail", optionalText(args.customerEmail)},
        {"reductionPence", double(args.reductionPence)}, {"reductionLabel", optionalText(args.reductionLabel)},
        {"redeemPointsSpent", double(args.redeemPointsSpent)}, {"giftCardId", optionalText(args.giftCardId)},
        {"giftCardPence", double(args.giftCardPence)}, {"giftCardLast4", optionalText(args.giftCardLast4)},
        {"giftCardSalePence", double(args.giftCardSalePence)}};
    // Left out when there is none, not written as null: whether a draft order is present decides
    // isTab() and so the kind of the sale when it is read back.
    if (args.draftOrder)
        json.insert("draftOrder", args.draftOrder->toJson());
    // An empty list is still written, since argsFromJson tells "no lines given" from "an empty
    // list given" by whether the key is there.
    if (args.lineItems) {
        QJsonArray lines;
        for (const DraftOrderLineItem& line : *args.lineItems)
            lines.append(line.toJson());
        json.insert("lineItems", lines);
    }
    return json;
}

// The price check runs on the raw JSON, before fromJson turns the object into a line. One bad line
// refuses the whole payment.
QList<DraftOrderLineItem> linesFrom(const StrictJsonFields& read, const QJsonArray& array)
{
    QList<DraftOrderLineItem> lines;
    for (const QJsonValue& line : array) {
        // Without this, toObject() would turn a text or a number into an empty object and the sale
        // would gain a blank line.
        if (!line.isObject())
            read.fail(QStringLiteral("a line of the sale is not an object"));
        requireWholePence(read, line.toObject());
        lines.append(DraftOrderLineItem::fromJson(line.toObject()));
    }
    return lines;
}

// The reverse of argsToJson. Errors from the draft order and line parsers are caught and raised
// again with the common prefix, so the caller sees one style of message.
PosPaymentArgs argsFromJson(const QJsonObject& json)
{
    const StrictJsonFields read(json, kPrefix, QStringLiteral("the payment's"));
    PosPaymentArgs args;
    try {
        if (const auto draft = read.object("draftOrder")) {
            const StrictJsonFields tab(*draft, kPrefix, QStringLiteral("the tab's"));
            // Called for its checks alone and the list it returns is dropped; DraftOrder::fromJson
            // below builds the tab's own lines. A tab without lines gives an empty array here and
            // passes.
            linesFrom(tab, draft->value(DraftOrder::kLineItems).toObject().value(DraftOrder::kNodes).toArray());
            args.draftOrder = DraftOrder::fromJson(*draft);
        }
        if (json.contains("lineItems"))
            args.lineItems = linesFrom(read, read.array("lineItems"));
    } catch (const Error& e) {
        // A reader's own error already starts with the prefix and goes on unchanged; passing it
        // through read.fail would put the prefix on twice.
        if (e.message().startsWith(kPrefix))
            throw;
        read.fail(e.message());
    }
    args.clearCart = read.flag("clearCart");
    args.subtotalPence = read.whole("subtotalPence");
    args.tipPence = read.whole("tipPence");
    args.customerId = read.optionalText("customerId");
    args.customerName = read.optionalText("customerName");
    args.customerEmail = read.optionalText("customerEmail");
    args.reductionPence = read.whole("reductionPence");
    args.reductionLabel = read.optionalText("reductionLabel");
    args.redeemPointsSpent = read.whole("redeemPointsSpent");
    args.giftCardId = read.optionalText("giftCardId");
    args.giftCardPence = read.whole("giftCardPence");
    args.giftCardLast4 = read.optionalText("giftCardLast4");
    args.giftCardSalePence = read.whole("giftCardSalePence");
    return args;
}

// These two casts go by number, so Step and OperationStep::Outcome must list their states in the
// same order. Reordering just one would change the meaning of stored steps without any error.
OperationStep::Outcome outcomeOf(Step step) { return OperationStep::Outcome(int(step)); }
Step stepOf(OperationStep::Outcome outcome) { return Step(int(outcome)); }

// The time is kept only while the outcome is unknown. Callers may therefore pass a time they hold
// in any case, as toEntry does with the one triedAt that the draft and completion steps share.
OperationStep step(const QString& name, Step outcome, QJsonObject produced = {}, std::optional<QDateTime> since = {})
{
    OperationStep s{name, outcomeOf(outcome), outcome == Step::unknown ? since : std::nullopt, std::move(produced)};
    return s;
}

// Being done outweighs the tried flag: a draft whose id is known is done even if this sale never
// tried to create it, as with a tab's. Tried without a result is unknown, because the request may
// have got through.
Step tried(bool triedIt, bool done) { return done ? Step::done : (triedIt ? Step::unknown : Step::notStarted); }

// fail() throws, which is why nothing is returned after the catch.
LoyaltyAccount accountFrom(const StrictJsonFields& read, const QJsonObject& json)
{
    try {
        return LoyaltyAccount::fromMap(json.toVariantMap());
    } catch (const Error& e) {
        read.fail(e.message());
    }
}

} // namespace

// A missing or empty name adds nothing, not even its space, so a nameless tab with order #1002
// reads "Tab #1002".
QString SaleJournal::label() const
{
    QString text = isTab() ? QStringLiteral("Tab") : QStringLiteral("Sale");
    if (isTab() && args.draftOrder->tabName && !args.draftOrder->tabName->isEmpty())
        text += u' ' + *args.draftOrder->tabName;
    if (!order.orderName.isEmpty())
        text += u' ' + order.orderName;
    return text;
}

// Builds a fresh progress and swaps it in whole, so the order id, order name, status page and
// fulfilled flag held before are dropped and have to be found again.
void SaleJournal::lookEverythingUp()
{
    SaleCompletionProgress lost;
    if (isTab()) {
        // The tab's draft exists already, so its id is carried over. The completion counts as
        // tried only if a mark was kept, since the mark is what it can be recognised by.
        lost.draftOrderId = args.draftOrder->id;
        lost.completionTried = order.completionMark.has_value();
        lost.completionMark = order.completionMark;
        lost.triedAt = order.triedAt;
    } else {
        // Tried but without an id, which toEntry writes as an unknown draft step.
        lost.draftCreationTried = true;
    }
    order = lost;
    // Set even for steps this sale may not need: unknown means "look first", while notStarted
    // would let a step be done a second time. The times kept beside debit and issue are left as
    // they were.
    debit = Step::unknown;
    settlement = Step::unknown;
    redemption = Step::unknown;
    award = Step::unknown;
    issue = Step::unknown;
}

// Kind, id, label, start, inputs and steps are overwritten from this record; whatever else the
// shell carries goes through unchanged.
OperationEntry SaleJournal::toEntry(OperationEntry shell) const
{
    OperationEntry entry = std::move(shell);
    entry.kind = kind();
    entry.id = saleKey;
    entry.label = label();
    entry.startedAt = startedAt;
    QJsonObject inputs{{"args", argsToJson(args)}, {"method", QLatin1String(kPosPaymentMethodNames[std::size_t(method)])},
        {"tenderedPence", double(tenderedPence)}};
    // Left out when unset, so that it reads back as no rate and not as a rate of 0.
    if (earnRate)
        inputs.insert("earnRate", double(*earnRate));
    entry.inputs = inputs;
    // Steps the shell came with are dropped first, so the entry holds just the ones set below.
    entry.steps.clear();
    entry.setStep(step(kDraft, tried(order.draftCreationTried, order.draftOrderId.has_value()),
        order.draftOrderId ? QJsonObject{{"draftOrderId", *order.draftOrderId}} : QJsonObject(), order.triedAt));
    // Each value is written as soon as it is known, whatever the outcome. The mark matters most
    // while the completion is still unknown, as a resumed sale looks for its order by it.
    QJsonObject completed;
    if (order.orderId)
        completed.insert("orderId", *order.orderId);
    if (!order.orderName.isEmpty())
        completed.insert("orderName", order.orderName);
    if (order.statusPageUrl)
        completed.insert("statusPageUrl", *order.statusPageUrl);
    if (order.completionMark)
        completed.insert("mark", *order.completionMark);
    entry.setStep(step(kCompletion, tried(order.completionTried, order.orderId.has_value()), completed, order.triedAt));
    // Fulfilment is a plain flag in the record, so this step is never written as unknown.
    entry.setStep(step(kFulfilment, order.fulfilled ? Step::done : Step::notStarted));
    entry.setStep(step(kDebit, debit, {}, debitUnknownSince));
    entry.setStep(step(kSettlement, settlement));
    entry.setStep(step(kRedemption, redemption));
    entry.setStep(step(kAward, award,
        accountAfterAward ? QJsonObject{{"account", QJsonObject::fromVariantMap(accountAfterAward->toMap())}} : QJsonObject()));
    // Not tied to the outcome of the issue: a code chosen before the card is asked for reaches the
    // journal while the step is still not started.
    QJsonObject card;
    if (!giftCardCode.isEmpty())
        card.insert("code", giftCardCode);
    if (!giftCardLastCharacters.isEmpty())
        card.insert("last", giftCardLastCharacters);
    if (giftCardReported)
        card.insert("reported", true);
    entry.setStep(step(kIssue, issue, card, issueUnknownSince));
    return entry;
}

SaleJournal SaleJournal::fromEntry(const OperationEntry& entry)
{
    const StrictJsonFields inputs(entry.inputs, kPrefix, QStringLiteral("the sale's"));
    if (entry.kind != kTillSaleKind && entry.kind != kTabSaleKind)
        inputs.fail(QStringLiteral("it is not a sale"));
    SaleJournal journal;
    journal.saleKey = entry.id;
    journal.startedAt = entry.startedAt;
    const std::optional<QJsonObject> args = inputs.object("args");
    if (!args)
        inputs.fail(QStringLiteral("it holds no payment"));
    journal.args = argsFromJson(*args);
    // The record does not store its kind but derives it from the draft order, so an entry that
    // disagrees would be written back under the other kind.
    if ((entry.kind == kTabSaleKind) != journal.isTab())
        inputs.fail(QStringLiteral("its kind and its payment disagree"));
    journal.method = PosPaymentMethod(inputs.named("method", kPosPaymentMethodNames));
    journal.tenderedPence = inputs.whole("tenderedPence");
    if (inputs.contains("earnRate"))
        journal.earnRate = inputs.whole("earnRate");

    const OperationStep draft = entry.step(kDraft);
    const OperationStep completion = entry.step(kCompletion);
    const StrictJsonFields drafted(draft.produced, kPrefix, QStringLiteral("the draft's"));
    const StrictJsonFields completed(completion.produced, kPrefix, QStringLiteral("the order's"));
    // Unknown and done both count as tried, here and for the completion below. Whether the step
    // succeeded is told by the id it produced.
    journal.order.draftCreationTried = draft.outcome != OperationStep::Outcome::notStarted;
    journal.order.draftOrderId = drafted.optionalText("draftOrderId");
    journal.order.completionTried = completion.outcome != OperationStep::Outcome::notStarted;
    journal.order.orderId = completed.optionalText("orderId");
    journal.order.orderName = completed.text("orderName");
    journal.order.statusPageUrl = completed.optionalText("statusPageUrl");
    journal.order.completionMark = completed.optionalText("mark");
    // One time serves two steps. With the draft done and the completion unknown since 10:05, the
    // result is 10:05; with the completion not started and the draft unknown since 10:04, it is
    // 10:04.
    journal.order.triedAt = completion.outcome == OperationStep::Outcome::unknown ? completion.unknownSince : draft.unknownSince;
    journal.order.fulfilled = entry.outcome(kFulfilment) == OperationStep::Outcome::done;
    // toEntry derives "done" from the id, so a done step without one would turn into an unknown
    // step at the next write. It is refused here, and so is a completion without its order id.
    if (draft.outcome == OperationStep::Outcome::done && !journal.order.draftOrderId)
        drafted.fail(QStringLiteral("a draft made names no draft order"));
    if (completion.outcome == OperationStep::Outcome::done && !journal.order.orderId)
        completed.fail(QStringLiteral("a completed order names no order"));

    const OperationStep debit = entry.step(kDebit);
    journal.debit = stepOf(debit.outcome);
    journal.debitUnknownSince = debit.unknownSince;
    journal.settlement = stepOf(entry.outcome(kSettlement));
    journal.redemption = stepOf(entry.outcome(kRedemption));
    const OperationStep award = entry.step(kAward);
    journal.award = stepOf(award.outcome);
    const StrictJsonFields awarded(award.produced, kPrefix, QStringLiteral("the award's"));
    if (const auto account = awarded.object("account"))
        journal.accountAfterAward = accountFrom(awarded, *account);
    const OperationStep issue = entry.step(kIssue);
    journal.issue = stepOf(issue.outcome);
    journal.issueUnknownSince = issue.unknownSince;
    const StrictJsonFields issued(issue.produced, kPrefix, QStringLiteral("the card's"));
    journal.giftCardCode = issued.text("code");
    journal.giftCardLastCharacters = issued.text("last");
    journal.giftCardReported = issued.flag("reported");
    return journal;
}

// In this form the steps are fields of one flat object and their states are names. It is not read
// for an earn rate, a completion mark, the times of unknown steps or a card's last characters, so
// those keep their defaults.
SaleJournal SaleJournal::fromLegacyBytes(QByteArrayView bytes)
{
    const StrictJsonFields read = StrictJsonFields::ofDocument(bytes, kPrefix, QStringLiteral("the sale's"));
    SaleJournal journal;
    journal.saleKey = read.text("saleKey");
    // Checked before a tab's key is replaced below, so a tab's sale must carry a key as well.
    if (journal.saleKey.isEmpty())
        read.fail(QStringLiteral("it names no sale"));
    const std::optional<QDateTime> started = read.time("startedAt");
    // failField must throw, as the time is dereferenced straight after.
    if (!started)
        read.failField("startedAt", QStringLiteral("is not a time"));
    journal.startedAt = *started;
    const std::optional<QJsonObject> args = read.object("args");
    if (!args)
        read.fail(QStringLiteral("it holds no payment"));
    journal.args = argsFromJson(*args);
    // A tab's sale was kept under a key made afresh; the draft order's id is its own.
    if (journal.isTab())
        journal.saleKey = journal.args.draftOrder->id;
    journal.method = PosPaymentMethod(read.named("method", kPosPaymentMethodNames));
    journal.tenderedPence = read.whole("tenderedPence");
    journal.order.draftCreationTried = read.flag("draftCreationTried");
    journal.order.draftOrderId = read.optionalText("draftOrderId");
    journal.order.completionTried = read.flag("completionTried");
    journal.order.orderId = read.optionalText("orderId");
    journal.order.orderName = read.text("orderName");
    journal.order.statusPageUrl = read.optionalText("statusPageUrl");
    journal.order.fulfilled = read.flag("fulfilled");
    journal.debit = Step(read.named("debit", kStepNames));
    journal.settlement = Step(read.named("settlement", kStepNames));
    journal.redemption = Step(read.named("redemption", kStepNames));
    journal.award = Step(read.named("award", kStepNames));
    journal.issue = Step(read.named("issue", kStepNames));
    journal.giftCardCode = read.text("giftCardCode");
    journal.giftCardReported = read.flag("giftCardReported");
    if (const auto account = read.object("accountAfterAward"))
        journal.accountAfterAward = accountFrom(read, *account);
    return journal;
}

} // namespace ravelin
