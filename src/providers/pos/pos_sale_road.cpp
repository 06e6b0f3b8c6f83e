/*
 * Takes a paid till sale or bar tab through the store order, gift cards, day's takings, loyalty,
 * customer display and cart. The entry points pick or build a Sale and pass it to runAll; run then
 * turns the outcome of complete into journal writes and a call to the screen. Steps after the
 * order are journaled as unknown before their request and as done afterwards, so a later run skips
 * the done ones and looks up the unknown ones. One busy flag keeps runs from overlapping, and a
 * tab's ending stays claimed while its payment runs.
 */
#include "providers/pos/pos_sale_road.h"

#include "models/pos/sale_journal.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/http_client.h"
#include "platform/ids.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/staff_providers.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/bar/sale_completion_provider.h"
#include "providers/bar/shopify_draft_orders_api_provider.h"
#include "providers/bar/till_sale_completion.h"
#include "providers/pos/paid_sale_feed.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/pos/card_reader_provider.h"
#include "providers/pos/customer_display_publisher_provider.h"
#include "providers/pos/loyalty_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_repositories.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/pos_settlement_providers.h"
#include "providers/pos/sale_journal_store.h"
#include "providers/pos/shopify_gift_cards_api_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "services/bar/sale_completion.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "services/orders/shopify_orders_api.h"
#include "services/pos/gift_card_maybe_issued.h"
#include "services/pos/shopify_gift_cards_api.h"
#include "state/provider_container.h"
#include "utils/money_text.h"

#include <algorithm>

namespace ravelin {

namespace {

using Step = SaleJournal::Step;

const QString kPaymentFoundAgain = QStringLiteral(
    "This till's record of the tab's payment was lost, and the copy the bar kept of it was found: finishing looks for "
    "each step in the online store and the day's takings first, and does none of them twice.");

const QString kCardAlreadyTaken = QStringLiteral(
    "The card has already been charged on the terminal: do not charge it again. Press \"Record card payment "
    "(external terminal)\" to finish this sale.");

// A hook is used only while the screen that gave it exists; the sale itself goes on without one.
bool calls(const PosSaleRoadHooks& hooks, const auto& hook) { return !hooks.screen.isNull() && bool(hook); }

// Every step checks the road after each wait: the program may have closed meanwhile.
void stillOpen(const QPointer<PosSaleRoad>& road)
{
    if (!road)
        throw Error(QStringLiteral("The program closed before the sale was completed."));
}


// Throws instead of giving null, so a store that is not connected reaches the callers' handlers
// like a failed request.
std::shared_ptr<ShopifyGiftCardsApi> storeGiftCards(state::ProviderContainer& container)
{
    std::shared_ptr<ShopifyGiftCardsApi> giftCards = container.read(shopifyGiftCardsApiProvider);
    if (!giftCards)
        throw Error(BarTabsNotifier::kNotConnectedMessage);
    return giftCards;
}

QString debitFailedMessage(std::exception_ptr failure, qint64 pence)
{
    return QStringLiteral("Sale completed, but the gift card could not be debited: ") + friendlyTerminalError(failure)
        + QStringLiteral(" Debit ") + money::pounds(pence) + QStringLiteral(" manually in Shopify.");
}

// For a look-up that failed, when nobody knows whether the card was debited. The message above
// asks staff to debit by hand, which in this case could take the money twice.
QString maybeDebitedMessage(std::exception_ptr failure, qint64 pence)
{
    return QStringLiteral("Sale completed, but the gift card may have been debited — check before debiting by hand: look "
                          "in Shopify for a debit of ")
        + money::pounds(pence) + QStringLiteral(" on the card. ") + friendlyTerminalError(failure);
}

// Whether the store holds a card with the note; the card found is kept in `found`.
QCoro::Task<bool> foundByNote(
    std::shared_ptr<ShopifyGiftCardsApi> giftCards, QString note, std::shared_ptr<std::optional<IssuedGiftCard>> found)
{
    *found = co_await giftCards->findIssuedByNote(note);
    co_return found->has_value();
}

QString staffName(state::ProviderContainer& container)
{
    const std::optional<AppUser> staff = container.read(currentAppUserProvider);
    return staff ? staff->name : QString();
}

} // namespace

// One sale under way: its journal, which every step updates and writes through, and the
// entry's standing.
struct PosSaleRoad::Sale {
    SaleJournal journal;
    OperationEntry entry;
    // A tab's: the completion mark of the copy of its entry the bar keeps.
    std::optional<QString> keptMark;

