// Promotion prices as a state machine: two devices apply promotion prices to one variant
// and revert their own, meeting lost answers, refusals and kills at the online store's
// price call (with a start again on the same disk) and refused writes of the audit and
// the shelf label; another screen meanwhile sets the price by hand, and open changes
// are finished or given up. A promotion is asked over the price the device shows, which
// may be behind the store. After every command no audit entry or label is stored for a
// price that never reached the store, none twice, no promotion replaces a price its
// device had not seen and a revert never puts a price back over one set elsewhere; at
// the end, once every open change is finished, each price the store took has its audit
// entry and its label.
#include "fakes/fake_shopify_store.h"
#include "platform/document_store/document_store.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/stock/overstock_promotion.h"
#include "providers/store_id_provider.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <map>
#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

const char* const kPromotionStoreWrites[] = {"price_audit/", "price_label_changes/"};
const qint64 kPromotionPrices[] = {4000, 3800, 3650};

enum class PromotionFault { none, lostAnswer, refusal, killBefore, killAfter, storeWrite };
const char* const kPromotionFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after", "store write refused"};

struct PromotionModel {};

struct PromotionWorld {
    std::unique_ptr<test::ShopDevices> devices;
    QString product, variant;
    // Per device, the promotion it remembers (as its screen would): the price sent and the
    // one before.
    std::map<int, std::pair<qint64, qint64>> remembered;
    // The price set by hand elsewhere that no revert may undo, until a promotion is applied.
    std::optional<qint64> setElsewhere;

    PromotionWorld()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        product = devices->shop().addProduct(QStringLiteral("Glen Dorran 12"), {QStringLiteral("45.00")});
        variant = devices->shop().product(product).variantIds[0];
        prepare(0);
        prepare(1);
    }
    void prepare(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(productsProvider).downloadAll());
        RC_ASSERT(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 1; }));
    }
    qint64 storePrice() { return qRound64(devices->shop().variant(variant).price.toDouble() * 100); }
    // The price the device's screen shows: its catalogue's, which hears of another's change
    // only at its next download.
    qint64 shownPrice(int i)
    {
        const Catalogue products = devices->device(i).read(allProductsUnfilteredProvider).valueOr({});
        return qRound64(products.front()->variants.front().price.toDouble() * 100);
    }
    QList<platform::DocumentSnapshot> stored(const QString& collection)
    {
        return await(devices->documents().get(platform::Query(devices->collection(collection)))).documents;
    }
    QList<OperationEntry> operations()
    {
        QList<OperationEntry> all;
        for (int i = 0; i < devices->count(); ++i)
            all += devices->device(i).read(operationJournalProvider)->entriesOf(OverstockPromotions::kJournalKind);
        return all;
    }
    // Runs the change on the device until it ends or the kill waited for strikes; then
    // starts the killed device again.
    std::optional<PromotionOutcome> drive(int on, std::function<QCoro::Task<PromotionOutcome>(state::ProviderContainer&)> work)
    {
        auto outcome = std::make_shared<std::optional<PromotionOutcome>>();
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<PromotionOutcome>(state::ProviderContainer&)> work,
                std::shared_ptr<std::optional<PromotionOutcome>> outcome) -> QCoro::Task<> {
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
            remembered.erase(on);
            return std::nullopt;
        }
        if (*outcome)
            RC_LOG() << "device " << on << ": " << (*outcome)->message().toStdString() << "\n";
        return *outcome;
    }
    void check()
    {
        if (setElsewhere)
            RC_ASSERT(storePrice() == *setElsewhere);
        // Every record belongs to an operation whose price the store took, and no
        // operation has more than one of each.
        QHash<QString, OperationEntry> byAudit, byLabel;
        for (const OperationEntry& entry : operations()) {
            byAudit.insert(entry.inputs.value(QStringLiteral("auditId")).toString(), entry);
            byLabel.insert(entry.inputs.value(QStringLiteral("labelId")).toString(), entry);
        }
        for (const platform::DocumentSnapshot& audit : stored(QStringLiteral("price_audit"))) {
            const QString id = audit.data.value(QStringLiteral("id")).toString();
            RC_ASSERT(byAudit.contains(id));
            RC_ASSERT(byAudit.value(id).outcome(QStringLiteral("price")) == OperationStep::Outcome::done);
        }
        for (const platform::DocumentSnapshot& label : stored(QStringLiteral("price_label_changes"))) {
            const QString id = label.data.value(QStringLiteral("id")).toString();
            RC_ASSERT(byLabel.contains(id));
            RC_ASSERT(byLabel.value(id).outcome(QStringLiteral("price")) == OperationStep::Outcome::done);
        }
    }
};

