/*
 * Drives whole payments through PosSaleRoad against a fake Shopify server and a document store
 * that can be told to refuse writes. A test fills the cart or opens a bar tab, may plant a fault,
 * starts the payment and processes events until the road is no longer busy. It then compares what
 * the hooks told the screen with what the shop, the day's settlement and the loyalty account hold.
 * A sale that stops is kept in a journal on disk, so many tests pay again, resume or restart, and
 * check that no finished step is done twice. The fixtures share one shop per test, so counts build
 * up from one payment to the next.
 */
#include "support/refusing_store.h"
#include "providers/pos/pos_sale_road.h"

#include "fakes/fake_shopify_store.h"
#include "models/pos/loyalty_rules.h"
#include "models/pos/loyalty_account.h"
#include "models/pos/pos_live_models.h"
#include "models/pos/pos_settlement.h"
#include "models/pos/sale_journal.h"
#include "platform/error.h"
#include "providers/auth_provider.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/pos/customer_display_publisher_provider.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/pos/pos_settings.h"
#include "providers/device_providers.h"
#include "providers/pos/loyalty_providers.h"
#include "providers/platform_providers.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/operation_journal.h"
#include "providers/pos/sale_journal_store.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/shell/till_idle_providers.h"
#include "services/online_store/shopify_client.h"
#include "support/core/signed_in_store.h"
#include "support/legacy_sale_journals.h"
#include "support/manual_timers.h"
#include "support/wait.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// The refusing store's error text. It should reach the screen and the journal in the same words,
// so tests compare it exactly.
const QString kRefused = test::RefusingStore::kRefused;
// The reads after a lost answer: long enough for the fake store's listing lag below.
const LostAnswerPauses kShortPauses{{std::chrono::milliseconds(100), std::chrono::milliseconds(200), std::chrono::milliseconds(400)}};
// Where an answer is lost: the till waits this long for the store, and the store answers
// well after it. Every other request is answered at once, so even on a loaded machine it
// comes within the wait.
constexpr int kLostAfterMs = 1500;
// The pauses above add up to 700 ms, so the repeated reads have done their waiting about 2200 ms
// after the request. The late answer comes well after that, so it is the look-up that decides the
// outcome.
constexpr int kAnsweredAfterMs = 4000;
// The store's top-level errors speak of gift cards and no card comes back: it may exist.
const Fault maybeIssued{.kind = Fault::Kind::GraphqlErrors, .match = "IssueGiftCard",
    .messages = {"Access denied for field giftCardCreate"}, .withData = true};

// Serves as the dialog's result: it ends at once, as if staff closed the dialog immediately, so
// the road can go on.
QCoro::Task<> closedAtOnce() { co_return; }

// Texts compared as one, so a failure shows them.
std::string lines(const QStringList& texts) { return texts.join("\n---\n").toStdString(); }

// What the payment screen was told.
struct Seen {
    QStringList debitMessages;
    QList<QPair<QString, QString>> dialogs; // title, text
    QStringList failures;
    QList<PaidSale> receipts;
};

// A signed-in till with its settings, a stocked fake shop and a customer who has points and a gift
// card. The till writes documents through the refusing wrapper, while the tests read and write the
// store beneath it, so a refusal never disturbs a check.
class SaleRoad : public test::SignedInStore {
protected:
    static inline const QString kTill = QStringLiteral("till-1");

    void SetUp() override
    {
        SignedInStore::SetUp();
        // Every box that the cart, the tabs and the two journals use must be open before the
        // container builds the objects that read them.
        for (const QString& box : {PosCartNotifier::kBox, ParkedCartsNotifier::kBox, BarTabsNotifier::kBox,
                 SaleJournalStore::kBox, OperationJournal::kBox})
            await(boxes.open(box));
        // The client and the document wrapper are made first, because startTill hands both to the
        // container as overrides.
        makeClient();
        documents = std::make_shared<test::RefusingStore>(store);
        startTill();
        signIn();
        container->notifier(shopLocationIdProvider).set(shopLocation);
        container->notifier(barLocationIdProvider).set(barLocation);
        container->notifier(customerDisplayEnabledProvider).set(true);
        // No screen exists here to watch these providers, so empty listeners do it. The
        // subscriptions in kept hold them until the list is cleared.
        kept.push_back(container->listen(customerDisplayPublisherProvider, [](const auto&, const auto&) {}));
        kept.push_back(container->listen(barTabsProvider, [](const auto&, const auto&) {}));
        // The display document and the tab list load asynchronously. Waiting for both keeps a test
        // from starting on a half-loaded till.
        ASSERT_TRUE(processUntil([&] { return container->read(tillLiveDocProvider).hasValue(); }));
        ASSERT_TRUE(processUntil([&] { return !container->read(barTabsProvider).isLoading(); }));
        // Ann starts with 500 points, and the expected balances in the tests count from there.
        await(store->set(collection("loyalty/" + LoyaltyAccount::safeId(ann)),
            {{"customerId", ann}, {"customerName", "Ann Lee"}, {"pointsBalance", qint64(500)}}));
    }

    void TearDown() override
    {
        // Saves of the cart and the tabs may still be running when a test ends, so they are waited
        // for while the container exists.
        container->notifier(posCartProvider).waitForSaves();
        container->notifier(barTabsProvider).waitForSaves();
        // The subscriptions belong to the container, so they are released before the base class
        // takes it down.
        kept.clear();
        SignedInStore::TearDown();
    }

