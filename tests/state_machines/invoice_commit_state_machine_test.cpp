// InvoiceCommitWorld an invoice import as a state machine: device A commits one reviewed import
// that marks a sent purchase order received, meeting lost answers, refusals and kills at
// the online store's calls (with a start again on the same disk) and refused writes to
// the shared store, finishes or gives up; device B meanwhile writes the order's notes,
// and receives the order while A is held inside its commit.
// After every command the stock is added once at most, no audit record or shelf label
// is stored twice, and B's notes are never undone; at the end, finishing the commit adds
// the stock once, records every audit and marks the order received with B's notes kept.
#include "fakes/fake_shopify_store.h"
#include "models/purchasing/supplier_order.h"
#include "platform/document_store/document_store.h"
#include "platform/ids.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/supplier_order_receiving.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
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

// The delivered quantity in bottles: the invoice line's 2 cases times the supplier row's pack of
// 6. Change any of the three and the others must follow, as check() takes a stock of 0 or 12 and
// nothing between or above.
constexpr qint64 kInvoiceCommitBottles = 12;
// Picked by position: RunInvoiceCommit draws from 0 to 3, while ReceiveOrderWhileCommitting draws
// 2 or 3, so the two stock calls must stay last.
const char* const kInvoiceCommitCalls[] = {"UpdateItemCosts", "BulkUpdateProductPrices", "GetInventoryLevels", "MoveInventory"};
const char* const kInvoiceCommitStoreWrites[] = {"supplier_orders/", "price_audit/", "price_label_changes/"};

// Drawn by casting a number from 0 to 5 and printed by using the value as an index, so the order
// here must match kInvoiceCommitFaultNames, and a new fault needs a name and a wider draw in
// RunInvoiceCommit.
enum class InvoiceCommitFault { none, lostAnswer, refusal, killBefore, killAfter, storeWrite };
const char* const kInvoiceCommitFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after", "store write refused"};

// Empty on purpose of the commands' shape: what has happened is kept in InvoiceCommitWorld, so a
// command decides inside run() whether it applies, and check() judges the stored data instead of
// comparing it with a model.
struct InvoiceCommitModel {};

// The two devices with their shop and shared store, plus what the commands have done so far. One
// plan is made at the start and reused by each commit, so a repeat carries on the same operation;
// commands change the world and then call check().
struct InvoiceCommitWorld {
    std::unique_ptr<test::ShopDevices> devices;
    QString location, gin, orderId;
    QList<SupplierProduct> rows;
    InvoiceCommitPlan plan;
    // Empty until device B first writes notes; from then on check() demands exactly the last text
    // written.
    std::optional<QString> notes;
    bool givenUp = false;
    // Set by ended() when a commit ends without a failure and never cleared, so check() holds
    // later commands to the full result as well.
    bool finished = false;