    const PosPaymentArgs& args() const { return journal.args; }
    bool hasCustomer() const { return args().customerId && !args().customerId->isEmpty(); }
    // Its key in the sale completion's progress.
    QString completionKey() const
    {
        // makeOrder restores and reads the progress under this key, and its listener ignores
        // changes reported under another.
        return journal.isTab() ? SaleCompletion::tabKey(args().draftOrder->id) : SaleCompletion::tillSaleKey(journal.saleKey);
    }
    // Divides sales that may still be changed or forgotten from those that may not: once either
    // was tried, the store may hold an order even if no answer came back.
    bool reachedStore() const { return journal.order.draftCreationTried || journal.order.completionTried; }
    // A payment for this sale's cart, whatever tip was chosen on the way back to it: the
    // tip is not part of the cart.
    bool isCartOf(const PosPaymentArgs& other) const { return other.withTip(args().tipPence) == args(); }
    // "£30.00 by card", "£12.00 in cash".
    QString charged() const
    {
        return money::pounds(args().amountToChargePence())
            + (journal.method == PosPaymentMethod::cash ? QStringLiteral(" in cash") : QStringLiteral(" by card"));
    }
};

PosSaleRoad::PosSaleRoad(state::ProviderContainer& container) : container_(container) {}

PosSaleRoad::~PosSaleRoad() = default;

bool PosSaleRoad::isBusy() const { return busy_; }

OperationJournal& PosSaleRoad::operations()
{
    if (!operations_)
        operations_ = container_.read(operationJournalProvider);
    return *operations_;
}

void PosSaleRoad::load()
{
    if (loaded_)
        return;
    // Set before the work below, because findKeptTabPayments calls openSale, which calls load
    // again.
    loaded_ = true;
    OperationJournal& journal = operations();
    // Sales an earlier version journaled in its own box move into the journal first.
    platform::BoxStore* boxes = container_.read(boxStoreProvider);
    SaleJournalStore legacy(boxes->box(SaleJournalStore::kBox));
    for (const SaleJournalStore::Kept& kept : legacy.load()) {
        // An entry already in the journal stands, and only the old copy is removed. So a move
        // broken off between the two steps is completed by the next load.
        if (!journal.find(kept.sale.kind(), kept.sale.saleKey))
            journal.adopt(kept.sale.toEntry());
        platform::startDetached(legacy.remove(kept.key), QStringLiteral("sale journal"));
    }
    legacy.waitForDone();
    for (const OperationEntry& entry : journal.entries()) {
        if (!entry.isOpen() || (entry.kind != SaleJournal::kTillSaleKind && entry.kind != SaleJournal::kTabSaleKind))
            continue;
        // An entry that cannot be read is logged and passed over, so the others can still be
        // finished.
        try {
            auto sale = std::make_shared<Sale>();
            sale->journal = SaleJournal::fromEntry(entry);
            sale->entry = entry;
            unfinished_.push_back(std::move(sale));
        } catch (const Error& e) {
            platform::CrashLog::record(e.message(), QString(), QStringLiteral("sale journal"));
        }
    }
    findKeptTabPayments();
}

// Compares each copy the bar keeps with the journal's entry of the same draft-order id: an ended
// entry drops the copy, an open one already loaded needs nothing, and otherwise the copy becomes
// an open sale again. It has to run after load has filled unfinished_, as that list is how an
// entry that could be read is told from one that could not.
void PosSaleRoad::findKeptTabPayments()
{
    OperationJournal& journal = operations();
    const QHash<QString, QByteArray> kept = BarTabsNotifier::keptPayments(container_);
    for (auto copy = kept.cbegin(); copy != kept.cend(); ++copy) {
        const std::optional<OperationEntry> held = journal.find(SaleJournal::kTabSaleKind, copy.key());
        if (held && !held->isOpen()) {
            dropTabPayment(held->kind, held->id); // it ended before its copy went
            continue;
        }
        if (held && openSale(SaleJournal::kTabSaleKind, copy.key()))
            continue;
        // Its entry is gone, or cannot be read: the payment is taken up again from the copy,
        // with every step looked for before it is done.
        try {
            auto sale = std::make_shared<Sale>();
            sale->journal = SaleJournal::fromEntry(OperationEntry::fromBytes(copy.value()));
            // A copy filed under one tab but describing another sale would finish the wrong
            // payment, so it is refused and logged.
            if (sale->journal.kind() != SaleJournal::kTabSaleKind || sale->journal.saleKey != copy.key())
                throw Error(QStringLiteral("The bar's copy of a tab's payment names another sale."));
            // The bar's copy already holds this mark, so keepTabPayment writes a new copy only
            // when the mark changes.
            sale->keptMark = sale->journal.order.completionMark;
            sale->journal.lookEverythingUp();
            // A blank entry that carries only the problem text, which sales() shows until the next
            // run of the sale clears it.
            OperationEntry shell;
            shell.problem = kPaymentFoundAgain;
            sale->entry = sale->journal.toEntry(shell);
            journal.adopt(sale->entry);
            unfinished_.push_back(std::move(sale));
        } catch (const Error& e) {
            platform::CrashLog::record(
                QStringLiteral("A tab's payment kept by the bar could not be taken up again: ") + e.message(), QString(),
                QStringLiteral("sale journal"));
        }
    }
}

std::shared_ptr<PosSaleRoad::Sale> PosSaleRoad::openSale(const QString& kind, const QString& id)
{
    load();
    const auto found = std::find_if(unfinished_.begin(), unfinished_.end(),
        [&](const auto& s) { return s->journal.kind() == kind && s->journal.saleKey == id; });
    return found == unfinished_.end() ? nullptr : *found;
}

// Matches by the payment's content with the tip left out, not by the cart's key: a £30.00 cart
// first tried with a £2.00 tip is found again when it is paid with no tip.
std::shared_ptr<PosSaleRoad::Sale> PosSaleRoad::tillSaleFor(const PosPaymentArgs& args)
{
    load();
    for (const auto& sale : unfinished_) {
        if (!sale->journal.isTab() && sale->isCartOf(args))
            return sale;
    }
    return nullptr;
}

// Tells what pay would do with these arguments, and starts nothing. A sale for this very cart is
// tested before the other open sales; the other way round it would be reported as blocking itself.
PaymentCheck PosSaleRoad::check(const PosPaymentArgs& args)
{
    if (busy_)
        return {PaymentCheck::Kind::blocked,
            QStringLiteral("Another payment is still being completed. Wait for it to finish, then try again.")};
    load();
    // A tab looks only at its own payment: unfinished till sales and other tabs' payments do not
    // hold it up.
    if (args.draftOrder) {
        if (const auto sale = openSale(SaleJournal::kTabSaleKind, args.draftOrder->id); sale && sale->reachedStore())
            return {PaymentCheck::Kind::finishes,
                QStringLiteral("This tab's payment (") + sale->charged()
                    + QStringLiteral(") is still being finished: recording it again finishes it, and charges nothing more.")};
        return {};
    }
    if (const auto sale = tillSaleFor(args); sale && sale->reachedStore())
        return {PaymentCheck::Kind::finishes, sale->journal.label() + QStringLiteral(" (") + sale->charged()
                + QStringLiteral(") is still being finished: paying again finishes it, and makes no second order.")};
    const std::optional<QString> cartKey = container_.read(posCartProvider).saleKey;
    for (const auto& sale : unfinished_) {
        // Only a sale the store may know of blocks the till. One that never got that far is left
        // for pay to forget.
        if (sale->journal.isTab() || !sale->reachedStore())
            continue;
        QString text = sale->journal.label() + QStringLiteral(" (") + sale->charged()
            + QStringLiteral(") is still being finished. Finish it or give it up (\"Unfinished sales\" on the till) before "
                             "taking payment for this cart.");
        if (cartKey == sale->journal.saleKey)
            text += QStringLiteral(" This cart grew from that sale: once it is finished, the cart keeps only the items "
                                   "added since.");
        return {PaymentCheck::Kind::blocked, text};
    }
    // complete writes the entry before it marks the cart with the key, so a key without an entry
    // points to a lost record. This only warns: pay then goes on under the same key and looks for
    // the earlier sale.
    if (cartKey && !operations().find(SaleJournal::kTillSaleKind, *cartKey))
        return {PaymentCheck::Kind::warned, kSaleMayBeInStore
                + QStringLiteral(": this cart was paid before and its record on this till was lost. Paying looks for "
                                 "that sale first.")};
    return {};
}

// Starts the run and returns without waiting for it; the outcome comes through the hooks. False
// means that nothing was started, because the check blocked the payment or the tab's ending could
// not be claimed.
bool PosSaleRoad::pay(const PosPaymentArgs& args, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks)
{
    if (check(args).kind == PaymentCheck::Kind::blocked)
        return false;
    // A claim already handed over through holdTabEnding serves as it is; claiming again is needed
    // only when the road holds none for this tab.
    if (args.draftOrder && !tabClaims_.contains(args.draftOrder->id)) {
        // The tab's ending is claimed for the road's whole run.
        BarTabsNotifier& tabs = container_.notifier(barTabsProvider);
        for (const DraftOrder& tab : container_.read(barTabsProvider).valueOr({})) {
            if (tab.id != args.draftOrder->id)
                continue;
            std::shared_ptr<const TabEndingClaim> claim = tabs.claimEnding(tab.localId);
            if (!claim)
                return false;
            tabClaims_.insert(tab.id, std::move(claim));
        }
    }
    std::shared_ptr<Sale> sale = args.draftOrder ? openSale(SaleJournal::kTabSaleKind, args.draftOrder->id) : tillSaleFor(args);
    // Puts the present arguments, method, cash tendered and earn rate into the journal. The rate
    // is fixed at this moment, so a sale finished after the setting has changed still awards what
    // applied when it was paid.
    const auto payNow = [&](const std::shared_ptr<Sale>& s) {
        s->journal.args = args;
        s->journal.method = method;
        s->journal.tenderedPence = tenderedPence;
        s->journal.earnRate = container_.notifier(loyaltyEarnRateProvider).ensureLoaded();
    };
    // A sale that reached the store takes neither branch and runs with its journaled payment: if
    // £30.00 by card was recorded, choosing cash on the second try does not change it.
    if (sale && !sale->reachedStore()) {
        // Nothing of it reached the store: the sale is paid as it is now.
        payNow(sale);
    } else if (!sale) {
        // The check above has blocked the payment if another till sale reached the store, so the
        // sales erased here have no order tried for them.
        if (!args.draftOrder) {
            // Till sales that never reached the store are this cart's earlier tries.
            std::erase_if(unfinished_, [&](const std::shared_ptr<Sale>& s) {
                if (s->journal.isTab())
                    return false;
                platform::startDetached(operations().forget(s->journal.kind(), s->journal.saleKey), QStringLiteral("sale road"));
                return true;
            });
        }
        sale = std::make_shared<Sale>();
        sale->journal.startedAt = container_.read(clockProvider)();
        payNow(sale);
        if (args.draftOrder) {
            // The draft order's id serves as the key, so openSale finds this payment when the tab
            // is paid again, and the bar's copy is filed under the same id.
            sale->journal.saleKey = args.draftOrder->id;
        } else {
            const std::optional<QString> cartKey = container_.read(posCartProvider).saleKey;
            const bool lost = cartKey && !operations().find(SaleJournal::kTillSaleKind, *cartKey);
            // The lost sale's key is taken over, since under a fresh UUID the earlier order would
            // not be recognised as belonging to this sale.
            sale->journal.saleKey = lost ? *cartKey : platform::uuidV4();
            // The cart was paid before, and that sale's journal is gone.
            if (lost)
                sale->journal.lookEverythingUp();
        }
        unfinished_.push_back(sale);
    }
    start({std::move(sale)}, std::move(hooks));
    return true;
}

bool PosSaleRoad::resume(PosSaleRoadHooks hooks)
{
    if (busy_)
        return false;
    load();
    if (unfinished_.empty())
        return false;
    // The run works on a copy of the list, so sales that leave unfinished_ as they complete do not
    // disturb the loop.
    start(unfinished_, std::move(hooks));
    return true;
}

bool PosSaleRoad::finish(const QString& kind, const QString& id, PosSaleRoadHooks hooks)
{
    if (busy_)
        return false;
    std::shared_ptr<Sale> sale = openSale(kind, id);
    if (!sale)
        return false;
    start({std::move(sale)}, std::move(hooks));
    return true;
}

// The awaited form of finish: it resumes when the whole run is over and throws the text the failed
// hook was given. A sale that fails stays open unless it ended elsewhere or changed, so the call
// can be made again.
QCoro::Task<> PosSaleRoad::finishNow(QString kind, QString id)
{
    if (busy_)
        throw Error(QStringLiteral("A payment is being completed: wait for it to end, then finish this sale."));
    std::shared_ptr<Sale> sale = openSale(kind, id);
    if (!sale)
        throw Error(QStringLiteral("This sale is no longer open on this till."));
    // Shared between this call and the hook, because the hooks are moved into the run and copied
    // on from there.
    const auto failed = std::make_shared<std::optional<QString>>();
    PosSaleRoadHooks hooks;
    // Hooks are called only with a living screen, so the road stands in for one; otherwise the
    // failure would never reach the caller.
    hooks.screen = this;
    hooks.failed = [failed](const QString& error) { *failed = error; };
    begin();
    std::vector<std::shared_ptr<Sale>> sales{std::move(sale)};
    auto ran = runAll(std::move(sales), std::move(hooks));
    co_await ran;
    if (*failed)
        throw Error(**failed);
}

// Closes the sale's record only: no order, debit or points are reversed here. It refuses while a
// run is under way, because that run may be writing the same entry.
QCoro::Task<> PosSaleRoad::giveUp(QString kind, QString id, QString why)
{
    const QPointer<PosSaleRoad> self(this);
    if (busy_)
        throw Error(QStringLiteral("A payment is being completed: wait for it to end before giving a sale up."));
    load();
    std::erase_if(unfinished_, [&](const auto& s) { return s->journal.kind() == kind && s->journal.saleKey == id; });
    if (kind == SaleJournal::kTabSaleKind)
        releaseTabEnding(id);
    // The entry is ended before the bar's copy is dropped. If the program stops between the two,
    // the next load meets an ended entry and drops the copy then.
    auto given = operations().giveUp(kind, id, staffName(container_), why);
    co_await given;
    stillOpen(self);
    if (!self)
        co_return;
    dropTabPayment(kind, id);
    // The cart paid as it is a cart of its own again.
    const PosCartState cart = container_.read(posCartProvider);
    if (cart.saleKey == id) {
        auto unmarked = container_.notifier(posCartProvider).replaceSaved(cart.copyWith({.clearSaleKey = true}));
        co_await unmarked;
    }
}

// Gives open sales in the journal's order, then ended ones with the journal's last entry first.
// With A open, B done, C open and D given up, the list is A, C, D, B. Entries that cannot be read
// are left out.
QList<JournaledSale> PosSaleRoad::sales()
{
    load();
    QList<JournaledSale> open;
    QList<JournaledSale> ended;
    for (const OperationEntry& entry : operations().entries()) {
        if (entry.kind != SaleJournal::kTillSaleKind && entry.kind != SaleJournal::kTabSaleKind)
            continue;
        SaleJournal journal;
        try {
            journal = SaleJournal::fromEntry(entry);
        } catch (const Error&) {
            continue;
        }
        JournaledSale sale{entry.kind, entry.id, journal.label(), entry.state, entry.problem, journal.method,
            journal.args.amountToChargePence(), journal.args.tipPence, journal.order.orderName, entry.startedAt,
            entry.endedAt, entry.givenUpBy, entry.givenUpWhy, std::nullopt};
        // Only a sale that is done has the results of every step in its journal, so only it gets a
        // receipt.
        if (entry.state == OperationEntry::State::done)
            sale.receipt = PaidSale::fromJournal(journal);
        (entry.isOpen() ? open : ended).append(std::move(sale));
    }
    std::reverse(ended.begin(), ended.end());
    return open + ended;
}

std::optional<QString> PosSaleRoad::finishingLabel()
{
    load();
    if (unfinished_.empty())
        return std::nullopt;
    // Names the first unfinished sale, whatever their number. The name is empty until the store
    // has given the order one.
    const QString& name = unfinished_.front()->journal.order.orderName;
    if (name.isEmpty())
        return QStringLiteral("Finishing sale…");
    return QStringLiteral("Finishing sale ") + name + QStringLiteral("…");
}

QStringList PosSaleRoad::setAside() { return operations().setAside(); }

void PosSaleRoad::holdTabEnding(const QString& draftOrderId, std::shared_ptr<const TabEndingClaim> claim)
{
    if (claim)
        tabClaims_.insert(draftOrderId, std::move(claim));
}

void PosSaleRoad::releaseTabEnding(const QString& draftOrderId)
{
    // During a run, an open payment of this tab keeps its claim, or the tab could be ended another
    // way halfway through. run removes the claim itself when the sale's turn is over.
    if (busy_ && openSale(SaleJournal::kTabSaleKind, draftOrderId))
        return;
    tabClaims_.remove(draftOrderId);
}

void PosSaleRoad::begin()
{
    // Set before the run's first step, so a second payment asked for right after is already
    // refused. The provider mirrors the flag for code that does not hold the road.
    busy_ = true;
    container_.notifier(posPaymentBusyProvider).set(true);
}

void PosSaleRoad::start(std::vector<std::shared_ptr<Sale>> sales, PosSaleRoadHooks hooks)
{
    begin();
    platform::startDetached(runAll(std::move(sales), std::move(hooks)), QStringLiteral("sale road"));
}

void PosSaleRoad::end()
{
    busy_ = false;
    container_.notifier(posPaymentBusyProvider).set(false);
}

QCoro::Task<> PosSaleRoad::journal(std::shared_ptr<Sale> sale)
{
    // Builds the entry from the journal as it stands at the call, so a step must be set before
    // this is called for it to be written.
    auto written = operations().write(sale->journal.toEntry(sale->entry));
    co_await written;
}

QCoro::Task<> PosSaleRoad::keepTabPayment(std::shared_ptr<Sale> sale)
{
    const std::optional<QString>& mark = sale->journal.order.completionMark;
    // Copies only when there is something new: a till sale, an order without a completion mark and
    // a mark already copied cost no write.
    if (!sale->journal.isTab() || !mark || mark == sale->keptMark)
        co_return;
    auto kept = container_.notifier(barTabsProvider)
                    .keepPayment(sale->journal.saleKey, sale->journal.toEntry(sale->entry).toBytes());
    co_await kept;
    // Set after the wait, so a copy that failed is not taken for kept and the next progress tries
    // it again.
    sale->keptMark = mark;
}

void PosSaleRoad::dropTabPayment(const QString& kind, const QString& id)
{
    if (kind == SaleJournal::kTabSaleKind)
        container_.notifier(barTabsProvider).dropPayment(id);
}

// The shared look-up for a request whose answer was lost. The time the step was marked unknown
// goes in with the present time, so the read can allow for a store that shows the result late.
QCoro::Task<bool> PosSaleRoad::lookedUp(std::optional<QDateTime> since, std::function<QCoro::Task<bool>()> read)
{
    auto asked = readAfterLostAnswer(container_.read(lostAnswerPausesProvider), since, container_.read(clockProvider)(), std::move(read));
    co_return co_await asked;
}

QCoro::Task<> PosSaleRoad::runAll(std::vector<std::shared_ptr<Sale>> sales, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    if (sales.empty())
        end();
    for (std::size_t i = 0; i < sales.size(); ++i) {
        // A failed sale does not stop those after it, as run deals with the failure itself. Only
        // the last one frees the till, so no payment slips in between two sales of the batch.
        co_await run(sales[i], hooks, i + 1 == sales.size());
        // The road may be destroyed during the wait, and after that none of its members may be
        // touched.
        if (!self)
            co_return;
    }
}

// Runs one sale and settles its standing. Success takes it off the unfinished list; a failure is
// sorted by its type, journaled and told to the screen, after the till has been freed if this was
// the last sale.
QCoro::Task<> PosSaleRoad::run(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks, bool last)
{
    const QPointer<PosSaleRoad> self(this);
    std::optional<PaidSale> receipt;
    std::exception_ptr failure;
    try {
        receipt = co_await complete(sale, hooks);
    } catch (...) {
        // Only stored here, because C++ does not allow co_await inside a catch block and the
        // handling below has to wait for the journal.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool tab = sale->journal.isTab();
    // Released on success and on failure alike, so after a failed payment the next pay claims the
    // tab anew.
    if (tab)
        tabClaims_.remove(sale->args().draftOrder->id);
    if (receipt) {
        std::erase(unfinished_, sale);
        // The till is free before the screen hears how its last sale went.
        if (last)
            end();
        if (calls(hooks, hooks.completed))
            hooks.completed(*receipt);
        co_return;
    }
    QString text = friendlyTerminalError(failure);
    enum class Stop { failed, endedElsewhere, changed };
    Stop stop = Stop::failed;
    try {
        // Thrown again only to learn its type. A tab ended elsewhere is recorded as given up, a
        // changed sale is forgotten, and any other error leaves the sale open for a later run.
        std::rethrow_exception(failure);
    } catch (const TabEndedElsewhereError&) {
        stop = Stop::endedElsewhere;
    } catch (const SaleChangedError&) {
        stop = Stop::changed;
    } catch (...) {
    }
    std::exception_ptr ending;
    try {
        if (stop == Stop::endedElsewhere) {
            // Ended another way before this payment completed it: nothing more to do here.
            std::erase(unfinished_, sale);
            auto given = operations().giveUp(sale->journal.kind(), sale->journal.saleKey, staffName(container_), text);
            co_await given;
            dropTabPayment(sale->journal.kind(), sale->journal.saleKey);
        } else if (stop == Stop::changed) {
            // Nothing was completed: the sale is paid again for what it holds now.
            std::erase(unfinished_, sale);
            auto forgotten = operations().forget(sale->journal.kind(), sale->journal.saleKey);
            co_await forgotten;
            dropTabPayment(sale->journal.kind(), sale->journal.saleKey);
            // With its entry forgotten, a key left on the cart would make check warn of a lost
            // record. A tab is not paid from the till's cart, so it has no key to clear.
            if (!tab) {
                auto unmarked = container_.notifier(posCartProvider).replaceSaved(
                    container_.read(posCartProvider).copyWith({.clearSaleKey = true}));
                co_await unmarked;
            }
        } else {
            if (!sale->journal.order.orderName.isEmpty())
                text += QStringLiteral("\n\nOrder ") + sale->journal.order.orderName
                    + QStringLiteral(" is in the online store and paid: paying again finishes this sale, and makes no "
                                     "second order.");
            if (sale->journal.method == PosPaymentMethod::externalCard)
                text += QStringLiteral("\n\n") + kCardAlreadyTaken;
            // The journal keeps the plain reason; the advice added to the text above goes to the
            // screen only.
            sale->entry.problem = friendlyTerminalError(failure);
            co_await journal(sale);
        }
    } catch (...) {
        // A failed journal write must not leave the till busy, so it is held and logged, and the
        // code below still frees the till and tells the screen.
        ending = std::current_exception();
    }
    if (!self)
        co_return;
    if (ending)
        platform::CrashLog::record(QStringLiteral("The sale's journal could not be updated: ") + errorMessage(ending),
            QString(), QStringLiteral("sale road"));
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road stopped: ") + errorMessage(failure));
    showBasket();
    if (last)
        end();
    if (calls(hooks, hooks.failed))
        hooks.failed(text);
}

// The order of steps is fixed: the gift card notes and the look-up in the takings use the order's
// name, which makeOrder provides, and the receipt shows the account after the award and the code
// of the card issued. An exception leaves the remaining steps for a later run, which comes through
// here from the top and skips what the journal holds as done.
QCoro::Task<PaidSale> PosSaleRoad::complete(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    const auto stillHere = [&self] {
        if (!self)
            throw Error(QStringLiteral("The program closed before the sale was completed."));
    };

    // The customer display is a side matter: a failure there is noted and the sale goes on.
    try {
        container_.notifier(customerDisplayPublisherProvider).publishPaymentStage(PosPaymentStage::processing);
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the display's payment stage: ") + errorMessage(e));
    }

    // On disk before the store hears of the sale, and the cart knows the sale it is.
    sale->entry.problem.reset();
    co_await journal(sale);
    stillHere();
    if (!sale->journal.isTab()) {
        const PosCartState cart = container_.read(posCartProvider);
        const std::optional<QList<PosCartItem>> left = cart.itemsLeftAfter(sale->args().lineItems.value_or(QList<DraftOrderLineItem>()));
        // The cart of this sale goes by its key, unless it still names an open sale.
        const bool named = cart.saleKey && (*cart.saleKey == sale->journal.saleKey || openSale(SaleJournal::kTillSaleKind, *cart.saleKey));
        // The key is set only when the cart holds lines and none beyond those of the sale. A cart
        // with more in it is not what was paid, and marking it would tie the extra lines to this
        // sale.
        if (!named && !cart.items.isEmpty() && left && left->isEmpty()) {
            auto marked = container_.notifier(posCartProvider).replaceSaved(cart.copyWith({.saleKey = sale->journal.saleKey}));
            co_await marked;
            stillHere();
        }
    }
    // The test is for fulfilled, not for the order's existence, so an order that was made but not
    // fulfilled goes through the completion again.
    if (!sale->journal.order.fulfilled) {
        co_await makeOrder(sale);
        stillHere();
    }
    if (sale->journal.debit != Step::done) {
        co_await debitGiftCard(sale, hooks);
        stillHere();
    }
    if (sale->journal.settlement != Step::done) {
        co_await recordSettlement(sale);
        stillHere();
    }
    // Called without a test, as it checks its redemption and award steps itself and returns at
    // once for a sale without a customer.
    co_await applyLoyalty(sale);
    stillHere();
    if (sale->journal.issue != Step::done) {
        co_await issueGiftCard(sale, hooks);
        stillHere();
    }

    // Built after the last step, so it carries the order's name, the account after the award and
    // the gift card's code.
    PaidSale paid = PaidSale::fromJournal(sale->journal);
    publishPaid(paid, sale->journal.order.statusPageUrl);

    // Comes before the entry is finished: if the program stops in between, the sale is still open
    // and a later run settles the cart.
    if (sale->args().clearCart) {
        co_await settleCart(sale);
        stillHere();
    }
    container_.notifier(stripeTerminalProvider).resetAfterPayment();
    auto finished = operations().finish(sale->journal.toEntry(sale->entry));
    co_await finished;
    stillHere();
    // Last of all, when the ended entry is written. A copy left behind by a stop just before this
    // is dropped at the next load.
    dropTabPayment(sale->journal.kind(), sale->journal.saleKey);
    co_return paid;
}

// Clears or trims the till's cart after the sale. A cart with this sale's key is emptied or cut
// down to what was added since; a cart without a key is emptied only if nothing in it goes beyond
// the sale. If two coffees were sold and the marked cart now also holds a cake, the cake stays.
QCoro::Task<> PosSaleRoad::settleCart(std::shared_ptr<Sale> sale)
{
    const QPointer<PosSaleRoad> self(this);
    PosCartNotifier& carts = container_.notifier(posCartProvider);
    const PosCartState cart = container_.read(posCartProvider);
    const bool own = cart.saleKey == sale->journal.saleKey;
    if (!own && cart.saleKey)
        co_return; // another sale's cart
    const std::optional<QList<PosCartItem>> left = cart.itemsLeftAfter(sale->args().lineItems.value_or(QList<DraftOrderLineItem>()));
    if (!left || (!own && !left->isEmpty()))
        co_return; // another customer's cart: never touched
    if (left->isEmpty()) {
        auto cleared = carts.clearSaved();
        co_await cleared;
        co_return;
    }
    // The cart grew after the sale was paid: only what was added stays, as a cart of its own.
    PosCartState rest;
    // Only the lines are carried over. The customer, discount, redemption and gift card were part
    // of the finished sale, and keeping them would use them a second time.
    rest.items = *left;
    auto kept = carts.replaceSaved(rest);
    co_await kept;
}

// Makes the store's order for a tab or a till sale through the sale completion, and copies its
// progress into the journal as it happens. Errors pass to run, but only after the listener has
// been taken off.
QCoro::Task<> PosSaleRoad::makeOrder(std::shared_ptr<Sale> sale)
{
    const QPointer<PosSaleRoad> self(this);
    const PosPaymentArgs& args = sale->args();
    const std::shared_ptr<SaleCompletion> completion = container_.read(saleCompletionProvider);
    // Gives the completion the journaled progress, so after a restart it goes on from the steps
    // already made and not from the beginning.
    completion->restore(sale->completionKey(), sale->journal.order);
    // Every step of the order reaches the journal before the store is called again.
    // Taken by value: the coroutine outlives the caller's arguments.
    completion->setProgressListener([weak = std::weak_ptr(sale), road = QPointer<PosSaleRoad>(this), key = sale->completionKey()](
                                        QString changed, SaleCompletionProgress progress) -> QCoro::Task<> {
        // The listener holds the sale weakly, so it does not keep a sale alive by itself, and it
        // passes over changes that belong to another sale's key.
        const std::shared_ptr<Sale> current = weak.lock();
        if (!current || changed != key)
            co_return;
        // Tested before each use of the road, since the guarded pointer can become null during any
        // of these waits.
        stillOpen(road);
        current->journal.order = progress;
        co_await road->journal(current);
        stillOpen(road);
        co_await road->keepTabPayment(current);
    });
    std::exception_ptr failure;
    try {
        if (args.draftOrder) {
            const ChargedTab charged{args.draftOrder->lineItems, args.saleValuePence()};
            std::optional<QString> localId;
            for (const DraftOrder& tab : container_.read(barTabsProvider).valueOr({})) {
                if (tab.id == args.draftOrder->id)
                    localId = tab.localId;
            }
            // Both conditions are needed for the bar's own way: it works by the tab's local id,
            // and it is meant for a completion not yet sent.
            if (localId && !sale->journal.order.completionTried) {
                auto done = container_.notifier(barTabsProvider).completeWithPayment(*localId, charged);
                co_await done;
            } else {
                // Paid before a restart, or its completion sent already: the bar's list may
                // no longer hold the tab, so it is finished by its draft order.
                const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = container_.read(shopifyDraftOrdersApiProvider);
                if (!draftOrders)
                    throw Error(BarTabsNotifier::kNotConnectedMessage);
                const QString barLocation = container_.notifier(barLocationIdProvider).ensureLoaded().value_or(QString());
                // Gets the same charged lines and value as the way through the bar, so both
                // complete the tab for what was paid.
                auto done = completion->completeTab(draftOrders, *args.draftOrder, barLocation, charged);
                co_await done;
                if (localId)
                    container_.notifier(barTabsProvider).dropCompletedTab(*localId);
            }
        } else {
            ShopSale shopSale;
            shopSale.saleKey = sale->journal.saleKey;
            shopSale.lines = args.lineItems.value_or(QList<DraftOrderLineItem>());
            shopSale.chargedPence = args.saleValuePence();
            shopSale.reductionPence = args.reductionPence;
            shopSale.reductionLabel = args.reductionLabel;
            shopSale.customerId = args.customerId;
            shopSale.customerEmail = args.customerEmail;
            auto done = container_.notifier(tillSaleCompletionProvider).completeShopSale(std::move(shopSale));
            co_await done;
        }
    } catch (...) {
        // Held back until the listener is removed: left in place, it would still be called during
        // the next completion.
        failure = std::current_exception();
    }
    stillOpen(self);
    completion->setProgressListener({});
    if (failure)
        std::rethrow_exception(failure);
    // Takes over the final progress once more, because the following steps read the order's name
    // from the journal.
    if (const std::optional<SaleCompletionProgress> progress = completion->progress(sale->completionKey()))
        sale->journal.order = *progress;
    co_await journal(sale);
}

// Debits the gift card used as payment, at most one request per pass. A debit that fails does not
// fail the sale, because the order is already made: the step is closed and the screen is told what
// to do by hand.
QCoro::Task<> PosSaleRoad::debitGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    const PosPaymentArgs& args = sale->args();
    if (!args.giftCardId || args.giftCardPence <= 0) {
        // Not written by itself; the next journal write carries it.
        sale->journal.debit = Step::done;
        co_return;
    }
    // The note names the order, which lets a later look-up find this debit among the card's
    // transactions: for an order named #1042 it is "POS redemption — #1042". Changing the wording
    // would hide debits made under the old one.
    const QString note = QStringLiteral("POS redemption — ") + sale->journal.order.orderName;
    // The answer lost, or the program ended, after the debit was sent: the card's
    // transactions tell whether it was made, once the store has had time to show it.
    const bool resumed = sale->journal.debit == Step::unknown;
    std::exception_ptr failure;
    bool lost = false;
    if (!resumed) {
        // Written before the request goes out. If the program ends while waiting, the next run
        // finds the step unknown and looks for the debit instead of sending a second one.
        sale->journal.debit = Step::unknown;
        sale->journal.debitUnknownSince = container_.read(clockProvider)();
        co_await journal(sale);
        stillOpen(self);
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            // The amount goes out in pounds: 1250 pence become 12.5.
            auto debit = giftCards->debitGiftCard(*args.giftCardId, note, double(args.giftCardPence) / 100.0);
            co_await debit;
        } catch (...) {
            failure = std::current_exception();
            // Only an error that leaves the outcome open leads to a look-up; after a plain refusal
            // there is nothing to look for.
            lost = outcomeUnknown(failure);
        }
        stillOpen(self);
    }
    std::exception_ptr readFailure;
    bool found = false;
    if (resumed || lost) {
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            const QString cardId = *args.giftCardId;
            // Named before the wait: g++ 12 destroys a capturing lambda of a co_await twice.
            const std::function<QCoro::Task<bool>()> read = [giftCards, cardId, note] {
                return giftCards->hasDebit(cardId, note);
            };
            found = co_await lookedUp(sale->journal.debitUnknownSince, read);
        } catch (...) {
            // A failed look-up is kept apart from a failed debit, as the two lead to different
            // messages.
            readFailure = std::current_exception();
        }
        stillOpen(self);
    }
    // Only a resumed debit is sent again. One lost in this pass and not found is reported to the
    // screen instead.
    if (resumed && !readFailure && !found) {
        // Never made: made now, as a debit of its own.
        sale->journal.debit = Step::notStarted;
        co_await debitGiftCard(sale, hooks);
        co_return;
    }
    // Done here means dealt with, whether or not the card was debited: a later run skips the step,
    // so a debit made by hand after the message is not repeated by the till.
    sale->journal.debit = Step::done;
    co_await journal(sale);
    stillOpen(self);
    if ((!failure && !resumed) || found)
        co_return;
    // What is left is a refused debit, a lost one that was not found, or a look-up that failed.
    // Only in the last may the money have gone, so only then does the message ask for a check
    // first.
    const bool mayHaveHappened = readFailure != nullptr;
    if (mayHaveHappened)
        failure = readFailure;
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road: gift card not debited: ") + errorMessage(failure));
    if (calls(hooks, hooks.giftCardNotDebited))
        hooks.giftCardNotDebited(mayHaveHappened ? maybeDebitedMessage(failure, args.giftCardPence)
                                                 : debitFailedMessage(failure, args.giftCardPence));
}