using PromotionCommand = rc::state::Command<PromotionModel, PromotionWorld>;

int promotionPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

void bringPromotionFault(PromotionWorld& shop, PromotionFault fault, int on, const char* write)
{
    test::ShopDevices& devices = *shop.devices;
    const QString call = QStringLiteral("BulkUpdatePrices");
    switch (fault) {
    case PromotionFault::none: break;
    case PromotionFault::lostAnswer: devices.loseAnswer(call); break;
    case PromotionFault::refusal: devices.refuse(call, "Refused by the state machine"); break;
    case PromotionFault::killBefore: devices.killAt(call, false); break;
    case PromotionFault::killAfter: devices.killAt(call, true); break;
    case PromotionFault::storeWrite: devices.refuseStoreWrite(on, QString::fromLatin1(write)); break;
    }
}

struct ApplyPromotion : PromotionCommand {
    int on = promotionPick(0, 2);
    qint64 price = kPromotionPrices[promotionPick(0, 3)];
    PromotionFault fault = PromotionFault(promotionPick(0, 6));
    const char* write = kPromotionStoreWrites[promotionPick(0, 2)];
    void run(const PromotionModel&, PromotionWorld& shop) const override
    {
        // Asked over the price the device's screen shows, as its screen asks.
        const qint64 before = shop.shownPrice(on);
        const qint64 held = shop.storePrice();
        // A change of the device's own still open is finished in its place.
        const bool ownOpen = !OverstockPromotions(shop.devices->device(on)).unfinished().isEmpty();
        // A promotion asked for over a price set by hand that the device shows may replace
        // it, now or when it is finished.
        if (before == held)
            shop.setElsewhere.reset();
        bringPromotionFault(shop, fault, on, write);
        const PromotionAsk ask{PromotionAsk::Kind::apply, shop.product, shop.variant, QStringLiteral("Glen Dorran 12"),
            std::nullopt, price, before};
        const std::optional<PromotionOutcome> outcome = shop.drive(on, [ask](state::ProviderContainer& device) {
            return OverstockPromotions(device).run(ask);
        });
        // One asked over a price the store no longer held (another's change the device
        // had not heard of) sends nothing over it.
        if (before != held && !ownOpen)
            RC_ASSERT(shop.storePrice() == held);
        if (outcome && outcome->priceWritten && outcome->ask == ask)
            shop.remembered[on] = {price, before};
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Apply(device " << on << ", " << price << ", " << kPromotionFaultNames[int(fault)]
           << (fault == PromotionFault::storeWrite ? std::string(" at ") + write : std::string()) << ")";
    }
};

struct RevertPromotion : PromotionCommand {
    int on = promotionPick(0, 2);
    PromotionFault fault = PromotionFault(promotionPick(0, 6));
    const char* write = kPromotionStoreWrites[promotionPick(0, 2)];
    void run(const PromotionModel&, PromotionWorld& shop) const override
    {
        const auto found = shop.remembered.find(on);
        if (found == shop.remembered.end())
            return;
        const auto [promotion, before] = found->second;
        bringPromotionFault(shop, fault, on, write);
        const PromotionAsk ask{PromotionAsk::Kind::revert, shop.product, shop.variant, QStringLiteral("Glen Dorran 12"),
            std::nullopt, before, promotion};
        const std::optional<PromotionOutcome> outcome = shop.drive(on, [ask](state::ProviderContainer& device) {
            return OverstockPromotions(device).run(ask);
        });
        if (outcome && (outcome->priceWritten || outcome->changedElsewherePence))
            shop.remembered.erase(on);
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Revert(device " << on << ", " << kPromotionFaultNames[int(fault)]
           << (fault == PromotionFault::storeWrite ? std::string(" at ") + write : std::string()) << ")";
    }
};

struct SetPriceElsewhere : PromotionCommand {
    qint64 price = 4100 + 10 * promotionPick(0, 50);
    void run(const PromotionModel&, PromotionWorld& shop) const override
    {
        fakes::FakeShopifyStore::Variant& variant = shop.devices->shop().variant(shop.variant);
        variant.price = QString::number(double(price) / 100, 'f', 2);
        variant.compareAtPrice.reset();
        // Saved like any change, even to the price it already had.
        variant.updatedAt = shop.devices->shop().data().changeStamp();
        shop.setElsewhere = price;
        shop.check();
    }
    void show(std::ostream& os) const override { os << "SetPriceElsewhere(" << price << ")"; }
};

struct FinishPromotions : PromotionCommand {
    int on = promotionPick(0, 2);
    void run(const PromotionModel&, PromotionWorld& shop) const override
    {
        for (const OperationEntry& entry : OverstockPromotions(shop.devices->device(on)).unfinished()) {
            const QString id = entry.id;
            shop.drive(on, [id](state::ProviderContainer& device) { return OverstockPromotions(device).resume(id); });
        }
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Finish(device " << on << ")"; }
};

struct GiveUpPromotions : PromotionCommand {
    int on = promotionPick(0, 2);
    void run(const PromotionModel&, PromotionWorld& shop) const override
    {
        OverstockPromotions promotions(shop.devices->device(on));
        for (const OperationEntry& entry : promotions.unfinished())
            await(promotions.giveUp(entry.id, QStringLiteral("given up by the state machine")));
        RC_ASSERT(promotions.unfinished().isEmpty());
        shop.check();
    }
    void show(std::ostream& os) const override { os << "GiveUp(device " << on << ")"; }
};

struct RestartPromotionDevice : PromotionCommand {
    int on = promotionPick(0, 2);
    void run(const PromotionModel&, PromotionWorld& shop) const override
    {
        shop.devices->restart(on);
        shop.prepare(on);
        shop.remembered.erase(on);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << on << ")"; }
};

TEST(OverstockPromotionStateMachine, RecordsFollowThePricesTheStoreTookAndNoRevertUndoesAnotherChange)
{
    test::checkStateMachine(
        [] {
            PromotionWorld shop;
            rc::state::check(PromotionModel{}, shop,
                rc::state::gen::execOneOfWithArgs<ApplyPromotion, ApplyPromotion, RevertPromotion, SetPriceElsewhere,
                    FinishPromotions, GiveUpPromotions, RestartPromotionDevice>());
            // Without faults, every open change finishes, and each one whose price the
            // store took and that was not given up has its audit entry and its label.
            for (int on = 0; on < shop.devices->count(); ++on) {
                for (const OperationEntry& entry : OverstockPromotions(shop.devices->device(on)).unfinished()) {
                    const QString id = entry.id;
                    shop.drive(on, [id](state::ProviderContainer& device) { return OverstockPromotions(device).resume(id); });
                }
            }
            shop.check();
            QSet<QString> audits, labels;
            for (const platform::DocumentSnapshot& audit : shop.stored(QStringLiteral("price_audit")))
                audits.insert(audit.data.value(QStringLiteral("id")).toString());
            for (const platform::DocumentSnapshot& label : shop.stored(QStringLiteral("price_label_changes")))
                labels.insert(label.data.value(QStringLiteral("id")).toString());
            for (const OperationEntry& entry : shop.operations()) {
                if (entry.state != OperationEntry::State::done)
                    continue;
                RC_ASSERT(audits.contains(entry.inputs.value(QStringLiteral("auditId")).toString()));
                RC_ASSERT(labels.contains(entry.inputs.value(QStringLiteral("labelId")).toString()));
            }
        },
        test::StateMachineRuns{30, 8});
}

} // namespace
