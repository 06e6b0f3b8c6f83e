// Receiving purchase orders into the online store's stock and changing them on two
// devices: one fake online store, one embedded store file.
#include "models/purchasing/supplier_order.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_order_receiving.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "services/online_store/shopify_exception.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;
using test::await;
using test::processUntil;
using Fault = fakes::FakeShopifyStore::Fault;

namespace {

// Each receipt passes this text on, and the first test looks for it, percent-encoded, at the end
// of the adjustment's reference URI.
const QString kReference = QStringLiteral("Received from Speyside Traders");

// Sets up one fake shop with two stocked products, and devices that all work against that shop and
// one shared document store. Tests press "receive" on a device by its index, then compare what the
// shop holds with what the stored order says. gtest builds a new fixture for each test, so the
// stock and the count of adjustments start afresh.
class OrderReceiving : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache")};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        location = shop.addLocation(QStringLiteral("Shop"));
        gin = shop.product(shop.addProduct(QStringLiteral("Hedgerow Gin 70cl"))).variantIds[0];
        rum = shop.product(shop.addProduct(QStringLiteral("Dark Rum 70cl"))).variantIds[0];
        // These opening levels are the base of the expected totals: gin 4 + 3 × 6 = 22, rum 1 + 5
        // × 1 = 6.
        shop.stock(itemOf(gin), location, 4);
        shop.stock(itemOf(rum), location, 1);
        for (int i = 0; i < devices->count(); ++i) {
            state::ProviderContainer& device = devices->device(i);
            await(device.notifier(productsProvider).downloadAll());
            // Products are read through another provider than the one that downloads them, so this
            // polls until both show up. A state without a value counts as an empty list and keeps
            // the wait going.
            ASSERT_TRUE(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 2; }));
        }
    }

    // Order lines carry variant ids while the shop keeps stock by inventory item, so stock calls
    // go through this lookup.
    QString itemOf(const QString& variant) { return devices->shop().variant(variant).itemId; }
    // Reads the level from the fake shop itself, not from a device's cache, so it shows what was
    // really applied.
    qint64 available(const QString& variant) { return devices->shop().item(itemOf(variant)).levels[location].available; }
    // Counts the requests the shop logged, refused ones included, and not the changes it applied;
    // a resend can raise this while the stock stays the same.
    int adjustments() { return int(devices->shop().operations().count(QStringLiteral("MoveInventory"))); }

    // A sent order of 3 cases of gin (6 a case), 5 bottles of rum and an off-catalogue
    // line, stored.
    SupplierOrder putSent(QList<SupplierOrderLine> lines = {})
    {
        // An empty list stands for the default lines, so an order without lines cannot be stored
        // through this helper. The sixth value of a line is the cases ordered and the last the
        // bottles in a case. The empty variant id is what puts the glasses off the catalogue.
        if (lines.isEmpty()) {
            lines = {{std::nullopt, gin, QStringLiteral("Hedgerow Gin"), std::nullopt, std::nullopt, 3, 90.0, 6},
                {std::nullopt, rum, QStringLiteral("Dark Rum"), QStringLiteral("70cl"), std::nullopt, 5, 19.5, 1},
                {std::nullopt, QString(), QStringLiteral("Tasting glasses"), std::nullopt, std::nullopt, 2, 4.0, 1}};
        }
        SupplierOrder order = SupplierOrder::create(lines, QStringLiteral("s1"), devices->now());
        order.status = SupplierOrderStatus::sent;
        order.sentAt = devices->now();
        // Written straight to the document store, so none of the notifier's checks take part in
        // the setup.
        await(devices->documents().set(devices->collection("supplier_orders") + "/" + order.id, order.toMap()));
        return order;
    }
    // Reads back through device 0's repository. The result is dereferenced unchecked, so the order
    // must exist; a test that expects it to be gone has to ask the repository itself.
    SupplierOrder stored(const QString& id)
    {
        const auto repository = devices->device(0).read(supplierOrderRepositoryProvider);
        return *await(repository->getStored(id)).order;
    }
    // Location and reference are the same for every device, so two calls differ only in who
    // receives and which order.
    QCoro::Task<OrderReceived> receive(int device, const QString& id)
    {
        return order_receiving::receive(devices->device(device), id, location, kReference);
    }
    // Runs a receipt to its end and turns whatever it throws into text. An empty string means that
    // it succeeded, which is how the test with the sale in between uses it.
    QString failureOf(int device, const QString& id)
    {
        try {
            await(receive(device, id));
        } catch (...) {
            return failureText(std::current_exception());
        }
        return {};
    }

    std::unique_ptr<test::ShopDevices> devices;
    QString location, gin, rum;
};