    // The till's container on the store client and the store that refuses when told.
    void startTill()
    {
        // The refusing wrapper is given as a DocumentStore, so the code under test cannot tell it
        // from the real one. The fixed device id decides which display document the till writes.
        start({
            state::overrideWithValue(shopifyClientProvider, client),
            state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, documents),
            state::overrideWithValue(deviceIdProvider, kTill),
            state::overrideWithValue(timerFactoryProvider, timers.factory()),
            state::overrideWithValue(lostAnswerPausesProvider, kShortPauses),
        });
    }

    void makeClient()
    {
        ShopifyTransport transport;
        transport.baseUrl = shop.baseUrl();
        // Waits inside the transport end at once, so they cost the tests no time.
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        // Both limits are read here, when the client is built. Changing storeTimeoutMs later has
        // no effect until another client is made, which is why some tests restart after setting
        // it.
        transport.idleTimeoutMs = storeTimeoutMs;
        transport.totalTimeoutMs = storeTimeoutMs;
        client = std::make_shared<ShopifyClient>(shop.domain(), shop.accessToken(), ShopifyClient::kApiVersion, transport);
    }

    PosCartNotifier& cart() { return container->notifier(posCartProvider); }
    // Looked up in the current container at each call, so it stays right after a restart has
    // replaced the road.
    PosSaleRoad& road() { return *container->read(posSaleRoadProvider); }

    // Gin £30 and two gift cards (£25, £10) for Ann, 200 points (£2) redeemed and £5
    // taken off her gift card: £58.00 to charge.
    PosPaymentArgs fullTillSale()
    {
        // Starts from an empty cart, so a test may call this several times. The lines come to 6500
        // pence; less 200 for points that is 6300, and less 500 from the gift card 5800 is left to
        // charge.
        cart().clear();
        cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
        cart().addItem("Kestrel Gift Card", std::nullopt, cardOf25, "£25", 25, std::nullopt);
        cart().addItem("Kestrel Gift Card", std::nullopt, cardOf10, "£10", 10, std::nullopt);
        cart().setCustomer(ann, "Ann Lee", "ann@example.com");
        // The account comes from a look-up, and the points can be redeemed only once it is there.
        EXPECT_TRUE(processUntil([&] { return cart().state().loyaltyAccount.has_value(); }));
        cart().applyLoyaltyRedemption(200, 200);
        // The text is the end of the tender card's code, and 500 is the amount to take from it in
        // pence.
        cart().applyGiftCardTender(tenderCard, "ab12", 500);
        return PosPaymentArgs::forTillSale(cart().state(), shopLocation);
    }

    PosSaleRoadHooks hooks()
    {
        PosSaleRoadHooks h;
        // The road ties the hooks to the life of this object: once it is destroyed, nothing more
        // is handed to the screen.
        h.screen = &screen;
        h.giftCardNotDebited = [this](const QString& message) { seen.debitMessages.append(message); };
        h.giftCardNotIssued = [this](const QString& title, const QString& text) {
            seen.dialogs.append({title, text});
            return closedAtOnce();
        };
        h.completed = [this](const PaidSale& receipt) { seen.receipts.append(receipt); };
        h.failed = [this](const QString& error) { seen.failures.append(error); };
        return h;
    }

    // Pays and waits until the road has ended.
    void pay(const PosPaymentArgs& args, PosPaymentMethod method, qint64 tendered = 0)
    {
        // pay() returns as soon as the payment is accepted, so the busy flag must already be set
        // here. Events are then processed for up to 15 seconds until the road ends, whether in a
        // receipt or in a failure.
        ASSERT_TRUE(road().pay(args, method, tendered, hooks()));
        EXPECT_TRUE(container->read(posPaymentBusyProvider));
        ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
        EXPECT_FALSE(container->read(posPaymentBusyProvider));
    }

    qsizetype orders() { return shop.data().orders.size(); }
    qsizetype operations(const QString& name) { return shop.operations().count(name); }
    // One document holds the whole day, so several sales in one test add up in it. Before the
    // first sale there is none, and its missing fields read as 0.
    QVariantMap settlement() { return await(store->get(collection("posSettlements/2025-06-02"))).data; }
    qint64 transactions() { return settlement().value(PosSettlement::kTransactionCount).toLongLong(); }
    qint64 points()
    {
        return await(store->get(collection("loyalty/" + LoyaltyAccount::safeId(ann)))).data.value("pointsBalance").toLongLong();
    }
    // The pointer is used unchecked, which holds because no test removes the tender card.
    qint64 tenderBalance() { return shop.data().findGiftCard(tenderCard)->balancePence; }
    // The tender card is part of the fixture, so it is not counted as issued.
    qsizetype cardsIssued() { return shop.data().giftCards.size() - 1; }
    QVariantMap display() { return await(store->get(collection("pos_live/" + kTill))).data; }

    // Long enough that no ordinary request times out on a slow machine. Tests that need a lost
    // answer lower it before a client is made.
    int storeTimeoutMs = 60'000;
    // The members below are initialised in the order they are declared and most of them call the
    // shop, so it must come before them.
    FakeShopifyStore shop;
    QString shopLocation = shop.addLocation("Shop");
    QString barLocation = shop.addLocation("Brindle's Bar");
    QString gin = variantOf(shop.addProduct("Kestrel Gin", {"30.00"}));
    // Two of these make the £9.00 tab used in many tests. The stock of 10 is at the bar.
    QString barGin = stocked(variantOf(shop.addProduct("Brindle's Bar Gin 25ml", {"4.50"})), barLocation);
    QString cardOf25 = variantOf(shop.addProduct("Kestrel Gift Card", {"25.00", "10.00"}));
    // The second variant of the product added last. It must stay directly below cardOf25, since
    // another product added between them would be picked instead.
    QString cardOf10 = shop.product(shop.productIds().last()).variantIds[1];
    QString ann = shop.addCustomer({.firstName = "Ann", .lastName = "Lee", .email = "ann@example.com"});
    // The card opens with £100.00, so one £5.00 debit leaves 9500 pence.
    QString tenderCard = addCard("kestrelcard00ab12", 10'000);
    std::shared_ptr<ShopifyClient> client;
    std::shared_ptr<test::RefusingStore> documents;
    test::ManualTimers timers{now};
    std::vector<state::Subscription> kept;
    QObject screen;
    // The hooks only add to this, so a test with several payments either resets it between them or
    // expects the counts to build up.
    Seen seen;

private:
    QString variantOf(const QString& product) { return shop.product(product).variantIds[0]; }
    QString stocked(const QString& variant, const QString& location)
    {
        // Stock belongs to the variant's inventory item, not to the variant, so the item id is
        // looked up first. The variant id is returned unchanged, for use in a member's
        // initialiser.
        shop.stock(shop.variant(variant).itemId, location, 10);
        return variant;
    }
    QString addCard(const QString& code, qint64 pence)
    {
        fakes::FakeShopifyData::GiftCard card;
        card.code = code;
        card.initialPence = pence;
        card.balancePence = pence;
        return shop.data().addGiftCard(card);
    }
};

TEST_F(SaleRoad, ATillSaleBecomesAnOrderDebitsSettlesAwardsIssuesOneCardAndShowsTheReceipt)
{
    const PosPaymentArgs args = fullTillSale();
    ASSERT_EQ(args.amountToChargePence(), 5800);
    // Points are earned on 6300 pence: the 6500 of goods less the £2.00 redeemed. The £5.00 paid
    // by gift card still earns, since that card is a way of paying and not a discount.
    const qint64 earned = loyalty_rules::pointsEarned(container->notifier(loyaltyEarnRateProvider).state(), 6300);

    // Called directly and not through the helper, because the second call has to come while this
    // payment is still running.
    ASSERT_TRUE(road().pay(args, PosPaymentMethod::cash, 6000, hooks()));
    EXPECT_FALSE(road().pay(args, PosPaymentMethod::cash, 6000, hooks())) << "a second payment is refused while one runs";
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));

    EXPECT_TRUE(seen.failures.isEmpty()) << seen.failures.join("\n").toStdString();
    EXPECT_TRUE(seen.debitMessages.isEmpty());
    EXPECT_TRUE(seen.dialogs.isEmpty());
    ASSERT_EQ(orders(), 1);
    const fakes::FakeShopifyData::Order& order = shop.data().orders.begin().value();
    EXPECT_EQ(order.name, "#1001");

    // The list of operation names and the list of request bodies run in step, so the place of the
    // name finds the body sent with it.
    const QJsonObject debit = shop.graphqlBodies()[shop.operations().indexOf("DebitGiftCard")].value("variables").toObject();
    EXPECT_EQ(debit.value("input").toObject().value("note").toString(), "POS redemption — #1001");
    EXPECT_EQ(tenderBalance(), 9500);

    const QVariantMap day = settlement();
    // One sale is one transaction although two means paid for it: 5800 in cash and 500 from the
    // gift card, together 6300.
    EXPECT_EQ(day.value(PosSettlement::kTransactionCount).toLongLong(), 1);
    EXPECT_EQ(day.value(PosSettlement::kCashSalesPence).toLongLong(), 5800);
    EXPECT_EQ(day.value(PosSettlement::kGiftCardSalesPence).toLongLong(), 500);
    EXPECT_EQ(day.value(PosSettlement::kTipsPence).toLongLong(), 0);

    // The redemption takes 200 from the opening 500 and the award adds what the sale earned.
    EXPECT_EQ(points(), 500 - 200 + earned);

    ASSERT_EQ(cardsIssued(), 1);
    const fakes::FakeShopifyData::GiftCard& sold = shop.data().giftCards.last();
    EXPECT_EQ(sold.initialPence, 3500) << "the two gift-card lines become one card";
    EXPECT_EQ(sold.note, "Sold via POS — #1001");
    EXPECT_EQ(sold.customerId, ann);

    EXPECT_TRUE(cart().state().items.isEmpty());

    ASSERT_EQ(seen.receipts.size(), 1);
    const PaidSale& receipt = seen.receipts[0];
    EXPECT_EQ(receipt.method, PosPaymentMethod::cash);
    EXPECT_EQ(receipt.orderName, "#1001");
    EXPECT_EQ(receipt.orderId, order.id);
    EXPECT_EQ(receipt.saleValuePence, 6300);
    EXPECT_EQ(receipt.giftCardTenderPence, 500);
    EXPECT_EQ(receipt.chargedPence, 5800);
    EXPECT_EQ(receipt.tenderedPence, 6000);
    EXPECT_EQ(receipt.changePence, 200);
    EXPECT_EQ(receipt.tipPence, 0);
    EXPECT_EQ(receipt.cardDisplay(), std::nullopt);
    // 6300 less the 3500 of gift cards sold leaves 2800, which is the £30.00 gin less the £2.00 of
    // points.
    EXPECT_EQ(receipt.vat, VatBreakdown::ofGross(6300 - 3500)) << "within the goods sold, the gift cards sold left out";
    ASSERT_TRUE(receipt.loyaltyAccount.has_value());
    EXPECT_EQ(receipt.loyaltyAccount->pointsBalance, 500 - 200 + earned);
    EXPECT_EQ(receipt.giftCardCode, sold.code);
    EXPECT_EQ(receipt.giftCardIssuedPence, 3500);
    EXPECT_EQ(receipt.customerName, "Ann Lee");

    // The status page follows the paid sale on the display: the receipt does not wait for it.
    ASSERT_TRUE(processUntil([&] {
        return display().value("status") == "paid" && display().value("receipt").toMap().value("orderStatusUrl").toString() != "";
    }));
    const QVariantMap shown = display();
    const PosLiveReceipt block = PosLiveReceipt::fromMap(shown.value("receipt").toMap());
    EXPECT_EQ(block.orderName, "#1001");
    EXPECT_EQ(block.orderId, order.id);
    EXPECT_EQ(block.paymentMethodLabel, "Cash");
    EXPECT_EQ(block.cardDisplay, std::nullopt);
    // The display counts only the money taken, 5800, and shows the gift card's 500 beside it,
    // while the receipt object gives the sale's full 6300.
    EXPECT_EQ(block.salePence, 5800);
    EXPECT_EQ(block.totalPence, 5800);
    EXPECT_EQ(block.tenderedPence, 6000);
    EXPECT_EQ(block.changePence, 200);
    EXPECT_EQ(block.giftCardPence, 500);
    EXPECT_EQ(block.vat, receipt.vat);
    // The order id is a path-like global id, and the status page uses only the part after its last
    // slash.
    EXPECT_EQ(block.orderStatusUrl, QString("https://%1/orders/%2/authenticate").arg(shop.domain(), order.id.section('/', -1)));
    EXPECT_EQ(shown.value("cart").toMap().value("items").toList().size(), 3) << "the cart as it stood before it was cleared";
}

