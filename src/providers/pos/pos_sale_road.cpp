#include "providers/pos/pos_sale_road.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/ids.h"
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
#include "providers/pos/shopify_gift_cards_api_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "services/bar/sale_completion.h"
#include "services/orders/shopify_orders_api.h"
#include "services/pos/gift_card_maybe_issued.h"
#include "services/pos/shopify_gift_cards_api.h"
#include "state/provider_container.h"
#include "utils/pos/till_money.h"

#include <algorithm>

namespace ravelin {

namespace {

const QString kCardAlreadyTaken = QStringLiteral(
    "The card has already been charged on the terminal: do not charge it again. Press \"Record card payment "
    "(external terminal)\" to finish this sale.");

bool calls(const PosSaleRoadHooks& hooks, const auto& hook) { return !hooks.screen.isNull() && bool(hook); }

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
        + QStringLiteral(" Debit ") + till_money::pounds(pence) + QStringLiteral(" manually in Shopify.");
}

} // namespace

// What has been done for one sale; a step recorded here is never done again.
struct PosSaleRoad::Sale {
    PosPaymentArgs args;
    QString saleKey; // the till sale's key for SaleCompletion
    std::optional<ShopSaleOrder> order;
    bool debitSettled = false; // debited, or its failure reported
    bool settlementRecorded = false;
    bool pointsRedeemed = false;
    std::optional<std::optional<LoyaltyAccount>> award; // done, with the account after it
    std::optional<std::pair<QString, qint64>> giftCard; // issued (code, value), or reported ("", 0)

    bool hasCustomer() const { return args.customerId && !args.customerId->isEmpty(); }
};

PosSaleRoad::PosSaleRoad(state::ProviderContainer& container) : container_(container) {}

PosSaleRoad::~PosSaleRoad() = default;

bool PosSaleRoad::isBusy() const { return busy_; }

bool PosSaleRoad::pay(const PosPaymentArgs& args, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks)
{
    if (busy_)
        return false;
    std::shared_ptr<Sale> sale;
    const auto same = std::find_if(unfinished_.begin(), unfinished_.end(), [&](const auto& s) { return s->args == args; });
    if (same != unfinished_.end()) {
        sale = *same;
    } else {
        sale = std::make_shared<Sale>();
        sale->args = args;
        sale->saleKey = platform::uuidV4();
        unfinished_.push_back(sale);
    }
    busy_ = true;
    container_.notifier(posPaymentBusyProvider).set(true);
    platform::startDetached(run(std::move(sale), method, tenderedPence, std::move(hooks)), QStringLiteral("sale road"));
    return true;
}

void PosSaleRoad::end()
{
    busy_ = false;
    container_.notifier(posPaymentBusyProvider).set(false);
}

QCoro::Task<> PosSaleRoad::run(std::shared_ptr<Sale> sale, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    std::optional<PosReceiptArgs> receipt;
    std::exception_ptr failure;
    try {
        receipt = co_await complete(sale, method, tenderedPence, hooks);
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
    if (method == PosPaymentMethod::externalCard)
        text += QStringLiteral("\n\n") + kCardAlreadyTaken;
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road stopped: ") + errorMessage(failure));
    end();
    showBasket();
    if (calls(hooks, hooks.failed))
        hooks.failed(text);
}

QCoro::Task<PosReceiptArgs> PosSaleRoad::complete(
    std::shared_ptr<Sale> sale, PosPaymentMethod method, qint64 tenderedPence, PosSaleRoadHooks hooks)
{
    const QPointer<PosSaleRoad> self(this);
    const auto stillHere = [&self] {
        if (!self)
            throw Error(QStringLiteral("The program closed before the sale was completed."));
    };
    const PosPaymentArgs& args = sale->args;

    try {
        container_.notifier(customerDisplayPublisherProvider).publishPaymentStage(PosPaymentStage::processing);
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the display's payment stage: ") + errorMessage(e));
    }

    if (!sale->order) {
        co_await makeOrder(sale);
        stillHere();
    }
    if (!sale->debitSettled) {
        co_await debitGiftCard(sale, hooks);
        stillHere();
    }
    if (!sale->settlementRecorded) {
        auto record = container_.notifier(posSettlementsNotifierProvider)
                          .recordTransaction(sale->order->orderName, method, args.amountToChargePence() - args.tipPence,
                              args.tipPence, args.giftCardPence);
        co_await record;
        stillHere();
        sale->settlementRecorded = true;
    }
    co_await applyLoyalty(sale);
    stillHere();
    if (!sale->giftCard) {
        co_await issueGiftCard(sale, hooks);
        stillHere();
    }

    PosPaymentResult result;
    result.method = method;
    result.orderName = sale->order->orderName;
    result.orderId = sale->order->orderId;
    result.amountPence = args.amountToChargePence();
    result.tenderedPence = tenderedPence;
    result.tipPence = args.tipPence;

    co_await publishPaid(result);
    stillHere();

    if (args.clearCart)
        container_.notifier(posCartProvider).clear();
    container_.notifier(stripeTerminalProvider).resetAfterPayment();

    PosReceiptArgs receipt;
    receipt.result = result;
    if (sale->award)
        receipt.loyaltyAccount = *sale->award;
    receipt.giftCardCode = sale->giftCard->first;
    receipt.giftCardValuePence = sale->giftCard->second;
    receipt.customerName = args.customerName;
    co_return receipt;
}

QCoro::Task<> PosSaleRoad::makeOrder(std::shared_ptr<Sale> sale)
{
    const PosPaymentArgs& args = sale->args;
    if (args.draftOrder) {
        const QString tabId = args.draftOrder->id;
        auto completion = container_.notifier(barTabsProvider).completeWithPayment(args.draftOrder->localId);
        const QString name = co_await completion;
        sale->order = ShopSaleOrder{tabId, name};
        co_return;
    }
    ShopSale shopSale;
    shopSale.saleKey = sale->saleKey;
    shopSale.lines = args.lineItems.value_or(QList<DraftOrderLineItem>());
    shopSale.reductionPence = args.reductionPence;
    shopSale.reductionLabel = args.reductionLabel;
    shopSale.customerId = args.customerId;
    shopSale.customerEmail = args.customerEmail;
    auto completion = container_.notifier(tillSaleCompletionProvider).completeShopSale(std::move(shopSale));
    sale->order = co_await completion;
}

QCoro::Task<> PosSaleRoad::debitGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const PosPaymentArgs& args = sale->args;
    if (!args.giftCardId || args.giftCardPence <= 0) {
        sale->debitSettled = true;
        co_return;
    }
    std::exception_ptr failure;
    try {
        const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
        auto debit = giftCards->debitGiftCard(*args.giftCardId, QStringLiteral("POS redemption — ") + sale->order->orderName,
            double(args.giftCardPence) / 100.0);
        co_await debit;
    } catch (...) {
        failure = std::current_exception();
    }
    sale->debitSettled = true;
    if (!failure)
        co_return;
    platform::CrashLog::breadcrumb(QStringLiteral("Sale road: gift card not debited: ") + errorMessage(failure));
    if (calls(hooks, hooks.giftCardNotDebited))
        hooks.giftCardNotDebited(debitFailedMessage(failure, args.giftCardPence));
}

