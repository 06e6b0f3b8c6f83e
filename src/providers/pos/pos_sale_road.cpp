#include "providers/pos/pos_sale_road.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/http_client.h"
#include "platform/ids.h"
#include "providers/bar/sale_completion_provider.h"
#include "providers/bar/shopify_draft_orders_api_provider.h"
#include "providers/pos/paid_sale_feed.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/bar/till_sale_completion.h"
#include "providers/device_providers.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/pos/card_reader_provider.h"
#include "providers/pos/customer_display_publisher_provider.h"
#include "providers/pos/pos_settings.h"
#include "providers/pos/loyalty_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_settlement_providers.h"
#include "providers/pos/sale_journal_store.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_repositories.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "providers/pos/shopify_gift_cards_api_provider.h"
#include "providers/shell/till_idle_providers.h"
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

const QString kCardAlreadyTaken = QStringLiteral(
    "The card has already been charged on the terminal: do not charge it again. Press \"Record card payment "
    "(external terminal)\" to finish this sale.");

bool calls(const PosSaleRoadHooks& hooks, const auto& hook) { return !hooks.screen.isNull() && bool(hook); }

// A failure after the request may have left: the store may have done the step.
bool outcomeUnknown(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreOutcomeUnknown&) {
        return true;
    } catch (const platform::TransportError& e) {
        return e.mayHaveArrived();
    } catch (...) {
        return false;
    }
}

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

} // namespace

// One sale under way: its journal, which every step updates and writes through.
struct PosSaleRoad::Sale {
    SaleJournal journal;
    // Finished from a payment for another cart: that cart is a sale of its own and stays.
    bool keepCart = false;

    const PosPaymentArgs& args() const { return journal.args; }
    bool hasCustomer() const { return args().customerId && !args().customerId->isEmpty(); }
    // Its key in the sale completion's progress.
    QString completionKey() const
    {
        return journal.isTab() ? SaleCompletion::tabKey(args().draftOrder->id) : SaleCompletion::tillSaleKey(journal.saleKey);
    }
    bool reachedStore() const { return journal.order.draftCreationTried || journal.isTab(); }
    // A payment for this sale's cart, whatever tip was chosen on the way back to it: the
    // tip is not part of the cart.
    bool isCartOf(const PosPaymentArgs& other) const { return other.withTip(args().tipPence) == args(); }
};

namespace {

using Step = SaleJournal::Step;

QString maybeDebitedMessage(std::exception_ptr failure, qint64 pence)
{
    return QStringLiteral("Sale completed, but the gift card may have been debited — check before debiting by hand: look "
                          "in Shopify for a debit of ")
        + money::pounds(pence) + QStringLiteral(" on the card. ") + friendlyTerminalError(failure);
}

} // namespace

PosSaleRoad::PosSaleRoad(state::ProviderContainer& container) : container_(container) {}

PosSaleRoad::~PosSaleRoad() = default;

bool PosSaleRoad::isBusy() const { return busy_; }

SaleJournalStore& PosSaleRoad::journals()
{
    if (!journals_) {
        platform::BoxStore* boxes = container_.read(boxStoreProvider);
        journals_ = std::make_unique<SaleJournalStore>(boxes->box(SaleJournalStore::kBox));
    }
    if (!loaded_) {
        loaded_ = true;
        for (SaleJournal& journal : journals_->load()) {
            auto sale = std::make_shared<Sale>();
            sale->journal = std::move(journal);
            unfinished_.push_back(std::move(sale));
        }
    }
    return *journals_;
}

bool PosSaleRoad::pay(const PosPaymentArgs& args, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks)
{
    if (busy_)
        return false;
    journals();
    const auto journaled = std::find_if(unfinished_.begin(), unfinished_.end(), [&](const auto& s) {
        if (args.draftOrder)
            return s->journal.isTab() && s->args().draftOrder->id == args.draftOrder->id;
        return !s->journal.isTab();
    });
    std::shared_ptr<Sale> sale;
    if (journaled != unfinished_.end() && !(*journaled)->reachedStore()) {
        // Nothing of it reached the store: the sale is paid as it is now.
        sale = *journaled;
        sale->journal.args = args;
        sale->journal.method = method;
        sale->journal.tenderedPence = tenderedPence;
        sale->keepCart = false;
    } else if (journaled != unfinished_.end()) {
        sale = *journaled;
        sale->keepCart = !sale->isCartOf(args);
    } else {
        sale = std::make_shared<Sale>();
        sale->journal.saleKey = platform::uuidV4();
        sale->journal.startedAt = container_.read(clockProvider)();
        sale->journal.args = args;
        sale->journal.method = method;
        sale->journal.tenderedPence = tenderedPence;
        unfinished_.push_back(sale);
    }
    start(std::move(sale), std::move(hooks));
    return true;
}