TEST_F(SaleRoad, TheReceiptCarriesTheStatusPageTheCompletionGave)
{
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    // Setting up the till has already sent requests. Clearing the log lets the full list compared
    // at the end cover this sale alone.
    shop.clearLog();
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.receipts.size(), 1) << seen.failures.join("\n").toStdString();
    ASSERT_TRUE(processUntil([&] { return display().value("status") == "paid"; }));
    EXPECT_EQ(display().value("receipt").toMap().value("orderStatusUrl").toString(),
        QString("https://%1/orders/%2/authenticate").arg(shop.domain(), seen.receipts[0].orderId.section('/', -1)));
    EXPECT_EQ(operations("OrderStatusUrl"), 0);
    // The gin is stocked at the shop, where the store puts the order: nothing is moved
    // and nothing read again, so the sale takes three requests.
    EXPECT_EQ(shop.operations(), (QStringList{"CreateBarTab", "CompleteDraftOrder", "FulfillOrder"}));
}

TEST_F(SaleRoad, ABarTabIsCompletedWithoutDebitLoyaltyOrCardAndKeepsTheTillCart)
{
    BarTabsNotifier& tabs = container->notifier(barTabsProvider);
    // The tab is followed by its local id. The copy returned here is older than the line added
    // next, so the tab is read again from the list before it is paid.
    const DraftOrder opened = await(tabs.openTab(QStringLiteral("Table 4")));
    await(tabs.addItem(opened.localId, barGin, 2));
    DraftOrder tab;
    for (const DraftOrder& t : container->read(barTabsProvider).valueOr({})) {
        if (t.localId == opened.localId)
            tab = t;
    }
    ASSERT_FALSE(tab.isLocal());
    // An unrelated gin in the till's cart, to show that paying a tab leaves that cart alone.
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);

    // Two bar gins at 450 make 900, and the tip of 100 brings the charge to 1000. The settlement
    // records the two parts separately.
    pay(PosPaymentArgs::forBarTab(tab).withTip(100), PosPaymentMethod::externalCard);

    EXPECT_TRUE(seen.failures.isEmpty()) << seen.failures.join("\n").toStdString();
    ASSERT_EQ(orders(), 1);
    EXPECT_EQ(operations("DebitGiftCard"), 0);
    EXPECT_EQ(operations("IssueGiftCard"), 0);
    // The 500 points Ann began with are untouched.
    EXPECT_EQ(points(), 500);
    EXPECT_EQ(settlement().value(PosSettlement::kCardSalesPence).toLongLong(), 900);
    EXPECT_EQ(settlement().value(PosSettlement::kTipsPence).toLongLong(), 100);
    EXPECT_EQ(cart().state().items.size(), 1) << "the till's own cart is left alone";
    EXPECT_TRUE(container->read(barTabsProvider).valueOr({}).isEmpty()) << "the paid tab leaves the list";
    ASSERT_EQ(seen.receipts.size(), 1);
    const PaidSale& receipt = seen.receipts[0];
    EXPECT_EQ(receipt.orderId, tab.id);
    EXPECT_EQ(receipt.orderName, shop.data().orders.begin()->name);
    EXPECT_EQ(receipt.chargedPence, 1000);
    EXPECT_EQ(receipt.tenderedPence, 0);
    EXPECT_EQ(receipt.loyaltyAccount, std::nullopt);
    EXPECT_TRUE(receipt.giftCardCode.isEmpty());
    ASSERT_TRUE(processUntil([&] { return display().value("status") == "paid"; }));
    EXPECT_EQ(PosLiveReceipt::fromMap(display().value("receipt").toMap()).paymentMethodLabel, "External Card");
}