QCoro::Task<> PosSaleRoad::applyLoyalty(std::shared_ptr<Sale> sale)
{
    const PosPaymentArgs& args = sale->args;
    if (!sale->hasCustomer() || sale->award)
        co_return;
    const QPointer<PosSaleRoad> self(this);
    const QString customerId = *args.customerId;
    if (args.redeemPointsSpent > 0 && !sale->pointsRedeemed) {
        auto redeem = container_.notifier(loyaltyAccountProvider(customerId)).redeemPoints(args.redeemPointsSpent);
        co_await redeem;
        sale->pointsRedeemed = true;
        if (!self)
            co_return;
    }
    auto award = container_.notifier(loyaltyAccountProvider(customerId))
                     .awardPoints(args.customerEmail, args.customerName.value_or(QString()), args.saleValuePence());
    std::optional<LoyaltyAccount> account = co_await award;
    sale->award = account;
}

QCoro::Task<> PosSaleRoad::issueGiftCard(std::shared_ptr<Sale> sale, PosSaleRoadHooks hooks)
{
    const PosPaymentArgs& args = sale->args;
    if (args.giftCardSalePence <= 0) {
        sale->giftCard = std::pair<QString, qint64>{QString(), 0};
        co_return;
    }
    std::exception_ptr failure;
    bool maybeIssued = false;
    try {
        const std::shared_ptr<ShopifyGiftCardsApi> giftCards = storeGiftCards(container_);
        auto issue = giftCards->issueGiftCard(
            args.customerId, QStringLiteral("Sold via POS — ") + sale->order->orderName, args.giftCardSalePence);
        const IssuedGiftCard card = co_await issue;
        sale->giftCard = std::pair<QString, qint64>{card.code, args.giftCardSalePence};
        co_return;
    } catch (const GiftCardMaybeIssuedException&) {
        failure = std::current_exception();
        maybeIssued = true;
    } catch (...) {
        failure = std::current_exception();
    }
    sale->giftCard = std::pair<QString, qint64>{QString(), 0};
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

QCoro::Task<> PosSaleRoad::publishPaid(PosPaymentResult result)
{
    const QPointer<PosSaleRoad> self(this);
    try {
        const PosCartState cart = container_.read(posCartProvider);
        std::optional<QString> statusUrl;
        if (const std::shared_ptr<ShopifyOrdersApi> orders = container_.read(shopifyOrdersApiProvider)) {
            try {
                auto lookUp = orders->fetchOrderStatusUrl(result.orderId);
                statusUrl = co_await lookUp;
            } catch (const std::exception& e) {
                platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the order's status page: ") + errorMessage(e));
            }
        }
        if (!self)
            co_return;
        PosLiveReceipt receipt = PosLiveReceipt::forPayment(result);
        receipt.orderStatusUrl = statusUrl;
        receipt.thermal = container_.read(posThermalReceiptProvider);
        container_.notifier(customerDisplayPublisherProvider).publishPaid(receipt, cart);
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("Sale road: the display's paid sale: ") + errorMessage(e));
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
    std::erase_if(unfinished_, [](const std::shared_ptr<Sale>& sale) { return !sale->args.draftOrder; });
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
