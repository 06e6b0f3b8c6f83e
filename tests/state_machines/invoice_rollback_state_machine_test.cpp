// An invoice import rolled back as a state machine: device A rolls back an import read
// from a PDF (a selling price, stock of a shop product, one new draft product with
// stock, a payables invoice), meeting lost answers, refusals and kills at the online
// store's calls (with a start again on the same disk); device B meanwhile changes the
// price the import set, or records a payment on the new invoice; and one device is held
// inside its rollback at an online-store call (the store has done it, its answer held
// back) while the other rolls the same import back. After every command
// the stock is taken off once at most and B's price and B's invoice are never undone;
// at the end, finishing the rollback on each device with one open takes the stock off
// once, deletes the draft, puts back the price B left alone and deletes the invoice
// unless B paid it, and leaves no rollback open.
#include "fakes/fake_shopify_store.h"
#include "models/payables/invoice_payment.h"
#include "platform/document_store/document_store.h"
#include "platform/file_storage/local_file_storage.h"
#include "platform/ids.h"
#include "providers/area_registry.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/operation_journal.h"
#include "providers/platform_providers.h"
#include "providers/purchasing/invoice_import_commit.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "registry/application_areas.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr qint64 kRollbackGinBefore = 2;
constexpr qint64 kRollbackGinBottles = 6;
const char* const kRollbackCalls[] = {"GetInventoryLevels", "MoveInventory", "GetVariantPrices", "BulkUpdateProductPrices", "DeleteProduct"};

enum class RollbackFault { none, lostAnswer, refusal, killBefore, killAfter };
const char* const kRollbackFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after"};

struct RollbackModel {};

struct RollbackWorld {
    QTemporaryDir filesDir;
    std::unique_ptr<test::ShopDevices> devices;
    QString location, gin, draftId;
    InvoiceCommitPlan record;
    std::optional<QString> priceOfB;
    bool paidByB = false;
    bool finished = false;
    bool preparedB = false;