TEST_F(SaleRoad, EachFailureIsHandledAsTheRoadSaysAndPayingAgainRepeatsNothingDone)
{
    const QString cardNote =
        "\n\nThe card has already been charged on the terminal: do not charge it again. Press \"Record card payment "
        "(external terminal)\" to finish this sale.";
    const QString debitFailed = "Sale completed, but the gift card could not be debited: Gift card debit "
                                "failed: Gift card is disabled Debit £5.00 manually in Shopify.";
    // A failure after the order says which order exists.
    const auto orderNote = [this](qsizetype ordersBefore) {
        // The fake shop numbers its orders from #1001, so the next one is 1001 plus the orders
        // already there: #1003 after two.
        return QStringLiteral("\n\nOrder #%1 is in the online store and paid: paying again finishes this sale, and makes no "
                              "second order.")
            .arg(1001 + ordersBefore);
    };
    struct Row {
        const char* name;
        std::function<void()> inject;
        PosPaymentMethod method;
        // What the screen was told on the first payment.
        QStringList debitMessages;
        QStringList dialogTitles;
        QString failure; // empty: the road went on to the receipt
        bool afterTheOrder; // the failure says which order exists
        // What the store holds after it.
        qsizetype orders;
        qint64 transactions;
        qint64 pointsMoved; // by the redemption and the award
    };
    // The same 6300 pence as in the full till sale, since every row pays that cart.
    const qint64 earned = loyalty_rules::pointsEarned(container->notifier(loyaltyEarnRateProvider).state(), 6300);
    // The debit is refused by the card's own state and not by a planted fault, so clearing the
    // faults does not undo it; the loop enables the card again for each row.
    const auto disableCard = [this] { shop.data().findGiftCard(tenderCard)->enabled = false; };
    const QList<Row> rows{
        {"the gift-card debit fails: a message, and the road goes on", disableCard, PosPaymentMethod::cash, {debitFailed},
            {}, "", false, 1, 1, earned - 200},
        {"the order's completion fails after a card payment",
            [this] { shop.inject({.kind = Fault::Kind::UserErrors, .match = "CompleteDraftOrder", .messages = {"Draft order is locked"}}); },
            PosPaymentMethod::externalCard, {}, {}, "Failed to complete draft order as paid: Draft order is locked", false,
            0, 0, 0},
        {"the settlement write fails", [this] { documents->refuse("/posSettlements/"); }, PosPaymentMethod::cash, {}, {},
            kRefused, true, 1, 0, 0},
        {"the debit and then the settlement fail",
            [&] {
                // Two things go wrong in one sale: the debit is reported and passed over, then the
                // settlement stops the road. The second payment must not repeat the debit's
                // message.
                disableCard();
                documents->refuse("/posSettlements/");
            },
            PosPaymentMethod::externalCard, {debitFailed}, {}, kRefused, true, 1, 0, 0},
        {"the loyalty award fails after the redemption", [this] { documents->refuse("/loyalty/", 1); },
            PosPaymentMethod::cash, {}, {}, kRefused, true, 1, 1, -200},
        {"the gift card sold is not issued: a dialog, and the road goes on",
            [this] { shop.inject({.kind = Fault::Kind::UserErrors, .match = "IssueGiftCard", .messages = {"Access denied"}}); },
            PosPaymentMethod::cash, {}, {"Gift card not issued"}, "", false, 1, 1, earned - 200},
        {"the gift card sold may have been issued: the check dialog",
            [this] {
                // Top-level errors leave it open whether the card exists, so the dialog asks staff
                // to check where the row above says outright that none was issued.
                shop.inject(maybeIssued);
            },
            PosPaymentMethod::cash, {}, {"Check gift card in Shopify"}, "", false, 1, 1, earned - 200},
        {"the customer display is not updated: nothing shows",
            [this] {
                // The numbers after the path say how many matching writes pass first and how many
                // are then refused. Here ten are refused from the start, so the display's update
                // fails throughout while the sale itself is unharmed.
                documents->refuse("/pos_live/", 0, 10);
                shop.inject({.kind = Fault::Kind::UserErrors, .match = "OrderStatusUrl", .messages = {"Order not found"}});
            },
            PosPaymentMethod::cash, {}, {}, "", false, 1, 1, earned - 200},
    };
    // All rows share one shop and one day's settlement, so each check compares with the counts
    // taken at the top of its own pass.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PosPaymentArgs args = fullTillSale();
        // An earlier row may have left the card disabled.
        shop.data().findGiftCard(tenderCard)->enabled = true;
        const qsizetype ordersBefore = orders();
        const qint64 transactionsBefore = transactions();
        const qint64 pointsBefore = points();
        const qint64 balanceBefore = tenderBalance();
        const qsizetype cardsBefore = cardsIssued();
        const qsizetype debitsBefore = operations("DebitGiftCard");
        seen = {};
        // The fault is planted after the cart is built and the counts are taken, so that it meets
        // only the payment.
        row.inject();

        pay(args, row.method, row.method == PosPaymentMethod::cash ? 6000 : 0);

        EXPECT_EQ(lines(seen.debitMessages), lines(row.debitMessages));
        QStringList titles;
        for (const auto& dialog : seen.dialogs)
            titles.append(dialog.first);
        EXPECT_EQ(lines(titles), lines(row.dialogTitles));
        QString failure = row.failure;
        if (row.afterTheOrder)
            failure += orderNote(ordersBefore);
        // Only a card payment has taken money that the till cannot see, so only there is the
        // warning against charging again expected.
        if (!failure.isEmpty() && row.method == PosPaymentMethod::externalCard)
            failure += cardNote;
        EXPECT_EQ(lines(seen.failures), failure.toStdString());
        EXPECT_EQ(seen.receipts.size(), row.failure.isEmpty() ? 1 : 0);
        EXPECT_EQ(orders() - ordersBefore, row.orders);
        EXPECT_EQ(transactions() - transactionsBefore, row.transactions);
        EXPECT_EQ(points() - pointsBefore, row.pointsMoved);
        EXPECT_EQ(cart().state().items.isEmpty(), row.failure.isEmpty()) << "a stopped sale keeps its cart";
        if (row.failure.isEmpty()) {
            // When the card could not be issued, the road still ends in a receipt, but one without
            // a code. This holds for a refused card and for one that may exist.
            EXPECT_EQ(seen.receipts[0].giftCardCode.isEmpty(), !row.dialogTitles.isEmpty());
            EXPECT_EQ(cardsIssued() - cardsBefore, row.dialogTitles.isEmpty() ? 1 : 0);
            continue;
        }

        // Paying again for the same cart resumes the sale where it stopped.
        shop.clearFaults();
        seen = {};
        pay(args, row.method, row.method == PosPaymentMethod::cash ? 6000 : 0);
        EXPECT_TRUE(seen.failures.isEmpty()) << seen.failures.join("\n").toStdString();
        EXPECT_TRUE(seen.debitMessages.isEmpty()) << "a debit already reported is not tried again";
        ASSERT_EQ(seen.receipts.size(), 1);
        EXPECT_EQ(orders() - ordersBefore, 1);
        // One debit request for both payments together. If it succeeded, the balance is 500 lower;
        // if it failed, staff were told to debit by hand, so a second try could take the money
        // twice.
        EXPECT_EQ(operations("DebitGiftCard") - debitsBefore, 1);
        EXPECT_EQ(tenderBalance(), balanceBefore - (row.debitMessages.isEmpty() ? 500 : 0));
        EXPECT_EQ(transactions() - transactionsBefore, 1);
        // The redemption and the award each count once, even in the row where the first payment
        // stopped between them.
        EXPECT_EQ(points() - pointsBefore, earned - 200);
        EXPECT_EQ(cardsIssued() - cardsBefore, 1);
        EXPECT_TRUE(cart().state().items.isEmpty());
    }
}

TEST_F(SaleRoad, AfterAFailureAfterTheOrderAChangedTipPaysNoSecondOrderAndAGrownCartIsSaidBeforeMoney)
{
    cart().clear();
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    const PosPaymentArgs sale = PosPaymentArgs::forTillSale(cart().state(), shopLocation).withTip(200);
    // Refuses two writes of the settlement: one for the first payment and one for the payment with
    // the changed tip. The third attempt, from the list, then gets through.
    documents->refuse("/posSettlements/", 0, 2);
    pay(sale, PosPaymentMethod::cash, 4000);
    ASSERT_EQ(seen.failures.size(), 1);
    ASSERT_EQ(orders(), 1);

    // Another tip on the tip page: the same cart, finished as it started.
    const PosPaymentArgs retipped = sale.withTip(500);
    // The same cart with another tip still counts as the sale already begun, so it is finished and
    // not blocked.
    EXPECT_EQ(road().check(retipped).kind, PaymentCheck::Kind::finishes);
    pay(retipped, PosPaymentMethod::cash, 4000);
    ASSERT_EQ(seen.failures.size(), 2) << "the settlement is still refused";

    // Another line in the cart: paying it is refused before any money, saying why.
    cart().addItem("Brindle's Bar Gin 25ml", barLocation, barGin, "25ml", 4.5, std::nullopt);
    const PosPaymentArgs grown = PosPaymentArgs::forTillSale(cart().state(), shopLocation);
    const PaymentCheck check = road().check(grown);
    EXPECT_EQ(check.kind, PaymentCheck::Kind::blocked);
    EXPECT_TRUE(check.text.contains("once it is finished, the cart keeps only the items added since")) << check.text.toStdString();
    // Refused by the return value alone: no road starts and no hook is called, so a caller must
    // look at the result.
    EXPECT_FALSE(road().pay(grown, PosPaymentMethod::externalCard, 0, hooks()));

    // Finished from the list: the journaled sale as it started, and the cart keeps only
    // the line added since.
    const QList<JournaledSale> open = road().sales();
    ASSERT_EQ(open.size(), 1);
    // Finishing from the list needs only the sale's kind and id. The journal supplies the method
    // and the amounts, so the receipt shows cash and the first tip of 200, not the later 500.
    ASSERT_TRUE(road().finish(open[0].kind, open[0].id, hooks()));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
    EXPECT_EQ(seen.receipts[0].method, PosPaymentMethod::cash);
    EXPECT_EQ(seen.receipts[0].tipPence, 200);
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(transactions(), 1);
    // The gin that was paid for leaves the cart and the line added since stays. Without its sale
    // key, the cart is checked as a new sale.
    ASSERT_EQ(cart().state().items.size(), 1);
    EXPECT_EQ(cart().state().items[0].variantId, barGin);
    EXPECT_FALSE(cart().state().saleKey) << "the line left is a sale of its own";
    EXPECT_EQ(road().check(PosPaymentArgs::forTillSale(cart().state(), shopLocation)).kind, PaymentCheck::Kind::clear);
}