bool PosSaleRoad::resume(PosSaleRoadHooks hooks)
{
    if (busy_)
        return false;
    journals();
    if (unfinished_.empty())
        return false;
    unfinished_.front()->keepCart = false;
    start(unfinished_.front(), std::move(hooks));
    return true;
}

std::optional<QString> PosSaleRoad::finishingLabel()
{
    journals();
    if (unfinished_.empty())
        return std::nullopt;
    const QString& name = unfinished_.front()->journal.order.orderName;
    if (name.isEmpty())
        return QStringLiteral("Finishing sale…");
    return QStringLiteral("Finishing sale ") + name + QStringLiteral("…");
}

void PosSaleRoad::start(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    busy_ = true;
    container_.notifier(posPaymentBusyProvider).set(true);
    platform::startDetached(run(std::move(sale), std::move(hooks)), QStringLiteral("sale road"));
}

void PosSaleRoad::end()
{
    busy_ = false;
    container_.notifier(posPaymentBusyProvider).set(false);
}

QCoro::Task<> PosSaleRoad::journal(std::shared_ptr<Sale> sale)
{
    auto written = journals().write(sale->journal);
    co_await written;
}

QCoro::Task<> PosSaleRoad::run(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    std::optional<PaidSale> receipt;
    std::exception_ptr failure;
    try {
        receipt = co_await complete(sale, hooks);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (receipt) {
        std::erase(unfinished_, sale);
        end();
        if (calls(hooks, hooks.completed))
            hooks.completed(*receipt);
        co_return;
    }
    QString text = friendlyTerminalError(failure);
    if (!sale->journal.order.orderName.isEmpty())
        text += QStringLiteral("\n\nOrder ") + sale->journal.order.orderName
            + QStringLiteral(" is in the online store and paid: paying again finishes this sale, and makes no second order.");
    if (sale->journal.method == PosPaymentMethod::externalCard)
        text += QStringLiteral("\n\n") + kCardAlreadyTaken;
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road stopped: ") + errorMessage(failure));
    end();
    showBasket();
    if (calls(hooks, hooks.failed))
        hooks.failed(text);
}

QCoro::Task<PaidSale> PosSaleRoad::complete(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    const auto stillHere = [&self] {
        if (!self)
            throw Error(QStringLiteral("The program closed before the sale was completed."));
    };
    const PosPaymentArgs& args = sale->args();

    try {
        container_.notifier(customerDisplayPublisherProvider).publishPaymentStage(PosPaymentStage::processing);
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the display's payment stage: ") + errorMessage(e));
    }

    // On disk before the store hears of the sale.
    co_await journal(sale);
    stillHere();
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
    co_await applyLoyalty(sale);
    stillHere();
    if (sale->journal.issue != Step::done) {
        co_await issueGiftCard(sale, hooks);
        stillHere();
    }

    PaidSale paid = PaidSale::fromJournal(sale->journal);
    publishPaid(paid, sale->journal.order.statusPageUrl);

    if (args.clearCart && !sale->keepCart) {
        auto cleared = container_.notifier(posCartProvider).clearSaved();
        co_await cleared;
        stillHere();
    }
    container_.notifier(stripeTerminalProvider).resetAfterPayment();
    auto removed = journals().remove(sale->journal.saleKey);
    co_await removed;
    stillHere();
    co_return paid;
}

QCoro::Task<> PosSaleRoad::makeOrder(std::shared_ptr<Sale> sale)
{
    const PosPaymentArgs& args = sale->args();
    const std::shared_ptr<SaleCompletion> completion = container_.read(saleCompletionProvider);
    completion->restore(sale->completionKey(), sale->journal.order);
    // Every step of the order reaches the journal before the store is called again.
    // Taken by value: the coroutine outlives the caller's arguments.
    completion->setProgressListener([weak = std::weak_ptr(sale), this, key = sale->completionKey()](
                                        QString changed, SaleCompletionProgress progress) -> QCoro::Task<> {
        const std::shared_ptr<Sale> current = weak.lock();
        if (!current || changed != key)
            co_return;
        current->journal.order = progress;
        co_await journal(current);
    });
    std::exception_ptr failure;
    try {
        if (args.draftOrder && sale->journal.order.completionTried) {
            // The store may have completed the draft already, so the bar's list of open
            // tabs may no longer hold it: the journaled tab is finished directly.
            const std::shared_ptr<ShopifyDraftOrdersApi> draftOrders = container_.read(shopifyDraftOrdersApiProvider);
            if (!draftOrders)
                throw Error(BarTabsNotifier::kNotConnectedMessage);
            const QString barLocation = container_.notifier(barLocationIdProvider).ensureLoaded().value_or(QString());
            auto done = completion->completeTab(draftOrders, *args.draftOrder, barLocation);
            co_await done;
            container_.notifier(barTabsProvider).dropCompletedTab(args.draftOrder->localId);
        } else if (args.draftOrder) {
            auto done = container_.notifier(barTabsProvider).completeWithPayment(args.draftOrder->localId);
            co_await done;
        } else {
            ShopSale shopSale;
            shopSale.saleKey = sale->journal.saleKey;
            shopSale.lines = args.lineItems.value_or(QList<DraftOrderLineItem>());
            shopSale.reductionPence = args.reductionPence;
            shopSale.reductionLabel = args.reductionLabel;
            shopSale.customerId = args.customerId;
            shopSale.customerEmail = args.customerEmail;
            auto done = container_.notifier(tillSaleCompletionProvider).completeShopSale(std::move(shopSale));
            co_await done;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    completion->setProgressListener({});
    if (failure)
        std::rethrow_exception(failure);
    if (const std::optional<SaleCompletionProgress> progress = completion->progress(sale->completionKey()))
        sale->journal.order = *progress;
    co_await journal(sale);
}

QCoro::Task<> PosSaleRoad::debitGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const PosPaymentArgs& args = sale->args();
    if (!args.giftCardId || args.giftCardPence <= 0) {
        sale->journal.debit = Step::done;
        co_return;
    }
    const QString note = QStringLiteral("POS redemption — ") + sale->journal.order.orderName;
    // The answer lost, or the program ended, after the debit was sent: the card's
    // transactions tell whether it was made.
    const bool resumed = sale->journal.debit == Step::unknown;
    std::exception_ptr failure;
    bool lost = false;
    if (!resumed) {
        sale->journal.debit = Step::unknown;
        co_await journal(sale);
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            auto debit = giftCards->debitGiftCard(*args.giftCardId, note, double(args.giftCardPence) / 100.0);
            co_await debit;
        } catch (...) {
            failure = std::current_exception();
            lost = outcomeUnknown(failure);
        }
    }
    std::exception_ptr readFailure;
    bool found = false;
    if (resumed || lost) {
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            auto look = giftCards->hasDebit(*args.giftCardId, note);
            found = co_await look;
        } catch (...) {
            readFailure = std::current_exception();
        }
    }
    if (resumed && !readFailure && !found) {
        // Never made: made now, as a debit of its own.
        sale->journal.debit = Step::notStarted;
        co_await debitGiftCard(sale, hooks);
        co_return;
    }
    sale->journal.debit = Step::done;
    co_await journal(sale);
    if ((!failure && !resumed) || found)
        co_return;
    const bool mayHaveHappened = readFailure != nullptr;
    if (mayHaveHappened)
        failure = readFailure;
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road: gift card not debited: ") + errorMessage(failure));
    if (calls(hooks, hooks.giftCardNotDebited))
        hooks.giftCardNotDebited(mayHaveHappened ? maybeDebitedMessage(failure, args.giftCardPence)
                                                 : debitFailedMessage(failure, args.giftCardPence));
}