// The plain case: gin and rum go up in a single request, and the line without a variant is
// reported back by its title.
TEST_F(OrderReceiving, AddsEveryLinesBottlesInOneAdjustmentAndNamesWhatItCannotAdd)
{
    const SupplierOrder order = putSent();
    const OrderReceived received = await(receive(0, order.id));
    EXPECT_EQ(received.productsUpdated, 2);
    EXPECT_EQ(received.notAdded, QStringList{QStringLiteral("Tasting glasses")});
    EXPECT_EQ(available(gin), 4 + 18);
    EXPECT_EQ(available(rum), 1 + 5);
    EXPECT_EQ(adjustments(), 1);
    // Takes the last GraphQL body, so this holds only while the receipt sends no other GraphQL
    // request after the adjustment.
    const QJsonObject input =
        devices->shop().graphqlBodies().last().value("variables").toObject().value("input").toObject();
    EXPECT_EQ(input.value("reason").toString(), "received");
    EXPECT_TRUE(input.value("referenceDocumentUri").toString().endsWith("Received%20from%20Speyside%20Traders"));
    const SupplierOrder after = stored(order.id);
    EXPECT_EQ(after.status, SupplierOrderStatus::received);
    EXPECT_EQ(after.receivedAt, devices->now());
    // Marking the order received must leave its lines as they were ordered.
    EXPECT_EQ(after.lines, order.lines);
    EXPECT_FALSE(order_receiving::unfinished(devices->device(0), order.id));
}

// Covers both ways a line can miss the catalogue: no variant id at all, and an id that no product
// here has. With nothing to add, the stock call is skipped, yet the order is still marked
// received.
TEST_F(OrderReceiving, OnlyOffCatalogueLinesMakeNoCall)
{
    const SupplierOrder order = putSent({{std::nullopt, QString(), QStringLiteral("Glasses"), std::nullopt, std::nullopt, 2, 4.0, 1},
        {std::nullopt, QStringLiteral("gid://shopify/ProductVariant/999"), QStringLiteral("Gone"), std::nullopt, std::nullopt, 1, 4.0, 6}});
    const OrderReceived received = await(receive(0, order.id));
    EXPECT_EQ(received.productsUpdated, 0);
    EXPECT_EQ(received.notAdded, (QStringList{"Glasses", "Gone"}));
    EXPECT_EQ(adjustments(), 0);
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::received);
}

// Device 1 goes first because it took no part in the receipt, so its refusal cannot rest on having
// done the work itself. A second addition would show as 22 + 18 = 40.
TEST_F(OrderReceiving, ASecondPressOnEitherDeviceIsRefusedAndAddsNothing)
{
    const SupplierOrder order = putSent();
    await(receive(0, order.id));
    EXPECT_EQ(failureOf(1, order.id), order_receiving::kAlreadyReceived);
    EXPECT_EQ(failureOf(0, order.id), order_receiving::kAlreadyReceived);
    EXPECT_EQ(available(gin), 22);
    EXPECT_EQ(adjustments(), 1);
}

TEST_F(OrderReceiving, TheStoresRefusalIsShownInItsOwnWordsAndLeavesTheOrderSent)
{
    const SupplierOrder order = putSent();
    // Refused whatever key it is sent under: a refusal is answered again for its key, so
    // each press walks on through the order's keys before it gives the refusal.
    devices->shop().inject({.kind = Fault::Kind::UserErrors, .match = QStringLiteral("MoveInventory"),
        .messages = {QStringLiteral("Transfer failed: the location is closed")}, .times = 100});
    const QString failure = failureOf(0, order.id);
    // Two separate checks, because the text carries the exception's type name as well as the
    // shop's own message.
    EXPECT_TRUE(failure.contains("ShopifyException: ")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("Transfer failed: ")) << failure.toStdString();
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::sent);
    EXPECT_EQ(available(gin), 4);
    // Nothing reached the store: no unfinished receipt, and it can be received again.
    EXPECT_FALSE(order_receiving::unfinished(devices->device(0), order.id));
    // The fault was set for 100 requests and would go on refusing, so it has to be cleared before
    // the second press.
    devices->clearFaults();
    await(receive(0, order.id));
    EXPECT_EQ(available(gin), 22);
    // The refused requests are in this count too. How many keys one press tries is left open, so
    // only "more than one" is checked.
    EXPECT_EQ(adjustments() > 1, true);
}

// The fault hits the reading of the levels, before any stock moves, and the caller must not notice
// it.
TEST_F(OrderReceiving, AThrottledAnswerIsRetriedByTheClient)
{
    const SupplierOrder order = putSent();
    devices->shop().inject({.kind = Fault::Kind::Throttled, .match = QStringLiteral("GetInventoryLevels")});
    await(receive(0, order.id));
    EXPECT_EQ(available(gin), 22);
    // Proves that the throttling took place; without this the test would also pass if the fault
    // never matched a request.
    EXPECT_GE(devices->shop().throttledReplies(), 1);
}