// Enters the sale in the day's takings. Errors are not caught, unlike in the gift card steps: the
// sale stops here and stays open, and the next run comes back to this step.
QCoro::Task<> PosSaleRoad::recordSettlement(std::shared_ptr<Sale> sale)
{
    const QPointer<PosSaleRoad> self(this);
    PosSettlementsNotifier& settlements = container_.notifier(posSettlementsNotifierProvider);
    // An earlier try may have been recorded without the journal learning of it, so the takings are
    // searched for the order's name, from the sale's start on. If it is there, nothing is added.
    if (sale->journal.settlement == Step::unknown) {
        auto lookUp = settlements.hasTransactionFor(sale->journal.order.orderName, sale->journal.startedAt);
        if (co_await lookUp) {
            sale->journal.settlement = Step::done;
            co_await journal(sale);
            co_return;
        }
    }
    sale->journal.settlement = Step::unknown;
    co_await journal(sale);
    stillOpen(self);
    auto record = settlements.recordTransaction(SettlementLine::of(PaidSale::fromJournal(sale->journal)));
    co_await record;
    stillOpen(self);
    sale->journal.settlement = Step::done;
    co_await journal(sale);
}

// Takes the redeemed points off first and then awards the new ones, so the account kept for the
// receipt shows both. Each half has its own journal step, so a stop between them leaves only the
// award to do. An error stops the sale and leaves it open.
QCoro::Task<> PosSaleRoad::applyLoyalty(std::shared_ptr<Sale> sale)
{
    const QPointer<PosSaleRoad> self(this);
    const PosPaymentArgs& args = sale->args();
    if (!sale->hasCustomer() || sale->journal.award == Step::done)
        co_return;
    const QString customerId = *args.customerId;
    // Both names are built from the sale's key, so each retry uses the same ones and hasSaleStep
    // can tell whether the account already has that change.
    const QString redeemStep = sale->journal.saleKey + QStringLiteral("-redeem");
    const QString awardStep = sale->journal.saleKey + QStringLiteral("-award");
    if (args.redeemPointsSpent > 0 && sale->journal.redemption != Step::done) {
        bool done = false;
        if (sale->journal.redemption == Step::unknown) {
            auto lookUp = container_.notifier(loyaltyAccountProvider(customerId)).hasSaleStep(redeemStep);
            done = co_await lookUp;
        }
        // Nothing found, or never tried: the step is journaled as unknown before the points are
        // touched, so a stop during the write leads to a look-up next time.
        if (!done) {
            sale->journal.redemption = Step::unknown;
            co_await journal(sale);
            stillOpen(self);
            auto redeem = container_.notifier(loyaltyAccountProvider(customerId)).redeemPoints(args.redeemPointsSpent, redeemStep);
            co_await redeem;
        }
        sale->journal.redemption = Step::done;
        co_await journal(sale);
        stillOpen(self);
        if (!self)
            co_return;
    }
    bool awarded = false;
    if (sale->journal.award == Step::unknown) {
        auto lookUp = container_.notifier(loyaltyAccountProvider(customerId)).hasSaleStep(awardStep);
        awarded = co_await lookUp;
    }
    if (!awarded) {
        sale->journal.award = Step::unknown;
        co_await journal(sale);
        stillOpen(self);
        auto award = container_.notifier(loyaltyAccountProvider(customerId))
                         .awardPoints(args.customerEmail, args.customerName.value_or(QString()), args.saleValuePence(),
                             awardStep, sale->journal.earnRate);
        sale->journal.accountAfterAward = co_await award;
        stillOpen(self);
    } else {
        // The points were awarded in an earlier run whose answer was lost, so the account is only
        // read, to give the receipt its balance.
        auto read = container_.read(loyaltyRepositoryProvider)->get(customerId);
        sale->journal.accountAfterAward = co_await read;
    }
    sale->journal.award = Step::done;
    co_await journal(sale);
}