    InvoiceCommitWorld()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("supplier_catalogue")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        location = shop.addLocation(QStringLiteral("Shop"));
        gin = shop.product(shop.addProduct(QStringLiteral("Hedgerow Gin 70cl"), {QStringLiteral("20.00")})).variantIds[0];
        // Starting from zero lets added() read the shop's stock level directly as the quantity
        // this import added.
        shop.stock(shop.variant(gin).itemId, location, 0);
        SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("s1"), .priceListId = QStringLiteral("pl1"),
            .supplierName = QStringLiteral("Hedgerow Gin"), .supplierCode = QStringLiteral("HG1"), .price = 60, .packSize = 6});
        // The link to the shop's variant must be set before the row is copied into rows, the
        // catalogue and the invoice line, as those copies would not see a later change.
        row.shopifyVariantId = gin;
        rows = {row};
        await(devices->device(0).notifier(supplierCatalogueProvider).addProducts(rows));
        SupplierOrder order = SupplierOrder::create(
            {{std::nullopt, gin, QStringLiteral("Hedgerow Gin"), std::nullopt, std::nullopt, 2, 66.0, 6}}, "s1", devices->now());
        // Set before toMap() stores the order, so the shared store holds a sent order that is
        // still to be received.
        order.status = SupplierOrderStatus::sent;
        orderId = order.id;
        await(devices->documents().set(devices->collection("supplier_orders") + "/" + order.id, order.toMap()));
        // Both devices load after the product and supplier row exist, because prepare() waits
        // until they show up. The plan below also reads device A's product list, so it has to come
        // after this.
        prepare(0);
        prepare(1);

        InvoiceCommitAsk ask;
        // Made once for the world: a retry after a lost answer or a restart brings the same id,
        // and GiveUpInvoiceCommit names the operation by it.
        ask.operationId = platform::uuidV4();
        ask.invoiceIdentity = QStringLiteral("number:inv-1");
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Speyside Traders");
        InvoiceLine line{.productName = QStringLiteral("Hedgerow Gin"), .casePrice = 66, .caseQty = 2, .catalogueMatch = row,
            .referenceCaseCost = 60, .currentSellPrice = 20};
        line.updateCostPrice = true;
        line.updateSellPrice = true;
        // Both prices differ from the old ones, the case going from 60 to 66 and the selling price
        // from 20 to 22.5, so the import carries real price changes as well as stock.
        line.overrideSellPrice = 22.5;
        line.receiveStock = true;
        ask.lines = {line};
        // One entry for the single invoice line, sending all 12 bottles to the one location that
        // added() reads.
        ask.allocations = {{{location, kInvoiceCommitBottles}}};
        ask.poMode = PoMode::linkExisting;
        ask.selectedPoId = orderId;
        ask.now = devices->now();
        plan = planInvoiceCommit(ask, rows, devices->device(0).read(allProductsUnfilteredProvider).valueOr({}),
            [] { return platform::uuidV4(); });
    }
    // The device's catalogue of the shop and of the supplier, as a start loads them.
    void prepare(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(productsProvider).downloadAll());
        // A list not loaded yet counts as empty through valueOr, so the wait goes on until the one
        // product of this shop is there.
        RC_ASSERT(processUntil([&] { return device.read(allProductsUnfilteredProvider).valueOr({}).size() == 1; }));
        await(device.notifier(supplierCatalogueProvider).refresh());
        RC_ASSERT(processUntil([&] { return !device.read(supplierCatalogueProvider).isEmpty(); }));
    }
    qint64 added() { return devices->shop().item(devices->shop().variant(gin).itemId).levels[location].available; }
    QList<platform::DocumentSnapshot> stored(const QString& collection)
    {
        return await(devices->documents().get(platform::Query(devices->collection(collection)))).documents;
    }
    // Read from the shared store itself, not from a device's copy, so check() sees what both
    // devices have really written.
    QVariantMap order() { return await(devices->documents().get(devices->collection("supplier_orders") + "/" + orderId)).data; }
    // Commits on device A (or finishes its unfinished commit); `failure` holds its
    // failure, if any, once the work given back has ended.
    std::shared_ptr<const bool> startCommit(std::shared_ptr<QString> failure)
    {
        // The coroutine takes what it needs as parameters, not captures: the lambda object is gone
        // once this statement ends, while the plan and the failure pointer are copied into the
        // coroutine and live as long as it does.
        return devices->start(
            [](state::ProviderContainer& device, InvoiceCommitPlan plan, std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    InvoiceImportCommit commit(device);
                    // This moves the coroutine's own copy, so the world's plan stays whole for the
                    // next commit.
                    co_await commit.run(std::move(plan), {});
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                }
            }(devices->device(0), plan, failure));
    }
    void ended(const QString& failure)
    {
        if (!failure.isEmpty())
            RC_LOG() << "device A: " << failure.toStdString() << "\n";
        else
            finished = true;
    }
    // Commits on device A until it ends or the kill waited for strikes; then starts the
    // killed device again. Gives the failure.
    QString commit()
    {
        // Shared with the running task, which can still be suspended when a kill or a failed wait
        // ends this call.
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = startCommit(failure);
        // A killed commit may never report its end, so the wait also stops on the kill.
        RC_ASSERT(processUntil([&] { return *done || devices->killed(); }, 30000));
        if (*done)
            ended(*failure);
        // Read before the faults are cleared, so that the decision to restart rests on this
        // commit's own kill.
        const bool killed = devices->killed();
        // A fault whose call or write was never reached would otherwise stay armed and strike a
        // later command.
        devices->clearFaults();
        if (killed) {
            devices->restart(0);
            prepare(0);
        }
        // Empty text alone does not prove success, since a commit cut off by a kill leaves it
        // empty too; finished is the flag to trust for that.
        return *failure;
    }
    void check()
    {
        const qint64 stock = added();
        // Stock goes in whole or not at all: 12 is one delivery, and 24 would mean a retry or the
        // other device had added it again.
        RC_ASSERT(stock == 0 || stock == kInvoiceCommitBottles);
        // Fewer records than planned are fine while a commit is part-way; more would mean that a
        // retry stored one again under a new id.
        RC_ASSERT(stored(QStringLiteral("price_audit")).size() <= plan.audits.size());
        RC_ASSERT(stored(QStringLiteral("price_label_changes")).size() <= plan.labels.size());
        const QVariantMap now = order();
        if (notes)
            RC_ASSERT(now.value(QStringLiteral("notes")).toString() == *notes);
        // Holds the order of the work even for an unfinished commit: the order may not read as
        // received while its stock is missing.
        if (now.value(QStringLiteral("status")).toString() == QLatin1String("received"))
            RC_ASSERT(stock == kInvoiceCommitBottles);
        if (finished) {
            RC_ASSERT(stock == kInvoiceCommitBottles);
            RC_ASSERT(stored(QStringLiteral("price_audit")).size() == plan.audits.size());
            RC_ASSERT(now.value(QStringLiteral("status")).toString() == QLatin1String("received"));
        }
    }
};