TEST_F(SaleRoad, ASaleGivenUpIsForgottenOnceTheCartIsEmptiedSoTheNextIdenticalCartIsAnOrderOfItsOwn)
{
    // The clear matters as much as the line: emptying the cart is what ends the earlier sale, even
    // though the same gin is rung up again.
    const auto ringUpGin = [this] {
        cart().clear();
        cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
        return PosPaymentArgs::forTillSale(cart().state(), shopLocation);
    };
    // The store refuses the draft: nothing of the sale reached it.
    const PosPaymentArgs first = ringUpGin();
    // CreateBarTab is the request that makes the draft order for a till sale too, so refusing it
    // stops the sale before the store holds anything.
    shop.inject({.kind = Fault::Kind::UserErrors, .match = "CreateBarTab", .messages = {"Line items are invalid"}});
    pay(first, PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.failures.size(), 1);
    ASSERT_EQ(orders(), 0);

    // Paid again as it stands, by another method: no sale reached the store, so the
    // sale is paid as it is now.
    pay(first, PosPaymentMethod::externalCard);
    ASSERT_EQ(seen.receipts.size(), 1);
    EXPECT_EQ(seen.receipts[0].method, PosPaymentMethod::externalCard);
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(transactions(), 1);

    // Refused again, then the cart emptied: the next identical cart is a sale of its own.
    const PosPaymentArgs given = ringUpGin();
    shop.inject({.kind = Fault::Kind::UserErrors, .match = "CreateBarTab", .messages = {"Line items are invalid"}});
    pay(given, PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.failures.size(), 2);
    const PosPaymentArgs next = ringUpGin();
    // The two payments are equal on purpose: the same contents alone must not make the second cart
    // pass for the sale that was given up.
    ASSERT_EQ(next, given);
    pay(next, PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.receipts.size(), 2);
    EXPECT_EQ(orders(), 2);
    EXPECT_EQ(transactions(), 2);

    // A sale the store has made an order is not forgotten with its cart: another cart's
    // payment is refused until it is finished or given up.
    const PosPaymentArgs third = ringUpGin();
    // The settlement comes after the order, so this sale stops with an order already in the store.
    // That is what keeps it alive when the cart is emptied.
    documents->refuse("/posSettlements/");
    pay(third, PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.failures.size(), 3);
    ASSERT_EQ(orders(), 3);
    cart().clear();
    cart().addItem("Kestrel Gift Card", std::nullopt, cardOf10, "£10", 10, std::nullopt);
    const PosPaymentArgs other = PosPaymentArgs::forTillSale(cart().state(), shopLocation);
    EXPECT_EQ(road().check(other).kind, PaymentCheck::Kind::blocked);
    EXPECT_FALSE(road().pay(other, PosPaymentMethod::externalCard, 0, hooks()));
    EXPECT_EQ(orders(), 3);
    EXPECT_EQ(cart().state().items.size(), 1) << "the new cart is left to be paid";
}

// Two refusals need two texts. Top-level errors leave it open whether the card exists, so staff
// must look before issuing another; a plain refusal means that none was made, so they can issue it
// by hand.
TEST_F(SaleRoad, TheDialogTextsAndAStoppedSaleNeverReachAScreenThatHasGone)
{
    const PosPaymentArgs args = fullTillSale();
    shop.inject(maybeIssued);
    pay(args, PosPaymentMethod::cash, 5800);
    ASSERT_EQ(seen.dialogs.size(), 1);
    EXPECT_EQ(seen.dialogs[0].second.toStdString(),
        "The sale completed. Shopify returned a permissions response when issuing the gift card, but the card may already "
        "have been created and emailed to the customer.\n\nBefore issuing another, check Shopify Admin (Products → Gift "
        "cards) to avoid a duplicate. If it is a permissions problem, reconnect Shopify in Settings → Connection (the "
        "gift-card issuing permission was recently added), then re-issue only if no card exists.\n\nAccess denied for field giftCardCreate");

    const PosPaymentArgs second = fullTillSale();
    shop.inject({.kind = Fault::Kind::UserErrors, .match = "IssueGiftCard", .messages = {"Access denied"}});
    pay(second, PosPaymentMethod::cash, 5800);
    ASSERT_EQ(seen.dialogs.size(), 2);
    EXPECT_EQ(seen.dialogs[1].second.toStdString(),
        "The sale completed, but the gift card could not be created: Gift card creation "
        "failed: Access denied\n\nIf this mentions "
        "permissions, reconnect Shopify in Settings → Connection (the gift-card issuing permission was recently added), "
        "then issue the card manually.");

    // The screen closes while the road runs: the sale still stops at its failure, and
    // nothing is handed to the screen.
    const PosPaymentArgs third = fullTillSale();
    documents->refuse("/posSettlements/");
    auto gone = std::make_unique<QObject>();
    PosSaleRoadHooks h = hooks();
    h.screen = gone.get();
    ASSERT_TRUE(road().pay(third, PosPaymentMethod::cash, 5800, h));
    // The screen goes after the payment was accepted and before any events are processed, so the
    // failure comes up when nobody is left to hear it.
    gone.reset();
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    EXPECT_TRUE(seen.failures.isEmpty());
    // These are the receipts of the first two sales; the third adds none, and its cart is kept so
    // that it can be paid again.
    EXPECT_EQ(seen.receipts.size(), 2);
    EXPECT_FALSE(cart().state().items.isEmpty());
}

} // namespace

namespace {

// The store's answer to each write of a sale arriving only after the till stopped waiting.
class SaleRoadLostAnswers : public SaleRoad {
protected:
    // Set in the constructor because the base SetUp builds the client with this value; setting it
    // in a SetUp of this class after the base call would be too late.
    SaleRoadLostAnswers() { storeTimeoutMs = kLostAfterMs; }
};

TEST_F(SaleRoadLostAnswers, EachLostAnswerIsLookedUpSoTheMessageTellsWhatTheStoreHoldsAndNothingIsDoneTwice)
{
    struct Row {
        const char* name;
        const char* operation;
        bool refused; // the store refused it instead: not done
        bool unreadable = false; // and the card's debits cannot be read either
    };
    // Late answers are matched by the mutation's own name and injected faults by the name of the
    // request, so the rows for the debit spell it in two ways.
    const Row rows[] = {
        {"the draft's creation", "draftOrderCreate", false},
        {"the draft's completion", "draftOrderComplete", false},
        {"the debit", "giftCardDebit", false},
        {"the card's creation", "giftCardCreate", false},
        {"a debit the store refused", "DebitGiftCard", true},
        {"a debit whose answer and look-up both fail", "giftCardDebit", false, true},
    };
    // Running totals: every row pays another full sale in the same shop, so each is compared with
    // what the row before it left.
    qsizetype ordersBefore = 0;
    qint64 balance = tenderBalance();
    qsizetype cards = cardsIssued();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        seen = {};
        // Built before the answer is delayed, so the look-up of Ann's account is not part of what
        // is tested.
        const PosPaymentArgs args = fullTillSale();
        if (row.refused)
            shop.inject({.kind = Fault::Kind::UserErrors, .match = row.operation, .messages = {"Gift card is disabled"}});
        else
            shop.answerLate(row.operation, kAnsweredAfterMs);
        // The reads that would show whether the debit happened are refused as well, so the till
        // cannot settle the question.
        if (row.unreadable)
            shop.inject({.kind = Fault::Kind::HttpStatus, .match = "GiftCardDebits", .status = 403});
        pay(args, PosPaymentMethod::cash, 6000);
        // In none of the rows does a lost or refused answer stop the sale; the difference lies in
        // the message about the debit.
        ASSERT_TRUE(seen.failures.isEmpty()) << lines(seen.failures);
        ASSERT_EQ(seen.receipts.size(), 1);
        EXPECT_EQ(orders(), ordersBefore + 1) << "one order";
        ordersBefore = orders();
        EXPECT_EQ(cardsIssued(), cards + 1) << "one card";
        cards = cardsIssued();
        if (row.refused) {
            EXPECT_EQ(tenderBalance(), balance) << "not debited";
            ASSERT_EQ(seen.debitMessages.size(), 1);
            EXPECT_TRUE(seen.debitMessages[0].startsWith("Sale completed, but the gift card could not be debited: "));
        } else if (row.unreadable) {
            // The store did take the £5.00, but the till cannot know. The message therefore asks
            // staff to check first, because a debit by hand would be a second one.
            EXPECT_EQ(tenderBalance(), balance - 500) << "debited by the store, once";
            ASSERT_EQ(seen.debitMessages.size(), 1);
            EXPECT_TRUE(seen.debitMessages[0].startsWith(
                "Sale completed, but the gift card may have been debited — check before debiting by hand"));
        } else {
            EXPECT_EQ(tenderBalance(), balance - 500) << "one debit";
            EXPECT_TRUE(seen.debitMessages.isEmpty()) << lines(seen.debitMessages);
        }
        balance = tenderBalance();
        EXPECT_TRUE(seen.dialogs.isEmpty()) << "the card the store holds is not reported missing";
    }
}