// Issues a gift card that was sold in this sale. It follows the debit's pattern of marking,
// sending and looking up, with one more outcome: the store may answer in a way that leaves open
// whether a card was made. A failure is reported and the sale still completes.
QCoro::Task<> PosSaleRoad::issueGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    const PosPaymentArgs& args = sale->args();
    if (args.giftCardSalePence <= 0) {
        sale->journal.issue = Step::done;
        co_return;
    }
    const QString note = QStringLiteral("Sold via POS — ") + sale->journal.order.orderName;
    // As for the debit: a card sent for and not answered is looked for by its note. Its
    // code is this till's, kept before the card was asked for.
    const bool resumed = sale->journal.issue == Step::unknown;
    std::exception_ptr failure;
    bool maybeIssued = false;
    bool lost = false;
    if (!resumed) {
        // A code already chosen is kept, so a second try after a look-up without result asks for
        // the card with the same code.
        if (sale->journal.giftCardCode.isEmpty())
            sale->journal.giftCardCode = ShopifyGiftCardsApi::newCode();
        sale->journal.issue = Step::unknown;
        sale->journal.issueUnknownSince = container_.read(clockProvider)();
        co_await journal(sale);
        stillOpen(self);
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            auto issue = giftCards->issueGiftCard(args.customerId, note, args.giftCardSalePence, sale->journal.giftCardCode);
            const IssuedGiftCard card = co_await issue;
            // A code in the store's answer replaces the chosen one, as it is the one the card
            // bears.
            if (!card.code.isEmpty())
                sale->journal.giftCardCode = card.code;
        } catch (const GiftCardMaybeIssuedException&) {
            failure = std::current_exception();
            // This answer is not followed by a look-up: staff are asked to check in the store's
            // admin.
            maybeIssued = true;
        } catch (...) {
            failure = std::current_exception();
            lost = outcomeUnknown(failure);
        }
        stillOpen(self);
    }
    bool found = false;
    if (resumed || lost) {
        const auto card = std::make_shared<std::optional<IssuedGiftCard>>();
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            const std::function<QCoro::Task<bool>()> read = [giftCards, note, card] { return foundByNote(giftCards, note, card); };
            found = co_await lookedUp(sale->journal.issueUnknownSince, read);
        } catch (...) {
            failure = std::current_exception();
            // With the look-up failed too, a card may exist, so this counts as maybe issued and
            // keeps the branch below from issuing another.
            maybeIssued = true;
        }
        stillOpen(self);
        if (found) {
            // The store gives a card found again only its last characters. The code this
            // till chose is the card's only when it ends with them; a code not known here
            // (the journal that held it was lost) is never printed: the receipt names the
            // card by its last characters.
            const QString& last = (*card)->lastCharacters;
            if (!last.isEmpty() && !sale->journal.giftCardCode.endsWith(last, Qt::CaseInsensitive))
                sale->journal.giftCardCode.clear();
            if (sale->journal.giftCardCode.isEmpty())
                sale->journal.giftCardLastCharacters = last;
        }
    }
    // A resumed request is sent again only when the look-up worked and found no card. Resetting
    // the step makes the nested call send and not search.
    if (resumed && !found && !maybeIssued) {
        // Never created: issued now, with the code already chosen.
        sale->journal.issue = Step::notStarted;
        co_await issueGiftCard(sale, hooks);
        co_return;
    }
    sale->journal.issue = Step::done;
    // A card found clears the earlier error. Without one, a failure of any kind marks the card as
    // reported, so the journal shows that it is a matter for staff.
    sale->journal.giftCardReported = !found && (failure || maybeIssued);
    // The code is cleared so that a receipt cannot show one for a card that may not exist.
    if (sale->journal.giftCardReported)
        sale->journal.giftCardCode.clear();
    // Written before the dialog opens: if the program ends while it is showing, the next run does
    // not issue the card again.
    co_await journal(sale);
    stillOpen(self);
    if (!sale->journal.giftCardReported)
        co_return;
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road: gift card not issued: ") + errorMessage(failure));
    if (!calls(hooks, hooks.giftCardNotIssued))
        co_return;
    QString title;
    QString text;
    // The two texts differ in the advice: a card that may exist has to be looked for first, while
    // one that was not created can be issued by hand.
    if (maybeIssued) {
        title = QStringLiteral("Check gift card in Shopify");
        text = QStringLiteral("The sale completed. Shopify returned a permissions response when issuing the gift card, "
                              "but the card may already have been created and emailed to the customer.\n\n"
                              "Before issuing another, check Shopify Admin (Products → Gift cards) to avoid a duplicate. "
                              "If it is a permissions problem, reconnect Shopify in Settings → Connection (the gift-card "
                              "issuing permission was recently added), then re-issue only if no card exists.\n\n")
            + friendlyTerminalError(failure);
    } else {
        title = QStringLiteral("Gift card not issued");
        text = QStringLiteral("The sale completed, but the gift card could not be created: ") + friendlyTerminalError(failure)
            + QStringLiteral("\n\nIf this mentions permissions, reconnect Shopify in Settings → Connection (the "
                             "gift-card issuing permission was recently added), then issue the card manually.");
    }
    auto dialog = hooks.giftCardNotIssued(title, text);
    // The sale waits here until the dialog's task ends, so the receipt, the cart and the end of
    // the busy state come after it.
    co_await dialog;
}