    RollbackWorld()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("supplier_catalogue")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(
                fileStorageProvider, std::make_shared<platform::LocalFileStorage>(filesDir.path())),
            state::overrideWithValue(areaRegistryProvider, applicationLogic())};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        location = shop.addLocation(QStringLiteral("Shop"));
        gin = shop.product(shop.addProduct(QStringLiteral("Hedgerow Gin 70cl"), {QStringLiteral("20.00")})).variantIds[0];
        shop.stock(shop.variant(gin).itemId, location, kRollbackGinBefore);
        SupplierProduct row = SupplierProduct::create({.supplierId = QStringLiteral("s1"), .priceListId = QStringLiteral("pl1"),
            .supplierName = QStringLiteral("Hedgerow Gin"), .supplierCode = QStringLiteral("HG1"), .price = 60, .packSize = 6});
        row.shopifyVariantId = gin;
        await(devices->device(0).notifier(supplierCatalogueProvider).addProducts({row}));
        prepare(0);

        InvoiceCommitAsk ask;
        ask.operationId = platform::uuidV4();
        ask.supplierId = QStringLiteral("s1");
        ask.supplierName = QStringLiteral("Speyside Traders");
        InvoiceLine linked{.productName = QStringLiteral("Hedgerow Gin"), .casePrice = 66, .caseQty = 1, .catalogueMatch = row,
            .referenceCaseCost = 60, .currentSellPrice = 20};
        linked.updateSellPrice = true;
        linked.overrideSellPrice = 22.5;
        linked.receiveStock = true;
        InvoiceLine fresh{.productName = QStringLiteral("Kelpie Rum"), .supplierCode = QStringLiteral("KR1"), .casePrice = 72,
            .caseQty = 1, .packSize = 6, .unitSize = QStringLiteral("70cl")};
        fresh.receiveStock = true;
        ask.lines = {linked, fresh};
        ask.allocations = {{{location, kRollbackGinBottles}}, {{location, 3}}};
        ask.isPdf = true;
        ask.hasPdfBytes = true;
        InvoiceExtractResult read;
        read.invoiceNumber = QStringLiteral("INV-9");
        read.totalGross = 100;
        ask.extraction = read;
        ask.now = devices->now();
        state::ProviderContainer& a = devices->device(0);
        const InvoiceCommitPlan plan = planInvoiceCommit(ask, a.read(supplierCatalogueProvider),
            a.read(allProductsUnfilteredProvider).valueOr({}), [] { return platform::uuidV4(); });
        InvoiceImportCommit commit(a);
        record = await(commit.run(plan, {}, QByteArray("%PDF invoice")));
        RC_ASSERT(record.done.createdProducts.size() == 1u);
        RC_ASSERT(record.done.financeInvoiceCreated);
        draftId = record.done.createdProducts[0].productId;
    }
    void prepare(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(productsProvider).downloadAll());
        RC_ASSERT(processUntil([&] { return !device.read(allProductsUnfilteredProvider).valueOr({}).isEmpty(); }));
        RC_ASSERT(processUntil([&] { return !device.read(locationsProvider).valueOr({}).isEmpty(); }));
        await(device.notifier(supplierCatalogueProvider).refresh());
        RC_ASSERT(processUntil([&] { return !device.read(supplierCatalogueProvider).isEmpty(); }));
    }
    qint64 ginStock() { return devices->shop().item(devices->shop().variant(gin).itemId).levels[location].available; }
    bool draftThere()
    {
        const QList<QString>& ids = devices->shop().productIds();
        return ids.contains(draftId);
    }
    QString invoicePath() const { return devices->collection("invoices/") + *record.done.financeInvoiceId; }
    bool invoiceThere() { return await(devices->documents().get(invoicePath())).exists; }
    // Device B's lists, read once before its first rollback.
    void prepareB()
    {
        if (!preparedB)
            prepare(1);
        preparedB = true;
    }
    bool openOn(int i) { return InvoiceImportRollback(devices->device(i)).unfinished(record.operationId).has_value(); }
    static QCoro::Task<> rollBackOn(state::ProviderContainer& device, InvoiceCommitPlan record, std::shared_ptr<QString> failure)
    {
        try {
            InvoiceImportRollback rollback(device);
            co_await rollback.run(std::move(record), {});
        } catch (const std::exception& e) {
            *failure = errorMessage(e);
            if (failure->isEmpty())
                *failure = QStringLiteral("failed");
        }
    }
    // Rolls back on the device (A unless told) or finishes its unfinished rollback, until
    // it ends or the kill waited for strikes; then starts the killed device again. Gives
    // the failure.
    QString rollBack(int i = 0)
    {
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = devices->start(rollBackOn(devices->device(i), record, failure));
        RC_ASSERT(processUntil([&] { return *done || devices->killed(); }, 30000));
        if (!failure->isEmpty())
            RC_LOG() << "device " << i << ": " << failure->toStdString() << "\n";
        else if (*done)
            finished = true;
        const bool killed = devices->killed();
        devices->clearFaults();
        if (killed) {
            devices->restart(i);
            prepare(i);
        }
        return *failure;
    }
    void check()
    {
        const qint64 stock = ginStock();
        RC_ASSERT(stock == kRollbackGinBefore || stock == kRollbackGinBefore + kRollbackGinBottles);
        const QString price = devices->shop().variant(gin).price;
        if (priceOfB)
            RC_ASSERT(price == *priceOfB);
        else
            RC_ASSERT(price == QStringLiteral("22.50") || price == QStringLiteral("20.00"));
        if (paidByB)
            RC_ASSERT(invoiceThere());
        if (finished) {
            RC_ASSERT(stock == kRollbackGinBefore);
            RC_ASSERT(!draftThere());
            RC_ASSERT(price == priceOfB.value_or(QStringLiteral("20.00")));
            RC_ASSERT(invoiceThere() == paidByB);
        }
    }
};

using RollbackCommand = rc::state::Command<RollbackModel, RollbackWorld>;

int rollbackPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct RunRollback : RollbackCommand {
    RollbackFault fault = RollbackFault(rollbackPick(0, 5));
    const char* call = kRollbackCalls[rollbackPick(0, 5)];
    void run(const RollbackModel&, RollbackWorld& world) const override
    {
        if (world.finished)
            return;
        test::ShopDevices& devices = *world.devices;
        // A refused deletion is passed over by design (the draft would stay), and only
        // writes are refused: reads meet lost answers and kills.
        const QLatin1String named(call);
        const bool passedOver = fault == RollbackFault::refusal
            && (named == QLatin1String("DeleteProduct") || named.startsWith(QLatin1String("Get")));
        switch (passedOver ? RollbackFault::none : fault) {
        case RollbackFault::none: break;
        case RollbackFault::lostAnswer: devices.loseAnswer(call); break;
        case RollbackFault::refusal: devices.refuse(call, "Refused by the state machine"); break;
        case RollbackFault::killBefore: devices.killAt(call, false); break;
        case RollbackFault::killAfter: devices.killAt(call, true); break;
        }
        world.rollBack();
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "RollBack(" << kRollbackFaultNames[int(fault)];
        if (fault != RollbackFault::none)
            os << " at " << call;
        os << ")";
    }
};

struct PriceChangedByB : RollbackCommand {
    int pence = rollbackPick(2301, 2399);
    void run(const RollbackModel&, RollbackWorld& world) const override
    {
        const QString price = QString::number(pence / 100) + u'.' + QString::number(pence % 100).rightJustified(2, u'0');
        world.devices->shop().variant(world.gin).price = price;
        world.priceOfB = price;
        world.check();
    }
    void show(std::ostream& os) const override { os << "PriceChangedByB(" << pence << ")"; }
};

struct PaymentRecordedByB : RollbackCommand {
    void run(const RollbackModel&, RollbackWorld& world) const override
    {
        if (world.paidByB || !world.invoiceThere())
            return;
        const InvoicePayment payment = InvoicePayment::create({.amount = 40, .paymentDate = world.devices->now()});
        state::ProviderContainer& b = world.devices->device(1);
        await(b.read(documentStoreProvider)->set(world.invoicePath() + "/payments/" + payment.id, payment.toMap()));
        world.paidByB = true;
        world.check();
    }
    void show(std::ostream& os) const override { os << "PaymentRecordedByB"; }
};

// Both devices inside one rollback: one is held at an online-store call of its rollback
// (the store has done it, its answer held back) while the other rolls the same import
// back; then the held one goes on.
struct RollBackWhileOtherRollsBack : RollbackCommand {
    int held = rollbackPick(0, 2);
    const char* call = kRollbackCalls[rollbackPick(0, 5)];
    void run(const RollbackModel&, RollbackWorld& world) const override
    {
        if (world.finished)
            return;
        world.prepareB();
        test::ShopDevices& devices = *world.devices;
        devices.holdAt(QString::fromLatin1(call));
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done =
            devices.start(RollbackWorld::rollBackOn(devices.device(held), world.record, failure));
        RC_ASSERT(processUntil([&] { return *done || devices.holding(); }, 30000));
        if (*done)
            devices.release();
        world.rollBack(1 - held);
        // Let go before anything is checked, so that a failed check leaves no work held.
        devices.release();
        RC_ASSERT(processUntil([&] { return *done; }, 30000));
        if (failure->isEmpty())
            world.finished = true;
        else
            RC_LOG() << "held device " << held << ": " << failure->toStdString() << "\n";
        world.check();
    }
    void show(std::ostream& os) const override { os << "RollBackWhileOtherRollsBack(held device " << held << " at " << call << ")"; }
};

struct RestartRollingBack : RollbackCommand {
    void run(const RollbackModel&, RollbackWorld& world) const override
    {
        world.devices->restart(0);
        world.prepare(0);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device A)"; }
};

TEST(InvoiceRollbackStateMachine, StockComesOffOnceAndAnotherDevicesPriceAndPaymentStay)
{
    test::checkStateMachine(
        [] {
            RollbackWorld world;
            rc::state::check(RollbackModel{}, world,
                rc::state::gen::execOneOfWithArgs<RunRollback, RunRollback, PriceChangedByB, PaymentRecordedByB,
                    RollBackWhileOtherRollsBack, RestartRollingBack>());
            if (!world.finished)
                world.rollBack();
            RC_ASSERT(world.finished);
            // A rollback the other device finished first is finished here too, or ends.
            for (int i = 0; i < 2; ++i) {
                if (world.openOn(i))
                    RC_ASSERT(world.rollBack(i).isEmpty());
                RC_ASSERT(!world.openOn(i));
            }
            world.check();
        },
        test::StateMachineRuns{30, 8});
}

} // namespace
