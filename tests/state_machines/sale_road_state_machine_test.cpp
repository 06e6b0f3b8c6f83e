// The till's and the bar's sale road as a state machine: two tills on one fake online
// store ring up carts and tabs, pay them in cash or by card (one tab on both tills at
// once, one held inside its completion), and meet lost answers,
// refusals, a lagging store, kills at any call to the store with a start again on the
// same disk, a damaged journal, tabs ended another way and sales given up. After every
// command nothing is doubled, nothing lost, and money recorded equals money charged; at
// the end every tab a till completed is fulfilled and recorded, its journal lost or not.
#include "fakes/fake_shopify_data.h"
#include "models/pos/paid_sale.h"
#include "models/pos/pos_settlement.h"
#include "models/pos/sale_journal.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/operation_journal.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/pos/pos_sale_road.h"
#include "providers/platform_providers.h"
#include "providers/pos/sale_journal_store.h"
#include "services/bar/sale_completion.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <array>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr int kTills = 2;
const QStringList kBoxes{PosCartNotifier::kBox, ParkedCartsNotifier::kBox, BarTabsNotifier::kBox, SaleJournalStore::kBox};
// The store's writes a payment makes, where a fault can strike.
const char* const kSaleWrites[] = {"CreateBarTab", "CompleteDraftOrder", "FulfillOrder", "IssueGiftCard"};
const char* const kTabWrites[] = {"CompleteDraftOrder", "FulfillOrder"};

enum class Fault { none, lostAnswer, refusal, lag, killBefore, killAfter };
const char* const kFaultNames[] = {"none", "lost answer", "refusal", "lag", "kill before", "kill after"};

// The commands need no model to be valid (each adapts to what it finds): what a till's
// cart must hold is kept with the shop, from what the commands did and the tills said.
struct Model {};

// The shop under test, and what its tills showed: every receipt, by order name.
struct Shop {
    std::unique_ptr<test::ShopDevices> devices;
    QString shopLocation, barLocation, gin, barGin, card;
    QHash<QString, PaidSale> receipts;
    // The orders of tabs paid on the store's own terminal: none of their takings are the tills'.
    QSet<QString> paidElsewhere;
    QStringList failures;
    // The sales whose journal was damaged: a card issued before has a code no till knows.
    QSet<QString> journalLost;
    // The sales staff gave up, by their journal's id: an order made for one keeps no
    // settlement line.
    QSet<QString> givenUp;
    QObject screen;
    // Each till's cart as rung up ("gin", "card" for each unit), as it must stay until a
    // sale of it is finished.
    std::array<QStringList, kTills> carts;

    Shop()
    {
        test::ShopDevices::Options options;
        options.boxes = kBoxes;
        options.prepare = [this](state::ProviderContainer& till) {
            till.notifier(shopLocationIdProvider).set(shopLocation);
            till.notifier(barLocationIdProvider).set(barLocation);
            kept.push_back(till.listen(barTabsProvider, [](const auto&, const auto&) {}));
        };
        options.flush = [](state::ProviderContainer& till) {
            till.notifier(posCartProvider).waitForSaves();
            till.notifier(barTabsProvider).waitForSaves();
        };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
    }

    PosSaleRoadHooks hooks()
    {
        PosSaleRoadHooks h;
        h.screen = &screen;
        h.completed = [this](const PaidSale& sale) { receipts.insert(sale.orderName, sale); };
        h.failed = [this](const QString& error) { failures.append(error); };
        h.giftCardNotIssued = [](const QString&, const QString&) -> QCoro::Task<> { co_return; };
        return h;
    }
    state::ProviderContainer& till(int i) { return devices->device(i); }
    PosSaleRoad& road(int i) { return *till(i).read(posSaleRoadProvider); }
    PosCartNotifier& cart(int i) { return till(i).notifier(posCartProvider); }
    // Waits until the till's road is idle, or the kill waited for has struck.
    void settle(int i)
    {
        RC_ASSERT(processUntil([&] { return !road(i).isBusy() || devices->killed(); }, 30000));
    }

    std::vector<state::Subscription> kept;
};