TEST_F(SaleRoadLostAnswers, TheReceiptDoesNotWaitForTheStatusPageOfAnOrderFoundAgain)
{
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    // The completion's answer is lost, so the order is found again without its status
    // page, which is then looked up and does not answer.
    shop.answerLate("draftOrderComplete", kAnsweredAfterMs);
    shop.inject({.kind = Fault::Kind::Slow, .match = "OrderStatusUrl", .delayMs = 600'000});
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 3000);
    // The status page answers only after ten minutes: the receipt came without it.
    ASSERT_EQ(seen.receipts.size(), 1) << seen.failures.join("\n").toStdString();
    // The display turns to paid without a status page, so the empty address below is the expected
    // state and not one caught too early.
    ASSERT_TRUE(processUntil([&] { return display().value("status") == "paid"; }));
    EXPECT_TRUE(display().value("receipt").toMap().value("orderStatusUrl").isNull());
    // The look-up runs beside the receipt, so it may be sent after the receipt shows.
    EXPECT_TRUE(processUntil([&] { return operations("OrderStatusUrl") == 1; }));
}

} // namespace

namespace {

// Each fault found in the sale road, as a row of its own: what used to go wrong, and
// what the road does now.
class SaleRoadFault : public SaleRoad {
protected:
    // A tab in the store with two bar gins (£9.00).
    DraftOrder openTab(const QString& name = QStringLiteral("Table 4"))
    {
        // The tab is read again after the drink is added, because the copy that openTab got first
        // does not have that line.
        BarTabsNotifier& tabs = container->notifier(barTabsProvider);
        const DraftOrder opened = await(tabs.openTab(name));
        await(tabs.addItem(opened.localId, barGin, 2));
        return tabOf(opened.localId);
    }
    DraftOrder tabOf(const QString& localId)
    {
        for (const DraftOrder& t : container->read(barTabsProvider).valueOr({})) {
            if (t.localId == localId)
                return t;
        }
        // Marks the test as failed but does not stop it, so the caller goes on with an empty tab.
        ADD_FAILURE() << "no such tab";
        return {};
    }
    JournaledSale onlySale()
    {
        const QList<JournaledSale> sales = road().sales();
        // A wrong count is reported without ending the test, and value(0) then gives an empty sale
        // where an index would read past the end.
        EXPECT_EQ(sales.size(), 1);
        return sales.value(0);
    }
    // The program as it starts again on the same disk: every holder built afresh (the
    // bar tabs with new local ids), the journal read from the box.
    void restart()
    {
        // Pending saves must reach the disk first, then the subscriptions go, then the container
        // they belong to.
        container->notifier(posCartProvider).waitForSaves();
        container->notifier(barTabsProvider).waitForSaves();
        kept.clear();
        container.reset();
        // A new client takes up the current storeTimeoutMs. The shop, the documents and the boxes
        // are kept, as they would outlive the program.
        makeClient();
        startTill();
        container->notifier(authNotifierProvider).refresh(); // still signed in, as the program starts
        ASSERT_TRUE(processUntil([&] { return container->read(authNotifierProvider) == AuthStatus::loggedIn; }));
        container->notifier(shopLocationIdProvider).set(shopLocation);
        container->notifier(barLocationIdProvider).set(barLocation);
        // Only the tabs are listened to again; the customer display is not, so a test that
        // restarts should not look at it.
        kept.push_back(container->listen(barTabsProvider, [](const auto&, const auto&) {}));
        ASSERT_TRUE(processUntil([&] { return !container->read(barTabsProvider).isLoading(); }));
    }
};

TEST_F(SaleRoadFault, ASaleTheStoreRefusesForGoodBlocksOtherCartsUntilGivenUpAndIsNeverRetriedWithThem)
{
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    // A thousand refusals stand for a store that never accepts the write; only clearRules ends
    // them.
    documents->refuse("/posSettlements/", 0, 1000);
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.failures.size(), 1);
    const JournaledSale stuck = onlySale();
    EXPECT_EQ(stuck.problem, kRefused) << "the refusal in words, for the list";

    cart().clear();
    cart().addItem("Kestrel Gift Card", std::nullopt, cardOf10, "£10", 10, std::nullopt);
    const PosPaymentArgs next = PosPaymentArgs::forTillSale(cart().state(), shopLocation);
    EXPECT_EQ(road().check(next).kind, PaymentCheck::Kind::blocked) << "said before any money is taken";

    // Given up while the settlement is still refused, which shows that giving up does not depend
    // on that write. The reason is kept for the list.
    await(road().giveUp(stuck.kind, stuck.id, "the day's settlement is locked"));
    documents->clearRules();
    EXPECT_EQ(road().check(next).kind, PaymentCheck::Kind::clear);
    pay(next, PosPaymentMethod::externalCard);
    ASSERT_EQ(seen.receipts.size(), 1);
    EXPECT_EQ(seen.receipts[0].chargedPence, 1000) << "the new cart, not the sale given up";
    // One order from the sale given up, which stays in the store, and one from the new cart.
    EXPECT_EQ(orders(), 2);
    const QList<JournaledSale> sales = road().sales();
    // The list has the newest sale first, so the one given up is at index 1.
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[1].state, OperationEntry::State::givenUp);
    EXPECT_EQ(sales[1].givenUpWhy, "the day's settlement is locked");
    EXPECT_EQ(sales[1].chargedPence, 3000) << "listed with its amounts";
}

TEST_F(SaleRoadFault, ATabsPaymentIsKeyedByItsDraftOrderSoItIsFinishedAfterARestart)
{
    const DraftOrder tab = openTab();
    documents->refuse("/posSettlements/");
    pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::externalCard);
    ASSERT_EQ(seen.failures.size(), 1);
    // The journal uses the draft order's id because a tab's local id changes when the program
    // restarts.
    EXPECT_EQ(onlySale().id, tab.id);

    restart();
    seen = {};
    // The single refusal was used up by the first payment, so the settlement now goes through and
    // is recorded once.
    ASSERT_TRUE(road().resume(hooks()));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    EXPECT_TRUE(seen.failures.isEmpty()) << lines(seen.failures);
    ASSERT_EQ(seen.receipts.size(), 1);
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(transactions(), 1);
}

TEST_F(SaleRoadFault, EveryOpenSaleIsResumedSoAStuckOneHoldsNoneBack)
{
    // The oldest is stuck on Ann's loyalty; a tab's sale journaled after it is not.
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    cart().setCustomer(ann, "Ann Lee", "ann@example.com");
    // The loyalty write comes after the settlement, so this sale has its order and its takings and
    // is stuck on the points alone.
    documents->refuse("/loyalty/", 0, 1000);
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 3000);
    const DraftOrder tab = openTab();
    documents->refuse("/posSettlements/");
    // A stuck till sale does not keep a tab from being paid; this payment is accepted and stops on
    // its own refusal.
    pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::externalCard);
    ASSERT_EQ(seen.failures.size(), 2);

    seen = {};
    ASSERT_TRUE(road().resume(hooks()));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    // Resuming goes through all the open sales, and a failure in one does not end the run: one
    // failure and one receipt come out of the same call.
    EXPECT_EQ(seen.failures.size(), 1) << "the stuck one fails again";
    ASSERT_EQ(seen.receipts.size(), 1) << "and the tab's is finished";
    EXPECT_TRUE(seen.receipts[0].barTab);
}

