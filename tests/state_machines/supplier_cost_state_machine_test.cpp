// Supplier costs as a state machine: two devices write the supplier costs of the variants
// their catalogue shows without one, meeting lost answers, refusals and kills at the
// online store's cost requests (with a start again on the same disk); another screen
// meanwhile sets costs by hand, and open batches are finished or given up. After every
// command the store has taken each variant's cost at most once, a cost set by hand is
// never written over, and what a run settled is in its device's catalogue; at the end,
// once every batch is finished and the rest asked for, every variant has its cost.
#include "fakes/fake_shopify_store.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/stock/supplier_cost_writes.h"
#include "providers/store_id_provider.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <QJsonObject>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// Two requests' worth of variants: the second request of a batch is met as often as the first.
constexpr int kCostProducts = 4;
constexpr int kCostVariantsEach = 8;
// Long enough for the fake store's query budget to refill from none.
constexpr double kCostBudgetRefillMs = 30'000;

enum class CostFault { none, lostAnswer, refusal, refusalOfOne, killBefore, killAfter };
const char* const kCostFaultNames[] = {"none", "lost answer", "refusal", "refusal of one", "kill before", "kill after"};

struct CostModel {};

// The writes live in the coroutine's frame for as long as it runs.
QCoro::Task<SupplierCostsOutcome> runCosts(state::ProviderContainer& device, QList<SupplierCostAsk> asks)
{
    SupplierCostWrites writes(device);
    co_return co_await writes.run(std::move(asks));
}

QCoro::Task<SupplierCostsOutcome> resumeCosts(state::ProviderContainer& device, QString id)
{
    SupplierCostWrites writes(device);
    co_return co_await writes.resume(std::move(id));
}

struct CostWorld {
    std::unique_ptr<test::ShopDevices> devices;
    QStringList variants;
    QHash<QString, QString> itemOf; // inventory item by variant
    QHash<QString, QString> variantOf;
    QHash<QString, double> supplierCost;
    // Per variant, the cost set by hand that nothing may write over.
    QHash<QString, double> byHand;
    // Per inventory item, the cost writes the store carried out.
    QHash<QString, int> writes;

