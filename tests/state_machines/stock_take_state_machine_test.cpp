// Counting two stock takes of the shop on two devices as a state machine: each device's
// screen is bound to one session, opens it or has its engine switched to the other (a
// second tab, the day's spot check), counts with plus, minus and put back, applies its
// reconciled counts and zeroes uncounted items, with lost answers and refusals at the
// online store's stock writes and restarts on the same disk. After every command a
// count landed only in the session of the screen it was made on, no stored count is
// below 0, and every item an apply marked applied has its count in the online store.
#include "fakes/fake_shopify_store.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_take_active_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/stock/stock_take_reconciliation.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QHash>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr int kCounters = 2;
constexpr int kSessions = 2;
const qint64 kCountStock[] = {5, 3, 0};

enum class CountKind { plus, minus, putBack };
const char* const kCountKindNames[] = {"plus", "minus", "put back"};
enum class StoreFault { none, lostAnswer, refusal };
const char* const kStoreFaultNames[] = {"none", "lost answer", "refusal"};

struct CountModel {};

struct CountingShop {
    std::unique_ptr<test::ShopDevices> devices;
    QString shop;
    QStringList variants;
    QString sessions[kSessions];
    int bound[kCounters] = {0, 0}; // the session each device's screen is bound to

    CountingShop()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("stock_take_draft")};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& store = devices->shop();
        shop = store.addLocation(QStringLiteral("Shop"));
        for (qint64 stock : kCountStock) {
            const QString variant = store.product(store.addProduct(QStringLiteral("Malt %1").arg(variants.size()))).variantIds[0];
            store.stock(store.variant(variant).itemId, shop, stock);
            variants << variant;
        }
        for (int i = 0; i < kCounters; ++i)
            loadCatalogue(i);
        StockTakeActiveNotifier& engine = devices->device(0).notifier(stockTakeActiveProvider);
        for (int s = 0; s < kSessions; ++s)
            sessions[s] = await(engine.createSession({}, shop, QStringLiteral("Shop"), StockTakeType::full, 20, true));
        for (int i = 0; i < kCounters; ++i)
            open(i);
    }
    void loadCatalogue(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(productsProvider).downloadAll());
        RC_ASSERT(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 3; }));
    }
    StockTakeActiveNotifier& engine(int i) { return devices->device(i).notifier(stockTakeActiveProvider); }
    // The engine holds the session, with its items in.
    void load(int i, int session)
    {
        await(engine(i).loadSession(sessions[session]));
        RC_ASSERT(processUntil([&] {
            const StockTakeActiveState* held = engine(i).held();
            return held && held->session.id == sessions[session] && held->items.size() == 3;
        }));
    }
    void open(int i) { load(i, bound[i]); }
    // What the device's screen acts on: the engine's session when it is the screen's.
    const StockTakeActiveState* screenSession(int i)
    {
        const StockTakeActiveState* held = engine(i).held();
        return held && held->session.id == sessions[bound[i]] ? held : nullptr;
    }
    // Every stored item of the session, as stored, by variant.
    QHash<QString, QVariantMap> stored(int session)
    {
        const QString items = devices->collection(FirestoreStockTakeRepository::kSessions) + u'/' + sessions[session] + u'/'
            + FirestoreStockTakeRepository::kItems;
        QHash<QString, QVariantMap> out;
        for (const platform::DocumentSnapshot& doc : await(devices->documents().get(platform::Query(items))).documents)
            out.insert(doc.data.value(StockTakeItem::kVariantId).toString(), doc.data);
        return out;
    }
    qint64 atShop(const QString& variant)
    {
        fakes::FakeShopifyStore& store = devices->shop();
        return store.item(store.variant(variant).itemId).levels[shop].available;
    }
    void checkStored()
    {
        for (int s = 0; s < kSessions; ++s)
            for (const QVariantMap& item : stored(s))
                RC_ASSERT(item.value(StockTakeItem::kCountedQty).toLongLong() >= 0);
    }
    // Applies the corrections through the device's engine, as its report does, and
    // checks that each item marked applied by it had its quantity set in the store.
    void apply(int i, const QList<StockCorrection>& corrections)
    {
        const QHash<QString, QVariantMap> before = stored(bound[i]);
        await(engine(i).applyCorrections(corrections));
        const StockTakeActiveState* after = engine(i).held();
        const QHash<QString, QVariantMap> items = stored(bound[i]);
        if (!after || after->applyError) {
            // A failed apply marks nothing applied.
            for (const StockCorrection& correction : corrections)
                RC_ASSERT(items.value(correction.variantId).value(StockTakeItem::kCorrectionApplied)
                    == before.value(correction.variantId).value(StockTakeItem::kCorrectionApplied));
            return;
        }
        for (const StockCorrection& correction : corrections) {
            RC_ASSERT(items.value(correction.variantId).value(StockTakeItem::kCorrectionApplied).toBool());
            RC_ASSERT(atShop(correction.variantId) == correction.quantity);
        }
    }
};

