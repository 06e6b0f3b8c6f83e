// Receiving one purchase order into stock as a state machine: two devices press
// "Mark as Received", meet lost answers, refusals and kills at the online store's
// calls with a start again on the same disk, a refused write of the order's status,
// one device held inside its receipt while the other receives, and give unfinished
// receipts up. After
// every command the order's stock is added once at most, and never twice; a received
// order has its stock; and at the end, finishing receives it with its stock once.
#include "fakes/fake_shopify_store.h"
#include "models/purchasing/supplier_order.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/supplier_order_receiving.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr int kReceivers = 2;
constexpr qint64 kBefore = 4;
constexpr qint64 kBottles = 18;
const char* const kReceiptCalls[] = {"GetInventoryLevels", "MoveInventory"};

enum class ReceiptFault { none, lostAnswer, refusal, killBefore, killAfter, statusWrite };
const char* const kReceiptFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after", "status write refused"};

struct ReceiptModel {};

struct Receiving {
    std::unique_ptr<test::ShopDevices> devices;
    QString location, gin, orderId;

    Receiving()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache")};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        location = shop.addLocation(QStringLiteral("Shop"));
        gin = shop.product(shop.addProduct(QStringLiteral("Hedgerow Gin 70cl"))).variantIds[0];
        shop.stock(shop.variant(gin).itemId, location, kBefore);
        SupplierOrder order = SupplierOrder::create(
            {{std::nullopt, gin, QStringLiteral("Hedgerow Gin"), std::nullopt, std::nullopt, 3, 90.0, 6}}, "s1", devices->now());
        order.status = SupplierOrderStatus::sent;
        orderId = order.id;
        await(devices->documents().set(devices->collection("supplier_orders") + "/" + order.id, order.toMap()));
        for (int i = 0; i < kReceivers; ++i)
            loadCatalogue(i);
    }
    void loadCatalogue(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(productsProvider).downloadAll());
        RC_ASSERT(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 1; }));
    }
    qint64 added() { return devices->shop().item(devices->shop().variant(gin).itemId).levels[location].available - kBefore; }
    SupplierOrderStatus status()
    {
        const auto repository = devices->device(0).read(supplierOrderRepositoryProvider);
        return await(repository->getStored(orderId)).order->status;
    }
    // Presses "Mark as Received" (or its finish) on the device; `failure` holds the
    // failure it ended with, if any, once the work given back has ended.
    std::shared_ptr<const bool> startReceive(int i, std::shared_ptr<QString> failure)
    {
        return devices->start(
            [](state::ProviderContainer& device, QString id, QString location, std::shared_ptr<QString> failure) -> QCoro::Task<> {
                const QString reference = QStringLiteral("Received from Speyside");
                try {
                    co_await order_receiving::receive(device, id, location, reference);
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                }
            }(devices->device(i), orderId, location, failure));
    }
    // Presses it and waits until it ends or the kill waited for strikes. Gives the
    // failure it ended with, if any.
    QString press(int i)
    {
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = startReceive(i, failure);
        RC_ASSERT(processUntil([&] { return *done || devices->killed(); }, 30000));
        if (!failure->isEmpty())
            RC_LOG() << "device " << i << ": " << failure->toStdString() << "\n";
        return *failure;
    }
    // Presses it, then drops the faults left (a hold among them) and starts the killed
    // device again. Gives the failure it ended with, if any.
    QString receive(int i)
    {
        const QString failure = press(i);
        const bool killed = devices->killed();
        devices->clearFaults();
        if (killed) {
            devices->restart(i);
            loadCatalogue(i);
        }
        return failure;
    }
    void check()
    {
        const qint64 stock = added();
        RC_ASSERT(stock == 0 || stock == kBottles);
        if (status() == SupplierOrderStatus::received)
            RC_ASSERT(stock == kBottles);
    }
};

using ReceiptCommand = rc::state::Command<ReceiptModel, Receiving>;

int receiptPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct Receive : ReceiptCommand {
    int device = receiptPick(0, kReceivers);
    ReceiptFault fault = ReceiptFault(receiptPick(0, 6));
    const char* call = kReceiptCalls[receiptPick(0, 2)];
    void run(const ReceiptModel&, Receiving& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        switch (fault) {
        case ReceiptFault::none: break;
        case ReceiptFault::lostAnswer: devices.loseAnswer(call); break;
        case ReceiptFault::refusal: devices.refuse(call, "Refused by the state machine"); break;
        case ReceiptFault::killBefore: devices.killAt(call, false); break;
        case ReceiptFault::killAfter: devices.killAt(call, true); break;
        // The order's document is the only one the receipt writes to the shared store.
        case ReceiptFault::statusWrite: devices.refuseStoreWrite(device, QStringLiteral("supplier_orders/")); break;
        }
        const QString failure = shop.receive(device);
        shop.check();
        // The stock went in before the status write failed: the receipt stays open on
        // the device, for its finish to write the status alone.
        if (failure.startsWith(QStringLiteral("The stock was added in Shopify, but the order could not be marked received"))) {
            RC_ASSERT(shop.added() == kBottles);
            RC_ASSERT(shop.status() == SupplierOrderStatus::sent);
            RC_ASSERT(order_receiving::unfinished(shop.devices->device(device), shop.orderId).has_value());
        }
    }
    void show(std::ostream& os) const override
    {
        os << "Receive(device " << device << ", " << kReceiptFaultNames[int(fault)];
        if (fault != ReceiptFault::none && fault != ReceiptFault::statusWrite)
            os << " at " << call;
        os << ")";
    }
};

// Both devices inside one receipt at once: one is held at a call (its claim's write to
// the shared store, before the store sees it, or an online-store call, its answer held)
// while the other receives the same order; then the held one goes on.
struct ReceiveWhileOtherReceives : ReceiptCommand {
    int held = receiptPick(0, kReceivers);
    bool atClaim = *rc::gen::arbitrary<bool>();
    const char* call = kReceiptCalls[receiptPick(0, 2)];
    void run(const ReceiptModel&, Receiving& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        if (atClaim)
            devices.holdStoreWrite(held, QStringLiteral("work_claims"));
        else
            devices.holdAt(call);
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = shop.startReceive(held, failure);
        RC_ASSERT(processUntil([&] { return *done || devices.holding(); }, 30000));
        if (*done)
            devices.release();
        // Pressed with no fault of its own, and checked while the other is still held:
        // dropping the faults would let the held one go on while the check reads.
        shop.press(1 - held);
        shop.check();
        devices.release();
        RC_ASSERT(processUntil([&] { return *done; }, 30000));
        if (!failure->isEmpty())
            RC_LOG() << "held device " << held << ": " << failure->toStdString() << "\n";
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "ReceiveWhileOtherReceives(held device " << held << " at " << (atClaim ? "its claim" : call) << ")";
    }
};

struct GiveUpReceipt : ReceiptCommand {
    int device = receiptPick(0, kReceivers);
    void run(const ReceiptModel&, Receiving& shop) const override
    {
        state::ProviderContainer& container = shop.devices->device(device);
        if (order_receiving::unfinished(container, shop.orderId))
            await(order_receiving::giveUp(container, shop.orderId, QStringLiteral("given up by the state machine")));
        RC_ASSERT(!order_receiving::unfinished(container, shop.orderId));
        shop.check();
    }
    void show(std::ostream& os) const override { os << "GiveUp(device " << device << ")"; }
};

struct RestartReceiver : ReceiptCommand {
    int device = receiptPick(0, kReceivers);
    void run(const ReceiptModel&, Receiving& shop) const override
    {
        shop.devices->restart(device);
        shop.loadCatalogue(device);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(OrderReceiptStateMachine, TwoDevicesNeverAddAnOrdersStockTwice)
{
    test::checkStateMachine(
        [] {
            Receiving shop;
            rc::state::check(ReceiptModel{}, shop, rc::state::gen::execOneOfWithArgs<Receive, Receive, ReceiveWhileOtherReceives, GiveUpReceipt, RestartReceiver>());
            // Without faults, receiving on either device finishes it, its stock added once.
            if (shop.status() != SupplierOrderStatus::received)
                shop.receive(0);
            if (shop.status() != SupplierOrderStatus::received)
                shop.receive(1);
            RC_ASSERT(shop.status() == SupplierOrderStatus::received);
            RC_ASSERT(shop.added() == kBottles);
        },
        test::StateMachineRuns{40, 8});
}

} // namespace