// Sets the shop's ids once the devices exist (the store is the devices' own).
void seed(Shop& shop)
{
    fakes::FakeShopifyStore& store = shop.devices->shop();
    shop.shopLocation = store.addLocation("Shop");
    shop.barLocation = store.addLocation("Brindle's Bar");
    shop.gin = store.product(store.addProduct("Kestrel Gin", {"30.00"})).variantIds[0];
    shop.card = store.product(store.addProduct("Kestrel Gift Card", {"10.00"})).variantIds[0];
    shop.barGin = store.product(store.addProduct("Brindle's Bar Gin 25ml", {"4.50"})).variantIds[0];
    store.stock(store.variant(shop.barGin).itemId, shop.barLocation, 1000);
    store.stock(store.variant(shop.gin).itemId, shop.shopLocation, 1000);
    for (int i = 0; i < kTills; ++i) {
        shop.till(i).notifier(shopLocationIdProvider).set(shop.shopLocation);
        shop.till(i).notifier(barLocationIdProvider).set(shop.barLocation);
    }
}

QStringList cartLines(const Shop& shop, const PosCartState& cart)
{
    QStringList lines;
    for (const PosCartItem& item : cart.items) {
        for (qint64 unit = 0; unit < item.quantity; ++unit)
            lines.append(item.variantId == shop.card ? QStringLiteral("card") : QStringLiteral("gin"));
    }
    lines.sort();
    return lines;
}

// What a receipt sold, in the same terms as a cart's lines.
QStringList receiptLines(const PaidSale& sale)
{
    QStringList lines;
    for (const PaidSaleLine& line : sale.lines) {
        for (qint64 unit = 0; unit < line.quantity; ++unit)
            lines.append(line.giftCard ? QStringLiteral("card") : QStringLiteral("gin"));
    }
    return lines;
}

qint64 penceOf(const QString& amount) { return qint64(std::llround(amount.toDouble() * 100)); }

// The shop's invariants after a command: each sale one order at most, each order one
// settlement line at most whose amount is the order's, each sale's card issued once and
// found on its receipt, each receipt's order as charged.
void checkShop(Shop& shop)
{
    fakes::FakeShopifyData& data = shop.devices->shop().data();
    QHash<QString, int> ordersOfSale;
    for (const auto& draft : data.draftOrders) {
        for (const auto& [key, value] : draft.customAttributes) {
            if (key == ShopifyDraftOrdersApi::kSaleKeyAttribute && draft.status == QStringLiteral("COMPLETED"))
                ++ordersOfSale[value];
        }
    }
    for (auto it = ordersOfSale.cbegin(); it != ordersOfSale.cend(); ++it)
        RC_ASSERT(it.value() <= 1);
    QHash<QString, int> cardsOfOrder;
    for (const auto& card : data.giftCards) {
        if (card.note.startsWith(QStringLiteral("Sold via POS")))
            ++cardsOfOrder[card.note];
    }
    for (auto it = cardsOfOrder.cbegin(); it != cardsOfOrder.cend(); ++it)
        RC_ASSERT(it.value() <= 1);
    QHash<QString, qint64> orderTotal;
    for (const auto& order : data.orders)
        orderTotal.insert(order.name, penceOf(order.totalPrice));
    const platform::DocumentSnapshot day = await(shop.devices->documents().get(shop.devices->collection("posSettlements/2025-06-02")));
    QHash<QString, int> linesOfOrder;
    if (day.exists) {
        const PosSettlement settlement = PosSettlement::fromMap(day.data);
        for (const PosTransaction& line : settlement.transactions) {
            ++linesOfOrder[line.shopifyOrderName];
            RC_ASSERT(orderTotal.contains(line.shopifyOrderName));
            RC_ASSERT(orderTotal.value(line.shopifyOrderName) == line.salePence);
        }
    }
    for (auto it = linesOfOrder.cbegin(); it != linesOfOrder.cend(); ++it)
        RC_ASSERT(it.value() == 1);
    for (const auto& order : data.orders) {
        if (shop.paidElsewhere.contains(order.id))
            RC_ASSERT(!linesOfOrder.contains(order.name) && !shop.receipts.contains(order.name));
    }
    for (const PaidSale& receipt : std::as_const(shop.receipts)) {
        RC_ASSERT(orderTotal.value(receipt.orderName, -1) == receipt.saleValuePence);
        RC_ASSERT(linesOfOrder.value(receipt.orderName) == 1);
        if (receipt.giftCardsSoldPence > 0) {
            const QString note = QStringLiteral("Sold via POS — ") + receipt.orderName;
            for (const auto& card : data.giftCards) {
                if (card.note != note)
                    continue;
                RC_ASSERT(receipt.giftCardIssuedPence == receipt.giftCardsSoldPence);
                // Its code was only in the lost journal: the receipt names the card by the
                // last characters the store gives, and never by a code the card lacks.
                if (shop.journalLost.contains(receipt.saleKey) && receipt.giftCardCode.isEmpty())
                    RC_ASSERT(receipt.giftCardLastCharacters == card.code.right(4));
                else
                    RC_ASSERT(card.code == receipt.giftCardCode);
            }
        }
    }
}