// Here the shop applies the change but the device never hears of it. Stock is 22 although the
// press failed, and the unfinished entry is what lets the next press repeat the same change
// instead of adding another 18.
TEST_F(OrderReceiving, ALostAnswerIsSentAgainUnderTheSameKeyAndAddsOnce)
{
    const SupplierOrder order = putSent();
    devices->loseAnswer(QStringLiteral("MoveInventory"));
    EXPECT_FALSE(failureOf(0, order.id).isEmpty());
    EXPECT_EQ(available(gin), 22);
    ASSERT_TRUE(order_receiving::unfinished(devices->device(0), order.id));
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::sent);
    await(receive(0, order.id));
    EXPECT_EQ(available(gin), 22);
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::received);
}

TEST_F(OrderReceiving, ASendThatNeverReachedTheStoreIsMadeReadyAgainAfterASaleInsteadOfStickingForGood)
{
    const SupplierOrder order = putSent();
    // The first send is lost on its way: nothing was added, and the outcome is unknown.
    devices->shop().inject({.kind = Fault::Kind::Drop, .match = QStringLiteral("MoveInventory")});
    EXPECT_FALSE(failureOf(0, order.id).isEmpty());
    EXPECT_EQ(available(gin), 4);
    // A bottle is sold: the kept change's compare quantity no longer matches.
    devices->shop().stock(itemOf(gin), location, 3);
    // The kept change was worked out against 4 bottles and the shop now has 3, so it has to be
    // prepared anew: 3 + 18 = 21. An empty text means the press went through.
    EXPECT_EQ(failureOf(0, order.id), QString());
    EXPECT_EQ(available(gin), 21);
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::received);
}

TEST_F(OrderReceiving, AStatusWriteFailingAfterTheStockLeavesTheStatusAloneToWrite)
{
    const SupplierOrder order = putSent();
    // The order goes from the store after its stock was added: the status cannot be
    // written.
    std::optional<QString> failure;
    // Limits the removal to the first adjustment, so a later one could not take away the order
    // once it has been put back.
    bool removed = false;
    devices->shop().onOperation(QStringLiteral("MoveInventory"), fakes::FakeShopifyStore::Phase::After, [&] {
        if (!removed) {
            removed = true;
            // Waiting here means that the order is gone before the hook returns.
            await(devices->documents().remove(devices->collection("supplier_orders") + "/" + order.id));
        }
    });
    // Only this error type is caught: another exception fails the test, and no exception leaves
    // the text unset for the assertion below.
    try {
        await(receive(0, order.id));
    } catch (const OrderStockAddedError& e) {
        failure = e.message();
    }
    ASSERT_TRUE(failure && failure->startsWith("The stock was added in Shopify, but the order could not be marked received"));
    EXPECT_EQ(available(gin), 22);
    // Put back: finishing writes the status alone and adds nothing.
    SupplierOrder back = order;
    // The order returns under its old id and still marked sent, so only the record of the first
    // press can tell that the stock was already added.
    await(devices->documents().set(devices->collection("supplier_orders") + "/" + order.id, back.toMap()));
    await(receive(0, order.id));
    EXPECT_EQ(available(gin), 22);
    EXPECT_EQ(adjustments(), 1);
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::received);
}

// The second device meets two different refusals: while the receipt is open it is told the holder
// and the starting time, and once the holder has finished it is told that the order is already
// received.
TEST_F(OrderReceiving, AnotherDeviceIsToldWhoHoldsAnUnfinishedReceiptAndItsHolderFinishesIt)
{
    const SupplierOrder order = putSent();
    devices->loseAnswer(QStringLiteral("MoveInventory"));
    // The text is dropped on purpose; the call is made for the unfinished receipt it leaves
    // behind.
    failureOf(0, order.id);
    // Device B finds the order still sent: the delivery is till-1's, and nothing moves.
    EXPECT_EQ(failureOf(1, order.id), QStringLiteral("Receiving this purchase order is being done on till-1 (since 02/06 10:00)."));
    EXPECT_EQ(available(gin), 22);
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::sent);
    // A finishes under its key: the stock was added once.
    await(receive(0, order.id));
    EXPECT_EQ(available(gin), 22);
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::received);
    EXPECT_FALSE(order_receiving::unfinished(devices->device(0), order.id));
    EXPECT_EQ(failureOf(1, order.id), order_receiving::kAlreadyReceived);
}