TEST_F(SaleRoadFault, ATabPaidAgainAfterItsDraftGainedADrinkIsNotCompletedForTheFirstAmount)
{
    const DraftOrder tab = openTab();
    // The completion is refused, so the draft stays open in the store while the journal remembers
    // a charge of £9.00.
    shop.inject({.kind = Fault::Kind::UserErrors, .match = "CompleteDraftOrder", .messages = {"Draft order is locked"}});
    pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::cash, 900);
    ASSERT_EQ(seen.failures.size(), 1);

    // Another device puts a third gin on the tab.
    shop.data().draftOrders[tab.id].lines[0].quantity = 3;
    seen = {};
    pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::cash, 900);
    ASSERT_EQ(seen.failures.size(), 1);
    EXPECT_TRUE(seen.failures[0].startsWith("The tab has changed since it was charged: the online store holds £13.50, "
                                            "and £9.00 was charged."))
        << lines(seen.failures);
    EXPECT_EQ(orders(), 0) << "nothing completed for the first amount";
    // Dropping the entry is what allows the tab to be charged again at its new amount; kept, it
    // would finish the sale at £9.00.
    EXPECT_TRUE(road().sales().isEmpty()) << "the journal starts again";

    seen = {};
    // The tab that comes back carries the third gin, so the payment built from it is for 1350. In
    // this scope the name now hides the fixture's clock.
    const DraftOrder now = await(container->notifier(barTabsProvider).settleTab(tabOf(tab.localId).localId));
    pay(PosPaymentArgs::forBarTab(now), PosPaymentMethod::cash, 1350);
    ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
    EXPECT_EQ(orders(), 1);
    // Only the second charge is recorded, as the first stopped before the settlement.
    EXPECT_EQ(settlement().value(PosSettlement::kCashSalesPence).toLongLong(), 1350) << "recorded as charged";
}

TEST_F(SaleRoadFault, ATabsEndingClaimIsHeldFromItsPaymentPageToTheEndOfItsRoad)
{
    const DraftOrder tab = openTab();
    BarTabsNotifier& tabs = container->notifier(barTabsProvider);
    // The claim is taken by the tab's local id and handed to the road under the draft order's id.
    // While it is held, another claim on the tab comes back empty.
    road().holdTabEnding(tab.id, tabs.claimEnding(tab.localId));
    EXPECT_FALSE(tabs.claimEnding(tab.localId)) << "no other ending while its payment page is open";
    // The delay keeps the road at work on the completion while the next claim is tried.
    shop.inject({.kind = Fault::Kind::Slow, .match = "CompleteDraftOrder", .delayMs = 300});
    ASSERT_TRUE(road().pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::externalCard, 0, hooks()));
    EXPECT_FALSE(tabs.claimEnding(tab.localId)) << "nor while the road runs";
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    ASSERT_EQ(seen.receipts.size(), 1);

    const DraftOrder other = openTab(QStringLiteral("Table 5"));
    road().holdTabEnding(other.id, tabs.claimEnding(other.localId));
    road().releaseTabEnding(other.id); // the page closed without a payment
    EXPECT_TRUE(tabs.claimEnding(other.localId));
}

TEST_F(SaleRoadFault, ATabEndedAnotherWayIsNeverFinishedAgainFromItsJournal)
{
    struct Row {
        const char* name;
        std::function<void(const DraftOrder&)> end;
    };
    const Row rows[] = {
        {"closed as paid on the store's terminal",
            [this](const DraftOrder& tab) { await(container->notifier(barTabsProvider).finaliseTab(tab.localId)); }},
        {"paid on another till", [this](const DraftOrder& tab) { shop.data().completeDraftOrder(tab.id, false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DraftOrder tab = openTab();
        // Leaves an open entry in the journal with nothing settled, so the way the tab ends below
        // is what the journal has to notice.
        shop.inject({.kind = Fault::Kind::UserErrors, .match = "CompleteDraftOrder", .messages = {"Draft order is locked"}});
        seen = {};
        pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::externalCard);
        ASSERT_EQ(seen.failures.size(), 1);
        // Taken after the failed payment and before the tab ends, so a transaction added by either
        // the ending or the resume would show.
        const qint64 before = transactions();
        row.end(tab);

        seen = {};
        // The result is not asserted, because the entry may already be closed when the tab ends,
        // and then nothing is left to resume.
        road().resume(hooks());
        ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
        EXPECT_TRUE(seen.receipts.isEmpty());
        EXPECT_EQ(transactions(), before) << "its takings are not recorded a second time";
        for (const JournaledSale& sale : road().sales())
            EXPECT_NE(sale.state, OperationEntry::State::open) << "given up, saying how it ended";
    }
}

TEST_F(SaleRoadFault, ATabWhoseCompletionNeverReachedTheStoreIsNotTakenForTheTillsOwnWhenCompletedElsewhere)
{
    const DraftOrder tab = openTab();
    // The completion is sent and lost on its way: the store never did it, the till
    // stops not knowing, and the tab is then paid on the store's own terminal.
    shop.inject({.kind = Fault::Kind::Drop, .match = "CompleteDraftOrder"});
    pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::externalCard);
    ASSERT_EQ(seen.failures.size(), 1);
    // Confirms that the request was lost before the store acted on it. With a late answer the
    // draft would be completed here and the order would be the till's own.
    ASSERT_EQ(shop.data().draftOrders.value(tab.id).status, "OPEN");
    // The restart leaves the till with only what its journal says: a completion was sent and its
    // outcome is unknown.
    restart();
    shop.data().completeDraftOrder(tab.id, false);

    seen = {};
    road().resume(hooks());
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    EXPECT_TRUE(seen.receipts.isEmpty());
    EXPECT_EQ(transactions(), 0) << "the terminal's takings are not this till's";
    ASSERT_EQ(seen.failures.size(), 1) << "staff are told";
    EXPECT_TRUE(seen.failures[0].contains("completed elsewhere")) << seen.failures[0].toStdString();
    // Given up and no longer open, so it blocks no other cart and is not tried again.
    EXPECT_EQ(onlySale().state, OperationEntry::State::givenUp);
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    EXPECT_EQ(road().check(PosPaymentArgs::forTillSale(cart().state(), shopLocation)).kind, PaymentCheck::Kind::clear)
        << "the till is free";
}

TEST_F(SaleRoadFault, FinishingASaleNeverEmptiesAnotherCustomersCart)
{
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    documents->refuse("/posSettlements/");
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.failures.size(), 1);
    cart().clear();
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    // The new cart holds the same gin as the stopped sale and one line more. Matching lines by
    // variant alone would take the gin away; both must stay.
    cart().addItem("Kestrel Gift Card", std::nullopt, cardOf10, "£10", 10, std::nullopt);

    ASSERT_TRUE(road().resume(hooks()));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    ASSERT_EQ(seen.receipts.size(), 1);
    EXPECT_EQ(cart().state().items.size(), 2) << "another customer's cart, untouched";
}

TEST_F(SaleRoadFault, AFinishedSaleStaysListedWithItsReceipt)
{
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 3000);
    // After the restart the receipt can only come from the journal on disk.
    restart();
    const JournaledSale done = onlySale();
    EXPECT_EQ(done.state, OperationEntry::State::done);
    ASSERT_TRUE(done.receipt);
    EXPECT_EQ(done.receipt->orderName, "#1001");
    // Nothing is left to finish, so there is no label to show.
    EXPECT_FALSE(road().finishingLabel());
}