// Once every till has finished what it could: each tab a till completed (its order
// carries a till's completion mark) and nobody gave up has its order fulfilled and its
// settlement line, whatever became of its journal.
void checkTabsFinished(Shop& shop)
{
    const fakes::FakeShopifyData& data = shop.devices->shop().data();
    const platform::DocumentSnapshot day =
        await(shop.devices->documents().get(shop.devices->collection("posSettlements/2025-06-02")));
    QSet<QString> settled;
    if (day.exists) {
        for (const PosTransaction& line : PosSettlement::fromMap(day.data).transactions)
            settled.insert(line.shopifyOrderName);
    }
    for (const auto& draft : data.draftOrders) {
        if (!draft.tags.contains(QStringLiteral("bar-tab")) || draft.orderId.isEmpty() || shop.givenUp.contains(draft.id))
            continue;
        const auto order =
            std::find_if(data.orders.cbegin(), data.orders.cend(), [&](const auto& o) { return o.id == draft.orderId; });
        RC_ASSERT(order != data.orders.cend());
        const bool tills = std::any_of(order->tags.cbegin(), order->tags.cend(),
            [](const QString& tag) { return tag.startsWith(SaleCompletion::kCompletionMarkPrefix); });
        if (!tills)
            continue;
        RC_ASSERT(settled.contains(order->name));
        RC_ASSERT(order->fulfillments.size() == 1);
    }
}

// No cart lost: each till's cart holds what was rung up and not yet sold.
void checkCarts(Shop& shop)
{
    for (int i = 0; i < kTills; ++i) {
        QStringList expected = shop.carts[std::size_t(i)];
        expected.sort();
        RC_ASSERT(cartLines(shop, shop.cart(i).state()) == expected);
    }
}

using Command = rc::state::Command<Model, Shop>;

// Makes the next request naming the write meet the fault.
void bring(test::ShopDevices& devices, Fault fault, const char* write)
{
    switch (fault) {
    case Fault::none: break;
    case Fault::lostAnswer: devices.loseAnswer(write); break;
    case Fault::refusal: devices.refuse(write, "Refused by the state machine"); break;
    case Fault::lag: devices.lag(true); break;
    case Fault::killBefore: devices.killAt(write, false); break;
    case Fault::killAfter: devices.killAt(write, true); break;
    }
}

// A value in [low, high), each as likely whatever the run's size (which only bounds how
// many commands a case has).
int pick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }
int aTill() { return pick(0, kTills); }
bool aCoin() { return pick(0, 2) == 1; }

struct RingUp : Command {
    int till = aTill();
    bool card = aCoin();
    void run(const Model&, Shop& shop) const override
    {
        shop.cart(till).addItem(card ? "Kestrel Gift Card" : "Kestrel Gin", shop.shopLocation, card ? shop.card : shop.gin,
            "Default Title", card ? 10 : 30, std::nullopt);
        shop.carts[std::size_t(till)].append(card ? QStringLiteral("card") : QStringLiteral("gin"));
        checkCarts(shop);
    }
    void show(std::ostream& os) const override { os << "RingUp(till " << till << (card ? ", a gift card)" : ", gin)"); }
};