TEST_F(OrderReceiving, AnUnfinishedReceiptCanBeGivenUp)
{
    const SupplierOrder order = putSent();
    devices->loseAnswer(QStringLiteral("MoveInventory"));
    failureOf(0, order.id);
    await(order_receiving::giveUp(devices->device(0), order.id, QStringLiteral("Counted by hand")));
    EXPECT_FALSE(order_receiving::unfinished(devices->device(0), order.id));
    // Giving up closes the entry without deleting it: it is no longer unfinished, but can still be
    // found with the reason.
    const auto entry = devices->device(0).read(operationJournalProvider)->find(order_receiving::kJournalKind, order.id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->givenUpWhy, "Counted by hand");
}

// Edits of one order on two devices.
class OrderChanges : public OrderReceiving {
protected:
    // Stores a draft with one line of 2 cases, the starting point that the edits below compare
    // against.
    SupplierOrder putDraft()
    {
        SupplierOrder order = SupplierOrder::create(
            {{std::nullopt, gin, QStringLiteral("Hedgerow Gin"), std::nullopt, std::nullopt, 2, 90.0, 6}}, "s1", devices->now());
        await(devices->documents().set(devices->collection("supplier_orders") + "/" + order.id, order.toMap()));
        return order;
    }
    SupplierOrdersNotifier& orders(int device) { return devices->device(device).notifier(supplierOrdersProvider); }
    // Gives the bare message so that it can be compared with the notifier's constants. Unlike
    // failureOf it catches only std::exception; an empty string again means success.
    QString refusal(QCoro::Task<> task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        return {};
    }
};

// Device 0 still holds the draft in memory when it saves. The save must not bring the deleted
// document back, so the store is read once more at the end.
TEST_F(OrderChanges, AnEditOfADraftDeletedElsewhereIsRefusedAndNotWrittenBack)
{
    const SupplierOrder order = putDraft();
    await(orders(1).deleteDraft(order.id));
    QList<SupplierOrderLine> lines = order.lines;
    lines[0].casesOrdered = 3;
    EXPECT_EQ(refusal(orders(0).saveLines(order, lines)), SupplierOrdersNotifier::kDeletedElsewhere);
    const auto repository = devices->device(0).read(supplierOrderRepositoryProvider);
    EXPECT_FALSE(await(repository->getStored(order.id)).order);
}

// Both devices start from 2 cases. Device 1 stores 5, so device 0's change from 2 to 3 rests on an
// outdated order and is refused. Passing the stored order as the base lets the next save, of 6,
// through.
TEST_F(OrderChanges, AnEditOfAnOrderChangedElsewhereIsRefusedAndTheChangeKept)
{
    const SupplierOrder order = putDraft();
    SupplierOrder elsewhere = order;
    elsewhere.lines[0].casesOrdered = 5;
    await(orders(1).saveLines(order, elsewhere.lines));
    QList<SupplierOrderLine> lines = order.lines;
    lines[0].casesOrdered = 3;
    EXPECT_EQ(refusal(orders(0).saveLines(order, lines)), SupplierOrdersNotifier::kChangedElsewhere);
    EXPECT_EQ(stored(order.id).lines[0].casesOrdered, 5);
    // Edited again from what the store holds, it is written.
    lines[0].casesOrdered = 6;
    await(orders(0).saveLines(stored(order.id), lines));
    EXPECT_EQ(stored(order.id).lines[0].casesOrdered, 6);
}

TEST_F(OrderChanges, AStatusChangeWritesOnlyTheStatusAndOnlyFromWhereItWas)
{
    const SupplierOrder order = putDraft();
    SupplierOrder withNotes = order;
    withNotes.notes = QStringLiteral("Ref 42");
    await(devices->documents().set(devices->collection("supplier_orders") + "/" + order.id, withNotes.toMap()));
    // Copied from the order without the notes, so writing the whole order would wipe "Ref 42" from
    // the store.
    SupplierOrder sent = order;
    sent.status = SupplierOrderStatus::sent;
    sent.sentAt = devices->now();
    await(orders(0).saveStatus(sent, {SupplierOrderStatus::draft}));
    EXPECT_EQ(stored(order.id).status, SupplierOrderStatus::sent);
    EXPECT_EQ(stored(order.id).notes, QStringLiteral("Ref 42"));
    // The same change is refused now because the stored order is already sent and draft is the
    // only status allowed as a start. Deleting it as a draft fails for that reason too.
    EXPECT_FALSE(refusal(orders(1).saveStatus(sent, {SupplierOrderStatus::draft})).isEmpty());
    EXPECT_FALSE(refusal(orders(1).deleteDraft(order.id)).isEmpty());
    EXPECT_TRUE(stored(order.id).id == order.id);
}

} // namespace