void PosSaleRoad::publishPaid(const PaidSale& paid, const std::optional<QString>& statusPageUrl)
{
    // Outside the try block and ahead of the display, so a display failure does not keep the stock
    // from being lowered.
    container_.read(paidSaleFeedProvider)->publish(paid);
    try {
        PosLiveReceipt receipt = PosLiveReceipt::of(paid);
        receipt.thermal = container_.read(posThermalReceiptProvider);
        receipt.orderStatusUrl = statusPageUrl;
        container_.notifier(customerDisplayPublisherProvider).publishPaid(receipt, container_.read(posCartProvider));
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the display's paid sale: ") + errorMessage(e));
        // Without the paid sale on the display there is nothing to add a status page to, so the
        // fetch below is skipped.
        return;
    }
    if (statusPageUrl)
        return;
    // An order found again after a lost answer comes without its status page. The
    // receipt does not wait for it: the display gets it when it comes.
    if (const std::shared_ptr<ShopifyOrdersApi> orders = container_.read(shopifyOrdersApiProvider))
        platform::startDetached(addStatusPage(QPointer(this), orders, paid.orderId, paid.orderName), QStringLiteral("sale road"));
}

QCoro::Task<> PosSaleRoad::addStatusPage(
    QPointer<PosSaleRoad> self, std::shared_ptr<ShopifyOrdersApi> orders, QString orderId, QString orderName)
{
    // Runs detached from the sale, so an error is only noted. The road is passed as a guarded
    // pointer and tested after the fetch, because it may be gone by then.
    try {
        const std::optional<QString> url = co_await orders->fetchOrderStatusUrl(orderId);
        if (url && self)
            self->container_.notifier(customerDisplayPublisherProvider).addOrderStatusUrl(orderName, *url);
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the order's status page: ") + errorMessage(e));
    }
}