struct Pay : Command {
    int till = aTill();
    bool cash = aCoin();
    Fault fault = Fault(pick(0, 6));
    const char* write = kSaleWrites[pick(0, 4)];
    void run(const Model&, Shop& shop) const override
    {
        if (shop.cart(till).state().items.isEmpty()) {
            shop.cart(till).addItem("Kestrel Gin", shop.shopLocation, shop.gin, "Default Title", 30, std::nullopt);
            shop.carts[std::size_t(till)].append(QStringLiteral("gin"));
        }
        const PosPaymentArgs args = PosPaymentArgs::forTillSale(shop.cart(till).state(), shop.shopLocation);
        const PaymentCheck check = shop.road(till).check(args);
        const qsizetype receiptsBefore = shop.receipts.size();
        test::ShopDevices& devices = *shop.devices;
        bring(devices, fault, write);
        const bool paid = shop.road(till).pay(args, cash ? PosPaymentMethod::cash : PosPaymentMethod::externalCard,
            cash ? args.amountToChargePence() : 0, shop.hooks());
        RC_ASSERT(paid == (check.kind != PaymentCheck::Kind::blocked));
        if (paid)
            shop.settle(till);
        const bool killed = devices.killed();
        devices.clearFaults();
        if (killed)
            devices.restart(till);
        // A receipt of the cart's sale empties it; a kill, a failure or a refusal before
        // any money keeps it whole.
        if (shop.receipts.size() > receiptsBefore && paid)
            shop.carts[std::size_t(till)].clear();
        checkCarts(shop);
        checkShop(shop);
    }
    void show(std::ostream& os) const override
    {
        os << "Pay(till " << till << (cash ? ", cash, " : ", card, ") << kFaultNames[int(fault)] << " at " << write << ")";
    }
};

// A tab of two bar gins opened on one till and paid there, with a fault.
struct PayTab : Command {
    int till = aTill();
    Fault fault = Fault(pick(0, 6));
    const char* write = kTabWrites[pick(0, 2)];
    bool endedElsewhere = aCoin();
    void run(const Model&, Shop& shop) const override
    {
        BarTabsNotifier& tabs = shop.till(till).notifier(barTabsProvider);
        const DraftOrder opened = await(tabs.openTab(QStringLiteral("Table")));
        await(tabs.addItem(opened.localId, shop.barGin, 2));
        const DraftOrder tab = await(tabs.settleTab(opened.localId));
        test::ShopDevices& devices = *shop.devices;
        bring(devices, fault, write);
        if (shop.road(till).pay(PosPaymentArgs::forBarTab(tab), PosPaymentMethod::externalCard, 0, shop.hooks()))
            shop.settle(till);
        const bool killed = devices.killed();
        devices.clearFaults();
        if (killed)
            devices.restart(till);
        // The other till pays the tab on the store's own terminal meanwhile.
        if (endedElsewhere && shop.devices->shop().data().draftOrders.value(tab.id).status == QStringLiteral("OPEN"))
            shop.paidElsewhere.insert(shop.devices->shop().data().completeDraftOrder(tab.id, false));
        checkCarts(shop);
        checkShop(shop);
    }
    void show(std::ostream& os) const override
    {
        os << "PayTab(till " << till << ", " << kFaultNames[int(fault)] << " at " << write
           << (endedElsewhere ? ", then ended elsewhere)" : ")");
    }
};

// Both tills take one tab's payment at once: the first is held inside its completion (the
// store did it, its answer not back yet) while the second pays the same tab. The tab is
// one order, recorded once by the first; the second is told it was ended another way.
struct PayTabOnBothTills : Command {
    int first = aTill();
    void run(const Model&, Shop& shop) const override
    {
        const int second = 1 - first;
        BarTabsNotifier& tabs = shop.till(first).notifier(barTabsProvider);
        const DraftOrder opened = await(tabs.openTab(QStringLiteral("Table")));
        await(tabs.addItem(opened.localId, shop.barGin, 2));
        const DraftOrder tab = await(tabs.settleTab(opened.localId));
        const PosPaymentArgs args = PosPaymentArgs::forBarTab(tab);
        test::ShopDevices& devices = *shop.devices;
        devices.holdAt(QStringLiteral("CompleteDraftOrder"));
        RC_ASSERT(shop.road(first).pay(args, PosPaymentMethod::externalCard, 0, shop.hooks()));
        RC_ASSERT(processUntil([&] { return devices.holding(); }, 20000));
        const qsizetype failuresBefore = shop.failures.size();
        RC_ASSERT(shop.road(second).pay(args, PosPaymentMethod::cash, 900, shop.hooks()));
        shop.settle(second);
        RC_ASSERT(shop.failures.size() == failuresBefore + 1);
        RC_ASSERT(shop.failures.last().contains(QStringLiteral("ended another way")));
        devices.release();
        shop.settle(first);
        devices.clearFaults();
        const fakes::FakeShopifyData& data = shop.devices->shop().data();
        RC_ASSERT(data.draftOrders.value(tab.id).status == QStringLiteral("COMPLETED"));
        const QString orderName = std::find_if(data.orders.cbegin(), data.orders.cend(), [&](const auto& o) {
            return o.id == data.draftOrders.value(tab.id).orderId;
        })->name;
        RC_ASSERT(shop.receipts.contains(orderName));
        checkCarts(shop);
        checkShop(shop);
    }
    void show(std::ostream& os) const override { os << "PayTabOnBothTills(till " << first << " held)"; }
};

