// Moving one sale to the bar as a state machine: two devices hold the sale's alert and
// move it, meet lost answers, refusals and kills at the online store's stock calls with
// a start again on the same disk. After every command the bar has given each line's
// quantity once at most, the shop has taken back exactly what the bar gave, and a line
// the shop did not stock is stocked there only while a move is under way; at the end,
// with the faults gone, the sale is moved once.
#include "fakes/fake_shopify_store.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/device_providers.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "support/core/shop_devices.h"
#include "support/manual_timers.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>

using namespace ravelin;
using test::processUntil;

namespace {

constexpr int kBarDevices = 2;
const char* const kBarMoveCalls[] = {"ActivateInventory", "MoveInventory", "SetInventory", "DeactivateInventory"};
enum class BarMoveFault { none, lostAnswer, refusal, killBefore, killAfter };
const char* const kBarMoveFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after"};
constexpr qint64 kAtBar = 10;
constexpr qint64 kGinAtShop = 2;
constexpr qint64 kGinSold = 1;
constexpr qint64 kRumSold = 2;

struct BarMoveModel {};

struct BarMoveShop {
    QDateTime timerClock = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    test::ManualTimers timers{timerClock};
    std::unique_ptr<test::ShopDevices> devices;
    QString shop, bar, gin, rum, order;