TEST_F(SaleRoadFault, AGiftCardWhoseAnswerWasLostIsFoundWithTheCodeTheTillChose)
{
    storeTimeoutMs = kLostAfterMs;
    // The shorter wait works only in a client built after it was set, and the restart builds one.
    restart();
    const PosPaymentArgs args = fullTillSale();
    shop.answerLate("giftCardCreate", kAnsweredAfterMs);
    pay(args, PosPaymentMethod::cash, 6000);
    ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
    EXPECT_TRUE(seen.dialogs.isEmpty());
    const QString code = seen.receipts[0].giftCardCode;
    ASSERT_FALSE(code.isEmpty()) << "the receipt has the card's code";
    ASSERT_EQ(cardsIssued(), 1);
    // The till chose the code before it sent the request, so it can print the code although the
    // answer that confirmed it was lost.
    EXPECT_EQ(shop.data().giftCards.last().code, code);
    EXPECT_EQ(seen.receipts[0].giftCardIssuedPence, 3500);
}

TEST_F(SaleRoadFault, AJournalThatCannotBeReadIsSaidAndTheCartsSaleIsLookedUpNotMadeAgain)
{
    const PosPaymentArgs args = fullTillSale();
    documents->refuse("/posSettlements/");
    pay(args, PosPaymentMethod::cash, 6000);
    ASSERT_EQ(orders(), 1);
    ASSERT_EQ(tenderBalance(), 9500);
    // Read before the restart. The key is saved with the cart, so the cart that comes back still
    // names this sale.
    const QString key = *cart().state().saleKey;
    restart();
    // Cut-off JSON takes the place of the sale's entry. The restart before it drops the journal
    // held in memory, and the one after it makes the till read the broken entry.
    boxes.box(OperationJournal::kBox).put(OperationEntry::keyOf(SaleJournal::kTillSaleKind, key), QByteArray("{\"kind\":"));
    restart();

    ASSERT_EQ(road().setAside().size(), 1);
    const PaymentCheck check = road().check(PosPaymentArgs::forTillSale(cart().state(), shopLocation));
    // A warning and not a block: the cart may still be paid, and the road then looks in the store
    // for what the sale has already done.
    EXPECT_EQ(check.kind, PaymentCheck::Kind::warned);
    EXPECT_TRUE(check.text.startsWith(PosSaleRoad::kSaleMayBeInStore)) << check.text.toStdString();
    seen = {};
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 6000);
    ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
    EXPECT_EQ(orders(), 1) << "no second order";
    // The £5.00 was taken before the journal was lost, so the road has to find that debit in the
    // store and leave it at one.
    EXPECT_EQ(tenderBalance(), 9500) << "no second debit";
    EXPECT_EQ(transactions(), 1);
}

// The journal lost after the order: a card the store already holds for the sale is
// found by its note and named by its last characters (its code was only in the lost
// journal), never issued again; with none there, one is issued and its code printed.
TEST_F(SaleRoadFault, AGiftCardOfASaleWhoseJournalWasLostIsIssuedOnceAndNeverGivenACodeItDoesNotHave)
{
    for (const bool alreadyIssued : {false, true}) {
        SCOPED_TRACE(alreadyIssued ? "the card already in the store" : "no card yet");
        // Removes every card but the tender card, so the second pass does not count or find the
        // card issued in the first.
        shop.data().giftCards.erase(std::remove_if(shop.data().giftCards.begin(), shop.data().giftCards.end(),
                                        [&](const auto& card) { return card.id != tenderCard; }),
            shop.data().giftCards.end());
        seen = {};
        const PosPaymentArgs args = fullTillSale();
        documents->refuse("/posSettlements/");
        pay(args, PosPaymentMethod::cash, 6000);
        ASSERT_EQ(seen.failures.size(), 1);
        // Taken while the journal can still be read; the card planted below needs the order's name
        // in its note.
        const QString orderName = road().sales().value(0).orderName;
        const QString key = *cart().state().saleKey;
        restart();
        boxes.box(OperationJournal::kBox).put(OperationEntry::keyOf(SaleJournal::kTillSaleKind, key), QByteArray("{\"kind\":"));
        restart();
        // The sale stopped before any card was issued, so for this pass one is put in the shop by
        // hand, with the note the till would have written.
        if (alreadyIssued) {
            fakes::FakeShopifyData::GiftCard card;
            card.code = QStringLiteral("kestrelsold0wxyz");
            card.initialPence = 3500;
            card.balancePence = 3500;
            card.note = QStringLiteral("Sold via POS — ") + orderName;
            shop.data().addGiftCard(card);
        }

        seen = {};
        pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 6000);
        ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
        const PaidSale& receipt = seen.receipts[0];
        ASSERT_EQ(cardsIssued(), 1) << "one card for the sale";
        EXPECT_TRUE(seen.dialogs.isEmpty());
        EXPECT_EQ(receipt.giftCardIssuedPence, 3500);
        if (alreadyIssued) {
            // Only the last four characters of the card are known, so the receipt names it by them
            // and offers no card to print.
            EXPECT_TRUE(receipt.giftCardCode.isEmpty()) << receipt.giftCardCode.toStdString();
            EXPECT_EQ(receipt.giftCardLastCharacters, "wxyz");
            EXPECT_FALSE(receipt.canPrintGiftCard());
        } else {
            EXPECT_EQ(receipt.giftCardCode, shop.data().giftCards.last().code);
            EXPECT_TRUE(receipt.giftCardLastCharacters.isEmpty());
        }
        const QList<JournaledSale> sales = road().sales();
        ASSERT_FALSE(sales.isEmpty());
        EXPECT_EQ(sales.first().receipt, receipt) << "the finished sale's receipt in the list is the one shown";
    }
}

TEST_F(SaleRoadFault, ALostAnswerIsReadAgainWhileTheStoreIsStillAtWork)
{
    storeTimeoutMs = kLostAfterMs;
    restart();
    // What the store did shows in its listings only 200 ms after the till stopped
    // waiting: a read at once would not see the debit.
    shop.data().listingLagMs = kLostAfterMs + 200;
    const PosPaymentArgs args = fullTillSale();
    shop.answerLate("giftCardDebit", kAnsweredAfterMs);
    pay(args, PosPaymentMethod::cash, 6000);
    ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
    EXPECT_TRUE(seen.debitMessages.isEmpty()) << "nobody is told to debit by hand: " << lines(seen.debitMessages);
    EXPECT_EQ(tenderBalance(), 9500) << "one debit";
}

TEST_F(SaleRoadFault, AResumedSaleAwardsPointsAtTheRateItWasPaidAt)
{
    container->notifier(loyaltyEarnRateProvider).set(1);
    cart().addItem("Kestrel Gin", shopLocation, gin, "70cl", 30, std::nullopt);
    cart().setCustomer(ann, "Ann Lee", "ann@example.com");
    // The order and the settlement go through and only the points are refused, so the award is
    // still owed when the rate changes.
    documents->refuse("/loyalty/");
    pay(PosPaymentArgs::forTillSale(cart().state(), shopLocation), PosPaymentMethod::cash, 3000);
    ASSERT_EQ(seen.failures.size(), 1);
    // Changed while the sale is open. The award must use the rate stored with the sale, not the
    // setting in force when it is resumed.
    container->notifier(loyaltyEarnRateProvider).set(5);
    restart();
    ASSERT_TRUE(road().resume(hooks()));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
    EXPECT_EQ(points(), 500 + 30) << "30 points at 1 a pound, not 150 at the rate set since";
}

TEST_F(SaleRoadFault, ASaleJournaledByTheEarlierVersionIsFinishedAfterTheUpdate)
{
    // Written to the box of the older journal; the restart then builds the till with that entry on
    // disk, as after an update.
    boxes.box(SaleJournalStore::kBox).put("sale:5b7c2a8e-0d0e-4f5c-9a51-7c1b2d3e4f60", test::kEarlierCashSaleOfGin(gin, shopLocation));
    restart();
    ASSERT_EQ(road().finishingLabel(), "Finishing sale…");
    ASSERT_TRUE(road().resume(hooks()));
    ASSERT_TRUE(processUntil([&] { return !road().isBusy(); }, 15000));
    ASSERT_EQ(seen.receipts.size(), 1) << lines(seen.failures);
    // The fake shop starts without orders, so the one counted here comes from finishing this sale.
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(transactions(), 1);
    // Once moved, the entry must leave the old box, or a later start would find the same sale
    // there again.
    EXPECT_TRUE(boxes.box(SaleJournalStore::kBox).keys().isEmpty()) << "moved into the operation journal";
}

} // namespace