using InvoiceCommitCommand = rc::state::Command<InvoiceCommitModel, InvoiceCommitWorld>;

// RapidCheck narrows inRange at small sizes, which would favour the first entries in early runs;
// the fixed nominal size opens the full range each time. The upper bound is left out, so (0, 6)
// gives 0 to 5.
int invoiceCommitPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

// The picks are drawn when the command is built, so run() and show() agree on them. Both a call
// and a store write are drawn, and the fault decides which one, if either, is used.
struct RunInvoiceCommit : InvoiceCommitCommand {
    InvoiceCommitFault fault = InvoiceCommitFault(invoiceCommitPick(0, 6));
    const char* call = kInvoiceCommitCalls[invoiceCommitPick(0, 4)];
    const char* write = kInvoiceCommitStoreWrites[invoiceCommitPick(0, 3)];
    void run(const InvoiceCommitModel&, InvoiceCommitWorld& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        switch (fault) {
        case InvoiceCommitFault::none: break;
        case InvoiceCommitFault::lostAnswer: devices.loseAnswer(call); break;
        case InvoiceCommitFault::refusal: devices.refuse(call, "Refused by the state machine"); break;
        // The flag separates the two kills: false strikes before the named call, true after it.
        case InvoiceCommitFault::killBefore: devices.killAt(call, false); break;
        case InvoiceCommitFault::killAfter: devices.killAt(call, true); break;
        case InvoiceCommitFault::storeWrite: devices.refuseStoreWrite(0, QString::fromLatin1(write)); break;
        }
        const QString failure = shop.commit();
        // Once given up, the operation must be refused with a message; a commit that went through,
        // or was killed on its way, would leave the text empty and fail here.
        if (shop.givenUp)
            RC_ASSERT(!failure.isEmpty());
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Commit(" << kInvoiceCommitFaultNames[int(fault)];
        if (fault == InvoiceCommitFault::storeWrite)
            os << " at " << write;
        else if (fault != InvoiceCommitFault::none)
            os << " at " << call;
        os << ")";
    }
};

struct EditOrderNotes : InvoiceCommitCommand {
    int text = invoiceCommitPick(0, 1000);
    void run(const InvoiceCommitModel&, InvoiceCommitWorld& shop) const override
    {
        const QString notes = QStringLiteral("Driver calls ahead %1").arg(text);
        state::ProviderContainer& b = shop.devices->device(1);
        const QString path = shop.devices->collection("supplier_orders") + "/" + shop.orderId;
        // Updates the notes field alone through device B's own store, so a commit on A that wrote
        // back an older copy of the whole order would be caught by check().
        await(b.read(documentStoreProvider)->update(path, {{QStringLiteral("notes"), notes}}));
        shop.notes = notes;
        shop.check();
    }
    void show(std::ostream& os) const override { os << "EditOrderNotes(device B, " << text << ")"; }
};

// Device B receives the linked order while A is held inside its commit (at its claim's
// write to the shared store, before the store sees it, or at a stock call, its answer
// held): the delivery is added once, by whichever gets to it.
struct ReceiveOrderWhileCommitting : InvoiceCommitCommand {
    bool atClaim = *rc::gen::arbitrary<bool>();
    const char* call = kInvoiceCommitCalls[invoiceCommitPick(2, 4)];
    void run(const InvoiceCommitModel&, InvoiceCommitWorld& shop) const override
    {
        test::ShopDevices& devices = *shop.devices;
        if (atClaim)
            devices.holdStoreWrite(0, QStringLiteral("work_claims"));
        else
            devices.holdAt(call);
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = shop.startCommit(failure);
        // A may end without reaching the hold, for example when its commit was already finished or
        // given up.
        RC_ASSERT(processUntil([&] { return *done || devices.holding(); }, 30000));
        // Lifts a hold that caught nothing, so it cannot catch device B's own stock call or a
        // later command.
        if (*done)
            devices.release();
        const std::shared_ptr<const bool> received = devices.start(
            [](state::ProviderContainer& device, QString id, QString location) -> QCoro::Task<> {
                try {
                    co_await order_receiving::receive(device, id, location, QStringLiteral("Received from Speyside"));
                } catch (const std::exception& e) {
                    // A refusal is a fair outcome for B, as A may have the delivery first, so it
                    // is logged and the stock check decides.
                    RC_LOG() << "device B: " << errorMessage(e).toStdString() << "\n";
                }
            }(devices.device(1), shop.orderId, shop.location));
        RC_ASSERT(processUntil([&] { return *received; }, 30000));
        // Checked while A may still be held, so a half-done state between the two devices counts
        // as well as the final one.
        shop.check();
        devices.release();
        RC_ASSERT(processUntil([&] { return *done; }, 30000));
        shop.ended(*failure);
        if (shop.givenUp)
            RC_ASSERT(!failure->isEmpty());
        shop.check();
    }
    void show(std::ostream& os) const override
    {
        os << "ReceiveOrderWhileCommitting(device A held at " << (atClaim ? "its claim" : call) << ")";
    }
};

struct GiveUpInvoiceCommit : InvoiceCommitCommand {
    void run(const InvoiceCommitModel&, InvoiceCommitWorld& shop) const override
    {
        state::ProviderContainer& a = shop.devices->device(0);
        InvoiceImportCommit commit(a);
        // With nothing unfinished, whether never started or already finished, there is nothing to
        // give up, and givenUp stays false so the end of the test still demands a full commit.
        if (!commit.unfinished(QStringLiteral("s1")).isEmpty()) {
            await(commit.giveUp(shop.plan.operationId, QStringLiteral("given up by the state machine")));
            shop.givenUp = true;
        }
        RC_ASSERT(commit.unfinished(QStringLiteral("s1")).isEmpty());
        shop.check();
    }
    void show(std::ostream& os) const override { os << "GiveUp(device A)"; }
};

// Restarts A between commands, with no commit running, so an unfinished one has to be picked up
// from what the device kept on disk.
struct RestartInvoiceCommitter : InvoiceCommitCommand {
    void run(const InvoiceCommitModel&, InvoiceCommitWorld& shop) const override
    {
        shop.devices->restart(0);
        shop.prepare(0);
        shop.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device A)"; }
};

// Each case builds its own world and runs random commands on it. RunInvoiceCommit is listed twice
// to be drawn twice as often as each other command, 2 times in 6.
TEST(InvoiceCommitStateMachine, StockAndRecordsAreWrittenOnceAndAnotherDevicesEditStays)
{
    test::checkStateMachine(
        [] {
            InvoiceCommitWorld shop;
            rc::state::check(InvoiceCommitModel{}, shop,
                rc::state::gen::execOneOfWithArgs<RunInvoiceCommit, RunInvoiceCommit, EditOrderNotes, ReceiveOrderWhileCommitting, GiveUpInvoiceCommit,
                    RestartInvoiceCommitter>());
            // Without faults, finishing a commit not given up writes everything once.
            if (!shop.finished && !shop.givenUp)
                shop.commit();
            shop.check();
            // A given-up import may rightly end with no stock added, so the full result is
            // demanded only of the others.
            if (!shop.givenUp) {
                RC_ASSERT(shop.finished);
                RC_ASSERT(shop.added() == kInvoiceCommitBottles);
            }
        },
        test::StateMachineRuns{40, 8});
}

} // namespace