    CostWorld()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        for (int p = 0; p < kCostProducts; ++p) {
            const QString product = shop.addProduct(QStringLiteral("Cask %1").arg(p), QStringList(kCostVariantsEach, QStringLiteral("30.00")));
            for (const QString& variant : shop.product(product).variantIds) {
                const QString item = shop.variant(variant).itemId;
                shop.item(item).cost.reset();
                supplierCost.insert(variant, 5.0 + 0.125 * double(variants.size()));
                itemOf.insert(variant, item);
                variantOf.insert(item, variant);
                variants.append(variant);
            }
        }
        const auto count = [this] {
            const QJsonObject variables = devices->shop().graphqlBodies().last().value(QStringLiteral("variables")).toObject();
            for (auto it = variables.constBegin(); it != variables.constEnd(); ++it) {
                if (it.key().startsWith(QLatin1String("id")))
                    ++writes[it.value().toString()];
            }
        };
        shop.onOperation(QStringLiteral("UpdateItemCosts"), fakes::FakeShopifyStore::Phase::After, count);
        shop.onOperation(QStringLiteral("UpdateItemCost"), fakes::FakeShopifyStore::Phase::After, count);
        prepare(0);
        prepare(1);
    }
    void prepare(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        // The catalogue shown once it is a download's: every cost as the store holds it,
        // downloaded again (three times at most) until it shows them. A download the
        // store throttled (the devices' client never waits for the store's budget) is
        // made again once the budget has refilled, the store's clock moved on for it.
        const auto current = [&] {
            const QHash<QString, std::optional<double>> costs = catalogueCosts(i);
            return std::all_of(variants.cbegin(), variants.cend(),
                [&](const QString& variant) { return costs.contains(variant) && costs.value(variant) == storeCost(variant); });
        };
        bool shown = false;
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            await(device.notifier(productsProvider).downloadAll());
            if (device.read(catalogueDownloadProvider).phase == CatalogueDownloadStatus::Phase::failed)
                devices->shop().advanceClock(kCostBudgetRefillMs);
            else
                shown = processUntil(current, 5000);
        }
        RC_ASSERT(shown);
    }
    std::optional<double> storeCost(const QString& variant)
    {
        const std::optional<QString> cost = devices->shop().item(itemOf.value(variant)).cost;
        return cost ? std::optional(cost->toDouble()) : std::nullopt;
    }
    QHash<QString, std::optional<double>> catalogueCosts(int on)
    {
        QHash<QString, std::optional<double>> costs;
        for (const ProductRecord& product : devices->device(on).read(allProductsUnfilteredProvider).valueOr({})) {
            for (const ProductVariant& variant : product->variants)
                costs.insert(variant.id, variant.unitCost);
        }
        return costs;
    }
    // What the device's screen would offer: the variants its catalogue, read afresh,
    // shows without a cost.
    QList<SupplierCostAsk> asksOf(int on, const QStringList& among)
    {
        prepare(on);
        const QHash<QString, std::optional<double>> costs = catalogueCosts(on);
        QList<SupplierCostAsk> asks;
        for (const QString& variant : among) {
            const std::optional<double> cost = costs.value(variant);
            if (!cost || *cost <= 0)
                asks.append({variant, itemOf.value(variant), variant, supplierCost.value(variant)});
        }
        return asks;
    }
    // Runs the work on the device until it ends or the kill waited for strikes; then
    // starts the killed device again.
    std::optional<SupplierCostsOutcome> drive(int on, std::function<QCoro::Task<SupplierCostsOutcome>(state::ProviderContainer&)> work)
    {
        auto outcome = std::make_shared<std::optional<SupplierCostsOutcome>>();
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<SupplierCostsOutcome>(state::ProviderContainer&)> work,
                std::shared_ptr<std::optional<SupplierCostsOutcome>> outcome) -> QCoro::Task<> {
                try {
                    *outcome = co_await work(device);
                } catch (const std::exception& e) {
                    RC_LOG() << "failed: " << errorMessage(e).toStdString() << "\n";
                }
            }(devices->device(on), std::move(work), outcome));
        RC_ASSERT(processUntil([&] { return *done || devices->killed(); }, 30000));
        const bool killed = devices->killed();
        devices->clearFaults();
        if (killed) {
            devices->restart(on);
            prepare(on);
            return std::nullopt;
        }
        if (*outcome) {
            RC_LOG() << "device " << on << ": " << (*outcome)->message().toStdString() << "\n";
            // What the run settled has left the device's list of missing costs.
            const QMap<QString, double> landed = (*outcome)->landed;
            RC_ASSERT(processUntil([&] {
                const QHash<QString, std::optional<double>> costs = catalogueCosts(on);
                return std::all_of(landed.keyValueBegin(), landed.keyValueEnd(),
                    [&](const auto& cost) { return costs.value(cost.first) == std::optional(cost.second); });
            }));
        }
        return *outcome;
    }
    void finishAll(int on)
    {
        for (const OperationEntry& entry : SupplierCostWrites(devices->device(on)).unfinished()) {
            const QString id = entry.id;
            drive(on, [id](state::ProviderContainer& device) { return resumeCosts(device, id); });
        }
    }
    void check()
    {
        for (auto it = writes.constBegin(); it != writes.constEnd(); ++it)
            RC_ASSERT(it.value() <= 1);
        for (auto it = byHand.constBegin(); it != byHand.constEnd(); ++it)
            RC_ASSERT(storeCost(it.key()) == std::optional(it.value()));
        // Every cost the store holds is the one set by hand or the supplier's.
        for (const QString& variant : variants) {
            const std::optional<double> cost = storeCost(variant);
            if (cost && !byHand.contains(variant))
                RC_ASSERT(*cost == supplierCost.value(variant));
        }
    }
};

using CostCommand = rc::state::Command<CostModel, CostWorld>;

int costPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct ApplyCosts : CostCommand {
    int on = costPick(0, 2);
    CostFault fault = CostFault(costPick(0, 6));
    int from = costPick(0, kCostProducts * kCostVariantsEach);
    int count = costPick(1, kCostProducts * kCostVariantsEach + 1);
    void run(const CostModel&, CostWorld& shop) const override
    {
        const QList<SupplierCostAsk> asks = shop.asksOf(on, shop.variants.mid(from, count));
        test::ShopDevices& devices = *shop.devices;
        const QString batch = QStringLiteral("UpdateItemCosts");
        switch (fault) {
        case CostFault::none: break;
        case CostFault::lostAnswer: devices.loseAnswer(batch); break;
        case CostFault::refusal: devices.refuse(batch, "Refused by the state machine"); break;
        case CostFault::refusalOfOne:
            devices.refuse(batch, "Refused by the state machine");
            devices.refuse(QStringLiteral("UpdateItemCost"), "Cost is locked");
            break;
        case CostFault::killBefore: devices.killAt(batch, false); break;
        case CostFault::killAfter: devices.killAt(batch, true); break;
        }
        shop.drive(on, [asks](state::ProviderContainer& device) { return runCosts(device, asks); });
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Apply(device " << on << ", variants " << from << "+" << count << ", " << kCostFaultNames[int(fault)] << ")";
    }
};

struct SetCostByHand : CostCommand {
    int variant = costPick(0, kCostProducts * kCostVariantsEach);
    double cost = 20.0 + costPick(0, 40);
    void run(const CostModel&, CostWorld& shop) const override
    {
        const QString id = shop.variants.at(variant);
        shop.devices->shop().item(shop.itemOf.value(id)).cost = QString::number(cost, 'f', 2);
        shop.byHand.insert(id, cost);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "SetCostByHand(variant " << variant << ", " << cost << ")"; }
};

struct FinishCosts : CostCommand {
    int on = costPick(0, 2);
    void run(const CostModel&, CostWorld& shop) const override
    {
        shop.finishAll(on);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Finish(device " << on << ")"; }
};

struct GiveUpCosts : CostCommand {
    int on = costPick(0, 2);
    void run(const CostModel&, CostWorld& shop) const override
    {
        SupplierCostWrites writes(shop.devices->device(on));
        for (const OperationEntry& entry : writes.unfinished())
            await(writes.giveUp(entry.id, QStringLiteral("given up by the state machine")));
        RC_ASSERT(writes.unfinished().isEmpty());
        shop.check();
    }
    void show(std::ostream& os) const override { os << "GiveUp(device " << on << ")"; }
};

struct RestartCostDevice : CostCommand {
    int on = costPick(0, 2);
    void run(const CostModel&, CostWorld& shop) const override
    {
        shop.devices->restart(on);
        shop.prepare(on);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << on << ")"; }
};

TEST(SupplierCostStateMachine, EachCostIsWrittenOnceNoneIsLostAndNoneSetByHandIsWrittenOver)
{
    test::checkStateMachine(
        [] {
            CostWorld shop;
            rc::state::check(CostModel{}, shop,
                rc::state::gen::execOneOfWithArgs<ApplyCosts, ApplyCosts, ApplyCosts, SetCostByHand, FinishCosts, GiveUpCosts,
                    RestartCostDevice>());
            // Without faults, every open batch finishes, and asking for the rest leaves
            // no variant without a cost.
            for (int on = 0; on < shop.devices->count(); ++on) {
                shop.finishAll(on);
                RC_ASSERT(SupplierCostWrites(shop.devices->device(on)).unfinished().isEmpty());
            }
            const QList<SupplierCostAsk> rest = shop.asksOf(0, shop.variants);
            shop.drive(0, [rest](state::ProviderContainer& device) { return runCosts(device, rest); });
            shop.check();
            for (const QString& variant : shop.variants)
                RC_ASSERT(shop.storeCost(variant).has_value());
        },
        test::StateMachineRuns{12, 8});
}

} // namespace