void PosSaleRoad::showBasket()
{
    // Called after a failed sale, to take the display from the payment back to the cart. Its own
    // error is only noted, so the failure still reaches the screen.
    try {
        container_.notifier(customerDisplayPublisherProvider).showBasket();
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: putting the cart back on the display: ") + errorMessage(e));
    }
}

void PosSaleRoad::cartEmptied()
{
    // A running sale empties the cart itself in settleCart, and the run takes its sale off the
    // list, so nothing may be forgotten here meanwhile.
    if (busy_)
        return;
    load();
    std::erase_if(unfinished_, [&](const std::shared_ptr<Sale>& sale) {
        // A tab's payment does not depend on the till's cart, and a sale the store may know of
        // still has to be finished or given up; only tries without an order go with the cart.
        if (sale->journal.isTab() || sale->reachedStore())
            return false;
        platform::startDetached(operations().forget(sale->journal.kind(), sale->journal.saleKey), QStringLiteral("sale journal"));
        return true;
    });
}

const state::Provider<std::shared_ptr<PosSaleRoad>> posSaleRoadProvider(
    QStringLiteral("posSaleRoadProvider"), [](state::Ref& ref) {
        auto road = std::make_shared<PosSaleRoad>(ref.container());
        // The listener holds the road weakly; a strong pointer would keep the road alive for as
        // long as the listener exists.
        ref.listen(posCartProvider, [weak = std::weak_ptr(road)](const auto&, const PosCartState& cart) {
            if (const auto road = weak.lock(); road && cart.items.isEmpty())
                road->cartEmptied();
        });
        return road;
    });

} // namespace ravelin