// The till finishes what it has journaled, as it does when the till screen opens.
struct Resume : Command {
    int till = aTill();
    void run(const Model&, Shop& shop) const override
    {
        const QHash<QString, PaidSale> before = shop.receipts;
        if (shop.road(till).resume(shop.hooks()))
            shop.settle(till);
        // A sale finished of the cart on the till takes its lines off, and no others.
        QStringList sold;
        for (auto it = shop.receipts.cbegin(); it != shop.receipts.cend(); ++it) {
            if (!before.contains(it.key()) && !it->barTab)
                sold += receiptLines(*it);
        }
        QStringList& expected = shop.carts[std::size_t(till)];
        const QStringList now = cartLines(shop, shop.cart(till).state());
        QStringList taken = expected;
        for (const QString& line : now)
            RC_ASSERT(taken.removeOne(line));
        taken.sort();
        sold.sort();
        RC_ASSERT(taken == sold);
        expected = now;
        checkShop(shop);
    }
    void show(std::ostream& os) const override { os << "Resume(till " << till << ")"; }
};

// Staff give up the till's oldest open sale; the next payment of a cart is then free.
struct GiveUp : Command {
    int till = aTill();
    void run(const Model&, Shop& shop) const override
    {
        for (const JournaledSale& sale : shop.road(till).sales()) {
            if (sale.state != OperationEntry::State::open)
                continue;
            await(shop.road(till).giveUp(sale.kind, sale.id, "given up by the state machine"));
            shop.givenUp.insert(sale.id);
            break;
        }
        bool open = false;
        for (const JournaledSale& sale : shop.road(till).sales())
            open = open || (sale.state == OperationEntry::State::open && sale.kind == SaleJournal::kTillSaleKind);
        if (!open && !shop.cart(till).state().items.isEmpty())
            RC_ASSERT(shop.road(till).check(PosPaymentArgs::forTillSale(shop.cart(till).state(), shop.shopLocation)).kind
                != PaymentCheck::Kind::blocked);
        checkCarts(shop);
    }
    void show(std::ostream& os) const override { os << "GiveUp(till " << till << ")"; }
};

// The till's journal box is damaged, and the program starts again.
struct DamageJournal : Command {
    int till = aTill();
    void run(const Model&, Shop& shop) const override
    {
        const std::shared_ptr<OperationJournal> journal = shop.till(till).read(operationJournalProvider);
        for (const OperationEntry& entry : journal->entries()) {
            if (!entry.isOpen())
                continue;
            shop.till(till).read(boxStoreProvider)->box(OperationJournal::kBox).put(entry.key(), QByteArray("{\"kind\":7"));
            shop.journalLost.insert(entry.id);
        }
        shop.devices->restart(till);
        checkCarts(shop);
        checkShop(shop);
    }
    void show(std::ostream& os) const override { os << "DamageJournal(till " << till << ")"; }
};

struct Restart : Command {
    int till = aTill();
    void run(const Model&, Shop& shop) const override
    {
        shop.devices->restart(till);
        checkCarts(shop);
    }
    void show(std::ostream& os) const override { os << "Restart(till " << till << ")"; }
};

TEST(SaleRoadStateMachine, TwoTillsNeverDoubleOrLoseASaleWhateverTheStoreOrTheProgramDoes)
{
    test::checkStateMachine([] {
        Shop shop;
        seed(shop);
        rc::state::check(Model{}, shop,
            rc::state::gen::execOneOfWithArgs<RingUp, RingUp, Pay, Pay, PayTab, PayTabOnBothTills, Resume, GiveUp,
                DamageJournal, Restart>());
        // At the end every sale is finished or given up once its faults are gone.
        for (int i = 0; i < kTills; ++i) {
            if (shop.road(i).resume(shop.hooks()))
                shop.settle(i);
        }
        checkShop(shop);
        checkTabsFinished(shop);
    });
}

} // namespace