    BarMoveShop()
    {
        test::ShopDevices::Options options;
        options.extra = {state::overrideWithValue(timerFactoryProvider, timers.factory())};
        options.prepare = [this](state::ProviderContainer& c) {
            c.notifier(shopLocationIdProvider).set(shop);
            c.notifier(barLocationIdProvider).set(bar);
            c.notifier(salesMonitorEnabledProvider).set(true);
        };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& store = devices->shop();
        shop = store.addLocation(QStringLiteral("Shop Floor"));
        bar = store.addLocation(QStringLiteral("Brindle's Bar"));
        gin = store.product(store.addProduct(QStringLiteral("Kestrel Gin"))).variantIds[0];
        rum = store.product(store.addProduct(QStringLiteral("Spiced Rum"))).variantIds[0];
        store.stock(store.variant(gin).itemId, shop, kGinAtShop);
        store.stock(store.variant(gin).itemId, bar, kAtBar);
        store.stock(store.variant(rum).itemId, bar, kAtBar);
        fakes::FakeShopifyStore::Order sale;
        sale.createdAt = devices->now().addSecs(-300).toUTC().toString(Qt::ISODate);
        sale.lines = {{{}, QStringLiteral("Kestrel Gin"), gin, kGinSold}, {{}, QStringLiteral("Spiced Rum"), rum, kRumSold}};
        order = store.addOrder(sale, {});
        // The devices were made before the locations: they start again with them.
        for (int i = 0; i < kBarDevices; ++i) {
            devices->restart(i);
            settle(i);
        }
    }
    SalesMonitorNotifier& monitor(int i) { return devices->device(i).notifier(salesMonitorProvider); }
    void settle(int i) { RC_ASSERT(processUntil([&] { return monitor(i).state().lastChecked.has_value(); }, 30000)); }
    std::optional<QString> alertId(int i)
    {
        for (const SaleAlert& alert : monitor(i).state().alerts)
            if (alert.orderId == order)
                return alert.id;
        return std::nullopt;
    }
    bool dismissedOn(int i)
    {
        for (const SaleAlert& alert : monitor(i).state().alerts)
            if (alert.orderId == order)
                return alert.isDismissed;
        return true;
    }
    fakes::FakeShopifyStore::Level level(const QString& variant, const QString& location)
    {
        fakes::FakeShopifyStore& store = devices->shop();
        const auto& levels = store.item(store.variant(variant).itemId).levels;
        return levels.value(location, fakes::FakeShopifyStore::Level{{}, 0, 0, 0, false});
    }
    // Starts moving the sale on the device; `outcome` is set to its failure, or empty,
    // when it ends. Nothing when the device no longer shows the sale.
    bool startMove(int i, std::shared_ptr<std::optional<QString>> outcome)
    {
        const std::optional<QString> id = alertId(i);
        if (!id)
            return false;
        devices->start([](SalesMonitorNotifier& m, QString id, QSet<QString> variants, std::shared_ptr<std::optional<QString>> outcome)
                           -> QCoro::Task<> {
            try {
                co_await m.transferSaleToBar(id, variants);
                *outcome = QString();
            } catch (const std::exception& e) {
                *outcome = errorMessage(e);
            }
        }(monitor(i), *id, QSet<QString>{gin, rum}, outcome));
        return true;
    }
    // Moves the sale on the device and waits until it ends or the kill strikes; a
    // killed device starts again. Gives whether the move was done.
    bool move(int i)
    {
        auto outcome = std::make_shared<std::optional<QString>>();
        if (!startMove(i, outcome)) {
            devices->clearFaults();
            return false;
        }
        RC_ASSERT(processUntil([&] { return outcome->has_value() || devices->killed(); }, 30000));
        const bool killed = devices->killed();
        devices->clearFaults();
        if (killed) {
            devices->restart(i);
            settle(i);
            return false;
        }
        if (!(*outcome)->isEmpty())
            RC_LOG() << "device " << i << ": " << (*outcome)->toStdString() << "\n";
        return (*outcome)->isEmpty();
    }
    // What the bar gave.
    qint64 ginMoved() { return kAtBar - level(gin, bar).available; }
    qint64 rumMoved() { return kAtBar - level(rum, bar).available; }
    void check()
    {
        RC_ASSERT(ginMoved() == 0 || ginMoved() == kGinSold);
        RC_ASSERT(rumMoved() == 0 || rumMoved() == kRumSold);
        RC_ASSERT((ginMoved() == 0) == (rumMoved() == 0)); // one adjustment
        RC_ASSERT(level(gin, shop).available == kGinAtShop + ginMoved());
        RC_ASSERT(level(rum, shop).available == 0);
    }
};

using BarMoveCommand = rc::state::Command<BarMoveModel, BarMoveShop>;

int barMovePick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct MoveSale : BarMoveCommand {
    int device = barMovePick(0, kBarDevices);
    BarMoveFault fault = BarMoveFault(barMovePick(0, 5));
    const char* call = kBarMoveCalls[barMovePick(0, 4)];
    void run(const BarMoveModel&, BarMoveShop& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        switch (fault) {
        case BarMoveFault::none: break;
        case BarMoveFault::lostAnswer: devices.loseAnswer(call); break;
        case BarMoveFault::refusal: devices.refuse(call, "Refused by the state machine"); break;
        case BarMoveFault::killBefore: devices.killAt(call, false); break;
        case BarMoveFault::killAfter: devices.killAt(call, true); break;
        }
        const bool movedBefore = shop.ginMoved() != 0;
        if (shop.move(device))
            RC_ASSERT(shop.ginMoved() == kGinSold);
        if (movedBefore)
            RC_ASSERT(shop.ginMoved() == kGinSold);
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Move(device " << device << ", " << kBarMoveFaultNames[int(fault)];
        if (fault != BarMoveFault::none)
            os << " at " << call;
        os << ")";
    }
};

// Both devices inside one move at once: one is held at a call (its claim's write to the
// shared store, before the store sees it, or an online-store stock call, its answer
// held) while the other moves the same sale; then the held one goes on.
struct MoveWhileOtherMoves : BarMoveCommand {
    int held = barMovePick(0, kBarDevices);
    bool atClaim = *rc::gen::arbitrary<bool>();
    const char* call = kBarMoveCalls[barMovePick(0, 2)];
    void run(const BarMoveModel&, BarMoveShop& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        if (atClaim)
            devices.holdStoreWrite(held, QStringLiteral("work_claims"));
        else
            devices.holdAt(call);
        auto outcome = std::make_shared<std::optional<QString>>();
        if (!shop.startMove(held, outcome)) {
            devices.release();
            return;
        }
        RC_ASSERT(processUntil([&] { return outcome->has_value() || devices.holding(); }, 30000));
        const bool holding = !outcome->has_value();
        if (!holding)
            devices.release();
        shop.move(1 - held);
        shop.check();
        devices.release();
        RC_ASSERT(processUntil([&] { return outcome->has_value(); }, 30000));
        if (!(*outcome)->isEmpty())
            RC_LOG() << "held device " << held << ": " << (*outcome)->toStdString() << "\n";
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "MoveWhileOtherMoves(held device " << held << " at " << (atClaim ? "its claim" : call) << ")";
    }
};

struct RestartTill : BarMoveCommand {
    int device = barMovePick(0, kBarDevices);
    void run(const BarMoveModel&, BarMoveShop& shop) const override
    {
        shop.devices->restart(device);
        shop.settle(device);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(BarMoveStateMachine, EachSaleMovesToTheBarOnce)
{
    test::checkStateMachine(
        [] {
            BarMoveShop shop;
            rc::state::check(BarMoveModel{}, shop, rc::state::gen::execOneOfWithArgs<MoveSale, MoveSale, MoveWhileOtherMoves, RestartTill>());
            // Without faults, the device whose move is under way, or either, finishes it.
            for (int i = 0; i < kBarDevices && shop.ginMoved() == 0; ++i) {
                if (!shop.dismissedOn(i))
                    shop.move(i);
            }
            for (int i = 0; i < kBarDevices && shop.level(shop.rum, shop.shop).active; ++i) {
                if (!shop.dismissedOn(i))
                    shop.move(i);
            }
            RC_ASSERT(shop.ginMoved() == kGinSold);
            RC_ASSERT(!shop.level(shop.rum, shop.shop).active);
            shop.check();
        },
        test::StateMachineRuns{15, 8});
}

} // namespace