QCoro::Task<> PosSaleRoad::recordSettlement(std::shared_ptr<Sale> sale)
{
    PosSettlementsNotifier& settlements = container_.notifier(posSettlementsNotifierProvider);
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
    auto record = settlements.recordTransaction(SettlementLine::of(PaidSale::fromJournal(sale->journal)));
    co_await record;
    sale->journal.settlement = Step::done;
    co_await journal(sale);
}

QCoro::Task<> PosSaleRoad::applyLoyalty(std::shared_ptr<Sale> sale)
{
    const PosPaymentArgs& args = sale->args();
    if (!sale->hasCustomer() || sale->journal.award == Step::done)
        co_return;
    const QPointer<PosSaleRoad> self(this);
    const QString customerId = *args.customerId;
    const QString redeemStep = sale->journal.saleKey + QStringLiteral("-redeem");
    const QString awardStep = sale->journal.saleKey + QStringLiteral("-award");
    if (args.redeemPointsSpent > 0 && sale->journal.redemption != Step::done) {
        bool done = false;
        if (sale->journal.redemption == Step::unknown) {
            auto lookUp = container_.notifier(loyaltyAccountProvider(customerId)).hasSaleStep(redeemStep);
            done = co_await lookUp;
        }
        if (!done) {
            sale->journal.redemption = Step::unknown;
            co_await journal(sale);
            auto redeem = container_.notifier(loyaltyAccountProvider(customerId)).redeemPoints(args.redeemPointsSpent, redeemStep);
            co_await redeem;
        }
        sale->journal.redemption = Step::done;
        co_await journal(sale);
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
        auto award = container_.notifier(loyaltyAccountProvider(customerId))
                         .awardPoints(args.customerEmail, args.customerName.value_or(QString()), args.saleValuePence(), awardStep);
        sale->journal.accountAfterAward = co_await award;
    } else {
        auto read = container_.read(loyaltyRepositoryProvider)->get(customerId);
        sale->journal.accountAfterAward = co_await read;
    }
    sale->journal.award = Step::done;
    co_await journal(sale);
}