using CountCommand = rc::state::Command<CountModel, CountingShop>;

int countPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct OpenSession : CountCommand {
    int device = countPick(0, kCounters);
    int session = countPick(0, kSessions);
    void run(const CountModel&, CountingShop& shop) const override
    {
        shop.bound[device] = session;
        shop.open(device);
        shop.checkStored();
    }
    void show(std::ostream& os) const override { os << "Open(device " << device << ", session " << session << ")"; }
};

// Another tab of the device (or its spot check) opens the other session: the screen
// stays bound to its own.
struct SwitchEngine : CountCommand {
    int device = countPick(0, kCounters);
    void run(const CountModel&, CountingShop& shop) const override
    {
        shop.load(device, 1 - shop.bound[device]);
        shop.checkStored();
    }
    void show(std::ostream& os) const override { os << "SwitchEngine(device " << device << ")"; }
};

struct Count : CountCommand {
    int device = countPick(0, kCounters);
    int item = countPick(0, 3);
    CountKind kind = CountKind(countPick(0, 3));
    void run(const CountModel&, CountingShop& shop) const override
    {
        QHash<QString, QVariantMap> before[kSessions];
        for (int s = 0; s < kSessions; ++s)
            before[s] = shop.stored(s);
        const QString variant = shop.variants[item];
        if (shop.screenSession(device)) {
            StockTakeActiveNotifier& engine = shop.engine(device);
            switch (kind) {
            case CountKind::plus: await(engine.addToCount(variant, 1)); break;
            case CountKind::minus: await(engine.addToCount(variant, -1)); break;
            case CountKind::putBack: await(engine.markPending(variant)); break;
            }
        }
        // Only the screen's own session changed.
        for (int s = 0; s < kSessions; ++s)
            if (s != shop.bound[device] || !shop.screenSession(device))
                RC_ASSERT(shop.stored(s) == before[s]);
        shop.checkStored();
    }
    void show(std::ostream& os) const override
    {
        os << "Count(device " << device << ", item " << item << ", " << kCountKindNames[int(kind)] << ")";
    }
};

struct ApplyCounts : CountCommand {
    int device = countPick(0, kCounters);
    StoreFault fault = StoreFault(countPick(0, 3));
    void run(const CountModel&, CountingShop& shop) const override
    {
        const StockTakeActiveState* held = shop.screenSession(device);
        if (!held)
            return;
        QList<StockTakeItem> ready;
        for (const StockTakeItemRecord& item : held->items.records())
            if (item->status == StockTakeItemStatus::counted && !item->correctionApplied)
                ready << *item;
        if (ready.isEmpty())
            return;
        state::ProviderContainer& container = shop.devices->device(device);
        const StockTakeReconciliation reconciled = await(reconcileWithSales(container.read(shopifyInventoryApiProvider),
            container.read(shopifyOrdersApiProvider), ready, shop.shop));
        if (fault == StoreFault::lostAnswer)
            shop.devices->loseAnswer(QStringLiteral("inventorySetQuantities"));
        else if (fault == StoreFault::refusal)
            shop.devices->refuse(QStringLiteral("inventorySetQuantities"), QStringLiteral("Refused by the state machine"));
        shop.apply(device, reconciled.corrections());
        shop.devices->clearFaults();
        shop.checkStored();
    }
    void show(std::ostream& os) const override { os << "Apply(device " << device << ", " << kStoreFaultNames[int(fault)] << ")"; }
};

struct ZeroUncounted : CountCommand {
    int device = countPick(0, kCounters);
    void run(const CountModel&, CountingShop& shop) const override
    {
        const StockTakeActiveState* held = shop.screenSession(device);
        if (!held)
            return;
        QList<StockCorrection> zeroes;
        for (const StockTakeItem& item : held->itemsToZero())
            zeroes.append({item.variantId, 0, shop.atShop(item.variantId)});
        if (!zeroes.isEmpty())
            shop.apply(device, zeroes);
        shop.checkStored();
    }
    void show(std::ostream& os) const override { os << "ZeroUncounted(device " << device << ")"; }
};

struct RestartCounter : CountCommand {
    int device = countPick(0, kCounters);
    void run(const CountModel&, CountingShop& shop) const override
    {
        shop.devices->restart(device);
        shop.loadCatalogue(device);
        shop.open(device);
        shop.checkStored();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(StockTakeStateMachine, EveryCountLandsInItsOwnSessionAndNothingIsAppliedUnsent)
{
    test::checkStateMachine(
        [] {
            CountingShop shop;
            rc::state::check(CountModel{}, shop,
                rc::state::gen::execOneOfWithArgs<OpenSession, SwitchEngine, Count, Count, Count, ApplyCounts, ZeroUncounted,
                    RestartCounter>());
        },
        test::StateMachineRuns{12, 10});
}

} // namespace
