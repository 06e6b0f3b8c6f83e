/*
 * Takes a till sale or a bar tab through the online store: a draft order, its completion as a paid
 * order, then its fulfilment. Progress is kept per sale key in progress_ and handed to the
 * listener before each request that creates or completes something, and again after its result.
 * When an answer is lost, the "tried" flags stay set, and the next step is to look in the store
 * for what the request made rather than to send it again. Tabs and till sales share complete; only
 * till sales create their draft here first.
 */
#include "services/bar/sale_completion.h"

#include "platform/error.h"
#include "platform/http_client.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/bar/unfulfilled_order_exception.h"
#include "services/online_store/store_outcome_unknown.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <QMap>
#include <QRandomGenerator>

#include <exception>

namespace ravelin {

// Marks a key as being completed for as long as the object lives. Held in the coroutine's frame,
// it lasts through all the waits and is released on return or on an exception, so two completions
// of one key cannot interleave. When the constructor throws, the destructor does not run, so the
// mark of the completion already under way stays in place.
class SaleCompletion::Running {
public:
    Running(std::shared_ptr<SaleCompletion> owner, QString key) : owner_(std::move(owner)), key_(std::move(key))
    {
        if (owner_->running_.contains(key_))
            throw Error(QStringLiteral("This sale is already being completed."));
        owner_->running_.insert(key_);
    }
    ~Running() { owner_->running_.remove(key_); }
    // A copy would remove the key when it was destroyed, while the first holder was still at work.
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    std::shared_ptr<SaleCompletion> owner_;
    QString key_;
};

namespace {

void requireConnected(const std::shared_ptr<ShopifyDraftOrdersApi>& draftOrders)
{
    if (!draftOrders)
        throw Error(QStringLiteral("The online store is not connected: set its address and access token in Settings."));
}

bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// A tag no other completion carries: one for each completion sent.
QString newCompletionMark()
{
    // 64 random bits in base 36, at most 13 characters after the prefix. adoptCompletion looks for
    // this tag to tell this till's completion from another's.
    return SaleCompletion::kCompletionMarkPrefix + QString::number(QRandomGenerator::system()->generate64(), 36);
}

} // namespace

namespace {

// Each line as the store prices and counts it: a variant by its id, a custom line by its
// title and unit price in pence; quantities of the same line added up.
QMap<QString, qint64> countedLines(const QList<DraftOrderLineItem>& lines)
{
    QMap<QString, qint64> counted;
    for (const DraftOrderLineItem& line : lines) {
        // The prefixes keep a custom line from ever matching a variant. Two lines of one variant
        // with quantities 1 and 2 count as 3, so splitting, merging or reordering lines is no
        // difference.
        const QString key = line.variantId ? QStringLiteral("v:") + *line.variantId
                                           : QStringLiteral("c:%1|%2").arg(line.title).arg(pence::fromPounds(line.price));
        counted[key] += line.quantity;
    }
    return counted;
}

// Why the draft cannot be completed for what was charged; none when it can.
std::optional<QString> chargedDifference(const DraftOrder& draft, const ChargedTab& charged, bool tab)
{
    const qint64 holds = pence::fromPounds(draft.totalPrice);
    // Both must agree: the lines catch swapped goods with an equal total, and the total catches a
    // changed price or discount on the same goods.
    if (countedLines(draft.lineItems) == countedLines(charged.lines) && holds == charged.totalPence)
        return std::nullopt;
    const QString what = tab ? QStringLiteral("The tab has changed since it was charged") : QStringLiteral("The sale's draft order has changed since it was charged");
    return what + QStringLiteral(": the online store holds ") + money::pounds(holds) + QStringLiteral(", and ")
        + money::pounds(charged.totalPence)
        + QStringLiteral(" was charged. Nothing was completed: take payment again for what it holds now (the money "
                         "already taken counts toward it).");
}

} // namespace

std::optional<SaleCompletionProgress> SaleCompletion::progress(const QString& key) const
{
    // Looks without inserting, so asking about an unknown key leaves progress_ as it was.
    const auto found = progress_.constFind(key);
    if (found == progress_.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<> SaleCompletion::record(QString key)
{
    if (!listener_)
        co_return;
    // Copies are taken before the wait, so the listener gets the progress as it stood now,
    // whatever changes meanwhile. Its failure reaches the caller, so a request that should follow
    // the record is then not sent.
    const ProgressListener listener = listener_;
    const SaleCompletionProgress progress = progress_.value(key);
    auto told = listener(key, progress);
    co_await told;
}

// True means the read found the earlier result and has already written it to progress_; callers
// take false to mean that it is not in the store.
QCoro::Task<bool> SaleCompletion::lookedUp(std::optional<QDateTime> since, std::function<QCoro::Task<bool>()> read)
{
    auto asked = readAfterLostAnswer(pauses_, since, now(), std::move(read));
    co_return co_await asked;
}

QCoro::Task<ShopSaleOrder> SaleCompletion::completeShopSale(
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, ShopSale sale, std::optional<AppUser> staff, QString shopLocationId)
{
    requireConnected(draftOrders);
    if (sale.saleKey.isEmpty())
        throw Error(QStringLiteral("A till sale needs its own key to be completed."));
    // Keeps this object alive until the coroutine ends, even if the caller drops its own pointer
    // during a wait.
    const std::shared_ptr<SaleCompletion> self = shared_from_this();
    const QString key = tillSaleKey(sale.saleKey);
    const Running running(self, key);
    // Captures its own copies of the pointers and keys, so the look does not depend on the
    // caller's arguments.
    const auto findDraft = [self, draftOrders, key, saleKey = sale.saleKey] {
        return self->adoptSaleDraft(draftOrders, key, saleKey);
    };
    // Creation was tried but no id is known: an earlier answer was lost or the till stopped before
    // it came. Creating at once could leave two drafts for one sale.
    if (!self->progress_.value(key).draftOrderId && self->progress_.value(key).draftCreationTried) {
        if (!co_await self->lookedUp(self->progress_.value(key).triedAt, findDraft)) {
            // Not made after all: made now.
            self->progress_[key].draftCreationTried = false;
            co_await self->record(key);
        }
    }
    std::optional<DraftOrder> draft;
    // Skipped when an earlier attempt, or the look above, has already given the draft's id.
    if (!self->progress_.value(key).draftOrderId) {
        NewBarTabOptions options;
        options.tags = {kTillSaleTag};
        if (staff && !staff->name.isEmpty())
            options.staffName = staff->name;
        if (staff && !staff->id.isEmpty())
            options.staffId = staff->id;
        // The key goes with the draft so that findSaleDraft can find it again after a lost answer.
        options.saleKey = sale.saleKey;
        options.customerId = sale.customerId;
        options.email = sale.customerEmail;
        if (sale.reductionPence > 0) {
            options.appliedDiscountPence = sale.reductionPence;
            options.appliedDiscountTitle = present(sale.reductionLabel) ? sale.reductionLabel : std::nullopt;
        }
        // Flag and time are recorded before the request, so a till that stops during it knows on
        // the next attempt that it must look first, and since when.
        self->progress_[key].draftCreationTried = true;
        self->progress_[key].triedAt = self->now();
        co_await self->record(key);
        // Failures are sorted into two kinds: lost, where the draft may exist, and refused, where
        // it does not. They are handled below because a catch handler cannot co_await.
        std::exception_ptr lost;
        std::exception_ptr refused;
        try {
            draft = co_await draftOrders->createBarTab(kTillSaleName, sale.lines, options);
        } catch (const StoreOutcomeUnknown&) {
            lost = std::current_exception();
        } catch (const platform::TransportError& e) {
            (e.mayHaveArrived() ? lost : refused) = std::current_exception();
        } catch (...) {
            refused = std::current_exception();
        }
        if (refused) {
            // The store's own refusal, or a request that never reached it: nothing was created.
            self->progress_[key].draftCreationTried = false;
            co_await self->record(key);
            std::rethrow_exception(refused);
        }
        if (lost) {
            // If the look finds the draft, it has set draftOrderId and the sale goes on. If not,
            // the flag stays set, so the next attempt looks again before it creates anything.
            if (!co_await self->lookedUp(self->progress_.value(key).triedAt, findDraft))
                std::rethrow_exception(lost);
        } else {
            self->progress_[key].draftOrderId = draft->id;
            co_await self->record(key);
        }
    }
    std::optional<ChargedTab> charged;
    // Without a charged amount there is nothing to compare, and complete then skips its check for
    // a till sale.
    if (sale.chargedPence)
        charged = ChargedTab{sale.lines, *sale.chargedPence};
    // A sale found under its key already completed (its journal lost, the cart paid
    // again) goes on only while it is what is charged now: else its order is left as the
    // store holds it, and nothing of this payment is recorded against it.
    if (charged && !draft && self->progress_.value(key).orderId) {
        const std::optional<DraftOrder> found = co_await draftOrders->getBarTab(*self->progress_.value(key).draftOrderId);
        if (found && chargedDifference(*found, *charged, false))
            throw Error(QStringLiteral("The online store already holds order %1 made under this cart's sale, for %2, "
                                       "but %3 is being charged now. Nothing more was done: check what was taken for "
                                       "%1, then give this sale up and ring up what is left.")
                    .arg(self->progress_.value(key).orderName, money::pounds(pence::fromPounds(found->totalPrice)),
                        money::pounds(charged->totalPence)));
    }
    // A draft made in this call is passed on, so the check against what was charged needs no
    // second read; an adopted one is read there.
    co_await self->complete(draftOrders, key, false, shopLocationId, sale.lines, charged, draft, false);
    const SaleCompletionProgress& done = self->progress_[key];
    co_return ShopSaleOrder{*done.orderId, done.orderName};
}

// Completes a tab as paid and returns the order's name. A repeated call for the same tab goes on
// from its kept progress; setting the draft id again leaves the other fields alone.
QCoro::Task<QString> SaleCompletion::completeTab(
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, DraftOrder tab, QString barLocationId, std::optional<ChargedTab> charged)
{
    requireConnected(draftOrders);
    const std::shared_ptr<SaleCompletion> self = shared_from_this();
    const QString key = tabKey(tab.id);
    const Running running(self, key);
    self->progress_[key].draftOrderId = tab.id;
    co_await self->complete(draftOrders, key, false, barLocationId, tab.lineItems, std::move(charged), std::nullopt, true);
    co_return QString(self->progress_[key].orderName);
}

// Ends the tab through finaliseBarTab, with no charged amount to compare. A missing location is
// passed on as empty text.
QCoro::Task<QString> SaleCompletion::finaliseTab(
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, DraftOrder tab, std::optional<QString> barLocationId)
{
    requireConnected(draftOrders);
    const std::shared_ptr<SaleCompletion> self = shared_from_this();
    const QString key = tabKey(tab.id);
    const Running running(self, key);
    self->progress_[key].draftOrderId = tab.id;
    co_await self->complete(
        draftOrders, key, true, barLocationId.value_or(QString()), tab.lineItems, std::nullopt, std::nullopt, true);
    co_return QString(self->progress_[key].orderName);
}

// Looks up the sale's draft by its key and takes it over. If the draft already has an order, that
// is taken over too, so complete goes straight to fulfilment.
QCoro::Task<bool> SaleCompletion::adoptSaleDraft(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString key, QString saleKey)
{
    const std::optional<FoundSaleDraft> found = co_await draftOrders->findSaleDraft(saleKey);
    if (!found)
        co_return false;
    // The reference is taken after the wait and last used before the next one, because entries
    // added meanwhile could invalidate it.
    SaleCompletionProgress& progress = progress_[key];
    progress.draftOrderId = found->draftOrderId;
    if (found->order) {
        progress.completionTried = true;
        progress.orderId = found->order->id;
        progress.orderName = found->order->name;
    }
    co_await record(key);
    co_return true;
}

QCoro::Task<bool> SaleCompletion::adoptCompletion(
    std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString key, QString draftOrderId, bool tab)
{
    const std::optional<CompletedOrder> earlier = co_await draftOrders->draftOrderCompletion(draftOrderId);
    if (!earlier)
        co_return false;
    // Only completions sent with a mark can be told apart; without one, as after a finalise, any
    // completion found is taken as this sale's.
    const std::optional<QString> mark = progress_.value(key).completionMark;
    if (mark && !earlier->tags.contains(*mark)) {
        // Completed, but not by the completion this sale sent: that never reached the
        // store, and another device or the store's own terminal completed the draft.
        if (tab)
            throw TabEndedElsewhereError(QStringLiteral(
                "This tab was completed elsewhere (on the store's terminal or another till) while this till was stopped, "
                "before its payment here reached the online store. Nothing is recorded for it here: check whether it "
                "was also paid on this till."));
        throw Error(QStringLiteral("The online store shows this sale's draft order completed as order %1, but not by this "
                                   "till: it was completed elsewhere while this till was stopped. Nothing is recorded for "
                                   "it here: check how %1 was paid, then give this sale up.")
                .arg(earlier->name));
    }
    progress_[key].orderId = earlier->id;
    progress_[key].orderName = earlier->name;
    co_await record(key);
    co_return true;
}


// Takes the sale from where the progress stands to a fulfilled order. The progress is
// looked up again after every wait: other sales may have been added meanwhile.
QCoro::Task<> SaleCompletion::complete(std::shared_ptr<ShopifyDraftOrdersApi> draftOrders, QString key, bool finalise,
    QString locationId, QList<DraftOrderLineItem> lines, std::optional<ChargedTab> charged, std::optional<DraftOrder> fresh, bool tab)
{
    // Makes a repeated call harmless: a fulfilled sale sends nothing more.
    if (progress_.value(key).fulfilled)
        co_return;
    // The draft id must be set by now; each caller either sets it first or has thrown.
    const QString draftOrderId = *progress_.value(key).draftOrderId;
    const std::shared_ptr<SaleCompletion> self = shared_from_this();
    // Filled only when the store answers the completion in this call; it stays empty when the
    // order was found by a look or known from before.
    std::optional<CompletedOrder> completed;
    if (!progress_.value(key).orderId && progress_.value(key).completionTried) {
        const auto findCompletion = [self, draftOrders, key, draftOrderId, tab] {
            return self->adoptCompletion(draftOrders, key, draftOrderId, tab);
        };
        // Not found means the earlier request did not complete the draft. Clearing the flag lets
        // the checks below run and a new completion be sent.
        if (!co_await lookedUp(progress_.value(key).triedAt, findCompletion)) {
            progress_[key].completionTried = false;
            co_await record(key);
        }
    }
    // Done before the completion is sent, since afterwards a difference could no longer be
    // stopped. A finalise skips it, and so does a till sale without a charged amount.
    if (!progress_.value(key).orderId && !finalise && (charged || tab)) {
        // The draft as the store holds it now: what is completed must be what was charged.
        std::optional<DraftOrder> held = fresh;
        if (!held)
            held = co_await draftOrders->getBarTab(draftOrderId);
        // A tab must still be open even when no charged amount is given, since it may have been
        // ended on another device.
        if (tab && (!held || held->status != DraftOrder::kOpen))
            throw TabEndedElsewhereError(QStringLiteral(
                "This tab was ended another way (deleted, closed as paid on the store's terminal, written off or paid on "
                "another till) before this payment completed it. Nothing more is recorded for it here."));
        if (!held)
            throw Error(QStringLiteral("The online store no longer has this sale's draft order (it may have been deleted "
                                       "in the store's admin)."));
        if (charged) {
            if (const std::optional<QString> difference = chargedDifference(*held, *charged, tab))
                throw SaleChangedError(*difference);
        }
    }
    if (!progress_.value(key).orderId) {
        // Recorded before the request, for the same reason as the draft's creation. Each attempt
        // gets a new mark; an old one is replaced only once the look above has found no
        // completion.
        progress_[key].completionTried = true;
        progress_[key].triedAt = now();
        // A finalise sends no mark, so one left from an earlier attempt is cleared; otherwise a
        // later look would reject the finalised order for lacking it.
        progress_[key].completionMark = finalise ? std::nullopt : std::optional<QString>(newCompletionMark());
        co_await record(key);
        if (finalise) {
            QString name;
            std::exception_ptr unfulfilled;
            std::exception_ptr refused;
            try {
                name = co_await draftOrders->finaliseBarTab(draftOrderId, locationId, lines);
            } catch (const UnfulfilledOrderException& e) {
                // The order exists and only its fulfilment failed. Keeping its id makes the next
                // call skip completion and go straight to fulfilling.
                progress_[key].orderId = e.orderId();
                progress_[key].orderName = e.orderName();
                unfulfilled = std::current_exception();
            } catch (...) {
                // An unknown outcome is thrown on at once with completionTried still set, so the
                // next call looks for the order first.
                if (!outcomeUnknown(std::current_exception()))
                    refused = std::current_exception();
                else
                    throw;
            }
            if (refused) {
                progress_[key].completionTried = false;
                co_await record(key);
                std::rethrow_exception(refused);
            }
            if (unfulfilled) {
                co_await record(key);
                std::rethrow_exception(unfulfilled);
            }
            // finaliseBarTab returns only the name, so orderId stays empty here; fulfilled is what
            // stops a later call at the top.
            SaleCompletionProgress& done = progress_[key];
            done.orderName = name;
            done.fulfilled = true;
            co_await record(key);
            co_return;
        }
        std::exception_ptr lost;
        std::exception_ptr refused;
        try {
            completed = co_await draftOrders->completeDraftOrderAsPaid(draftOrderId, progress_.value(key).completionMark);
        } catch (...) {
            (outcomeUnknown(std::current_exception()) ? lost : refused) = std::current_exception();
        }
        if (refused) {
            // Refused, or never sent: not completed, so a later look finds any
            // completion the draft has to be another's.
            progress_[key].completionTried = false;
            co_await record(key);
            std::rethrow_exception(refused);
        }
        if (lost) {
            const auto findCompletion = [self, draftOrders, key, draftOrderId, tab] {
                return self->adoptCompletion(draftOrders, key, draftOrderId, tab);
            };
            // When the look finds nothing, the lost answer is reported and the flag stays set for
            // the next attempt. When it finds the order, the sale goes on to fulfilment with the
            // id and name it wrote.
            if (!co_await lookedUp(progress_.value(key).triedAt, findCompletion))
                std::rethrow_exception(lost);
        } else {
            SaleCompletionProgress& done = progress_[key];
            done.orderId = completed->id;
            done.orderName = completed->name;
            done.statusPageUrl = completed->statusPageUrl;
            co_await record(key);
        }
    }
    // The order as completed in this call carries its fulfilment orders; one completed
    // before is read again.
    const CompletedOrder order =
        completed ? *std::move(completed) : CompletedOrder{*progress_.value(key).orderId, progress_.value(key).orderName};
    // A finalise gets here only with an order id already known, as after a failed fulfilment; one
    // sent in this call has returned or thrown above.
    if (finalise)
        co_await draftOrders->fulfillOrderAtLocation(order, locationId);
    else
        co_await draftOrders->fulfillOrderFromSourceLocations(order, locationId, lines);
    // Set only after the store has accepted the fulfilment. If that throws, the order id is kept
    // and the next call repeats the fulfilment alone.
    progress_[key].fulfilled = true;
    co_await record(key);
}

} // namespace ravelin