QCoro::Task<> PosSaleRoad::issueGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const PosPaymentArgs& args = sale->args();
    if (args.giftCardSalePence <= 0) {
        sale->journal.issue = Step::done;
        co_return;
    }
    const QString note = QStringLiteral("Sold via POS — ") + sale->journal.order.orderName;
    // As for the debit: a card sent for and not answered is looked for by its note.
    const bool resumed = sale->journal.issue == Step::unknown;
    std::exception_ptr failure;
    bool maybeIssued = false;
    bool lost = false;
    if (!resumed) {
        sale->journal.issue = Step::unknown;
        co_await journal(sale);
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            auto issue = giftCards->issueGiftCard(args.customerId, note, args.giftCardSalePence);
            const IssuedGiftCard card = co_await issue;
            sale->journal.giftCardCode = card.code;
        } catch (const GiftCardMaybeIssuedException&) {
            failure = std::current_exception();
            maybeIssued = true;
        } catch (...) {
            failure = std::current_exception();
            lost = outcomeUnknown(failure);
        }
    }
    bool found = false;
    if (resumed || lost) {
        try {
            const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
            auto look = giftCards->findIssuedByNote(note);
            const std::optional<IssuedGiftCard> card = co_await look;
            found = card.has_value();
        } catch (...) {
            failure = std::current_exception();
            maybeIssued = true;
        }
    }
    if (resumed && !found && !maybeIssued) {
        // Never created: issued now.
        sale->journal.issue = Step::notStarted;
        co_await issueGiftCard(sale, hooks);
        co_return;
    }
    sale->journal.issue = Step::done;
    sale->journal.giftCardReported = !found && (failure || maybeIssued);
    co_await journal(sale);
    if (!sale->journal.giftCardReported)
        co_return;
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road: gift card not issued: ") + errorMessage(failure));
    if (!calls(hooks, hooks.giftCardNotIssued))
        co_return;
    QString title;
    QString text;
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
    co_await dialog;
}

void PosSaleRoad::publishPaid(const PaidSale& paid, const std::optional<QString>& statusPageUrl)
{
    container_.read(paidSaleFeedProvider)->publish(paid);
    try {
        PosLiveReceipt receipt = PosLiveReceipt::of(paid);
        receipt.thermal = container_.read(posThermalReceiptProvider);
        receipt.orderStatusUrl = statusPageUrl;
        container_.notifier(customerDisplayPublisherProvider).publishPaid(receipt, container_.read(posCartProvider));
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the display's paid sale: ") + errorMessage(e));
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
    try {
        container_.notifier(customerDisplayPublisherProvider).showBasket();
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: putting the cart back on the display: ") + errorMessage(e));
    }
}

void PosSaleRoad::cartEmptied()
{
    if (busy_)
        return;
    journals();
    std::vector<std::shared_ptr<Sale>> forgotten;
    std::erase_if(unfinished_, [&](const std::shared_ptr<Sale>& sale) {
        if (sale->journal.isTab() || sale->reachedStore())
            return false;
        forgotten.push_back(sale);
        return true;
    });
    for (const std::shared_ptr<Sale>& sale : forgotten)
        platform::startDetached(journals().remove(sale->journal.saleKey), QStringLiteral("sale journal"));
}

const state::Provider<std::shared_ptr<PosSaleRoad>> posSaleRoadProvider(
    QStringLiteral("posSaleRoadProvider"), [](state::Ref& ref) {
        auto road = std::make_shared<PosSaleRoad>(ref.container());
        ref.listen(posCartProvider, [weak = std::weak_ptr(road)](const auto&, const PosCartState& cart) {
            if (const auto road = weak.lock(); road && cart.items.isEmpty())
                road->cartEmptied();
        });
        return road;
    });

} // namespace ravelin
