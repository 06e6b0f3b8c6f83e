// Supplier mappings and their backups in the online store as a state machine: two
// devices map catalogue rows to shop products and back everything up, meet lost
// answers, refusals and kills at the backup writes (with a start again on the same
// disk) and refused writes of the rows, finish or give up what is left open. After
// every command no backup holds an entry twice or a variant of another product; once
// no operation is open on either device every product's backup holds exactly the
// store's active rows mapped to it, whichever device mapped them.
#include "models/online_store/supplier_mapping_entry.h"
#include "platform/error.h"
#include "providers/operation_journal.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/mapping_backup_road.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"
#include "fakes/fake_shopify_store.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QHash>
#include <QSet>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr int kMappers = 2;
constexpr int kBackupRows = 4;
constexpr int kBackupProducts = 3;
const QString kBackupSupplier = QStringLiteral("islay");
const QString kBackupKey = QStringLiteral("custom.supplierMappings");

enum class BackupFault { none, lostAnswer, refusal, killBefore, killAfter, refusedRows };
const char* const kBackupFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after", "refused rows"};

struct BackupModel {};

struct BackupWorld {
    std::unique_ptr<test::ShopDevices> devices;
    QStringList products;
    QHash<QString, QString> variantOf; // product → its variant
    int killedDevice = -1;

    BackupWorld()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("supplier_catalogue"), QStringLiteral("products_cache"), QStringLiteral("suggestion_cache")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        for (int p = 0; p < kBackupProducts; ++p) {
            const QString id = devices->shop().addProduct(QStringLiteral("Malt %1").arg(p));
            products.append(id);
            variantOf.insert(id, devices->shop().product(id).variantIds.first());
        }
        QList<SupplierProduct> rows;
        for (int r = 0; r < kBackupRows; ++r) {
            rows << SupplierProduct::create({.supplierId = kBackupSupplier, .priceListId = QStringLiteral("pl"),
                .supplierName = QStringLiteral("Islay %1").arg(r), .supplierCode = QStringLiteral("I%1").arg(r), .price = 20.0 + r});
            rows.last().id = QStringLiteral("row%1").arg(r);
        }
        await(devices->device(0).notifier(supplierCatalogueProvider).addProducts(rows));
        for (int i = 0; i < kMappers; ++i)
            settle(i);
    }
    // The device's list holds every row of the store, and what the device carries on at
    // its start has ended. The faults a command arms strike the next matching request
    // of any device, and a kill restarts the device the command names: a device still
    // carrying on an operation in the background would take them in its place, stay
    // live waiting for an answer that never comes, and hold its turn for good.
    void settle(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(supplierCatalogueProvider).refresh());
        RC_ASSERT(processUntil([&] { return device.read(supplierCatalogueProvider).size() == kBackupRows; }, 10000));
        // Each open operation's turn comes after the one its start took: one already
        // carried on ends at once, one still open is carried on here.
        await(MappingBackupRoad(device).resumeAll());
    }
    // Runs the work on the device until it ends or the kill waited for strikes; then
    // starts the killed device again. Gives whether it ended without a failure.
    bool run(int i, std::function<QCoro::Task<>(state::ProviderContainer&)> work)
    {
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<>(state::ProviderContainer&)> work,
                std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await work(device);
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                    if (failure->isEmpty())
                        *failure = QStringLiteral("failed");
                }
            }(devices->device(i), std::move(work), failure));
        RC_ASSERT(processUntil([&] { return *done || devices->killed(); }, 30000));
        if (devices->killed() && !*done) {
            devices->clearFaults();
            devices->restart(i);
            settle(i);
            return false;
        }
        devices->clearFaults();
        if (!failure->isEmpty())
            RC_LOG() << "device " << i << ": " << failure->toStdString() << "\n";
        return failure->isEmpty();
    }
    QList<OperationEntry> open(int i) { return MappingBackupRoad(devices->device(i)).unfinished(); }
    // What the store's rows say each product's backup holds.
    QHash<QString, QSet<QString>> storedTruth()
    {
        QHash<QString, QSet<QString>> truth;
        const platform::QuerySnapshot rows
            = await(devices->documents().get(platform::Query(devices->collection(QStringLiteral("supplier_catalogue")))));
        for (const platform::DocumentSnapshot& doc : rows.documents) {
            const SupplierProduct row = SupplierProduct::fromMap(doc.data);
            if (!row.archived && row.shopifyProductId && row.shopifyVariantId)
                truth[*row.shopifyProductId].insert(row.supplierCode.value_or(QString()) + u'>' + *row.shopifyVariantId);
        }
        return truth;
    }
    QList<SupplierMappingEntry> backupOf(const QString& product)
    {
        const auto& metafields = devices->shop().product(product).metafields;
        const auto held = metafields.constFind(kBackupKey);
        return held == metafields.constEnd() ? QList<SupplierMappingEntry>() : SupplierMappingEntry::listFromJson(held->value);
    }
    void check()
    {
        for (const QString& product : products) {
            QSet<QString> seen;
            for (const SupplierMappingEntry& entry : backupOf(product)) {
                RC_ASSERT(entry.s == kBackupSupplier);
                RC_ASSERT(entry.v == variantOf.value(product));
                RC_ASSERT(!seen.contains(entry.code));
                seen.insert(entry.code);
            }
        }
        for (int i = 0; i < kMappers; ++i) {
            if (!open(i).isEmpty())
                return;
        }
        const QHash<QString, QSet<QString>> truth = storedTruth();
        for (const QString& product : products) {
            QSet<QString> held;
            for (const SupplierMappingEntry& entry : backupOf(product))
                held.insert(entry.code + u'>' + entry.v);
            // A product never written holds no backup; one written holds the truth.
            RC_ASSERT(held == truth.value(product));
        }
    }
    void arm(int device, BackupFault fault)
    {
        switch (fault) {
        case BackupFault::none: break;
        case BackupFault::lostAnswer: devices->loseAnswer(QStringLiteral("MetafieldsSet")); break;
        case BackupFault::refusal: devices->refuse(QStringLiteral("MetafieldsSet"), QStringLiteral("Owner is busy")); break;
        case BackupFault::killBefore: devices->killAt(QStringLiteral("MetafieldsSet"), false); break;
        case BackupFault::killAfter: devices->killAt(QStringLiteral("MetafieldsSet"), true); break;
        case BackupFault::refusedRows: devices->refuseStoreWrite(device, QStringLiteral("/supplier_catalogue/")); break;
        }
    }
};

using BackupCommand = rc::state::Command<BackupModel, BackupWorld>;

int backupPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct MapRow : BackupCommand {
    int device = backupPick(0, kMappers);
    int row = backupPick(0, kBackupRows);
    int product = backupPick(0, kBackupProducts);
    BackupFault fault = BackupFault(backupPick(0, 6));
    void run(const BackupModel&, BackupWorld& world) const override
    {
        const QString productId = world.products.at(product);
        const QString variantId = world.variantOf.value(productId);
        world.arm(device, fault);
        world.run(device, [id = QStringLiteral("row%1").arg(row), productId, variantId](state::ProviderContainer& on) {
            return on.notifier(supplierCatalogueProvider).saveMappingBulk({{id, productId, variantId}});
        });
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Map(device " << device << ", row " << row << " → product " << product << ", " << kBackupFaultNames[int(fault)] << ")";
    }
};

struct BackUpAll : BackupCommand {
    int device = backupPick(0, kMappers);
    BackupFault fault = BackupFault(backupPick(0, 5));
    void run(const BackupModel&, BackupWorld& world) const override
    {
        world.arm(device, fault);
        world.run(device, [](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(supplierCatalogueProvider).backupAllMappingsToShopify();
        });
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "BackUpAll(device " << device << ", " << kBackupFaultNames[int(fault)] << ")";
    }
};

struct FinishBackups : BackupCommand {
    int device = backupPick(0, kMappers);
    void run(const BackupModel&, BackupWorld& world) const override
    {
        RC_ASSERT(world.run(device, [](state::ProviderContainer& on) { return MappingBackupRoad(on).resumeAll(); }));
        RC_ASSERT(world.open(device).isEmpty());
        world.check();
    }
    void show(std::ostream& os) const override { os << "Finish(device " << device << ")"; }
};

struct GiveUpBackups : BackupCommand {
    int device = backupPick(0, kMappers);
    void run(const BackupModel&, BackupWorld& world) const override
    {
        const std::shared_ptr<OperationJournal> journal = world.devices->device(device).read(operationJournalProvider);
        for (const OperationEntry& entry : world.open(device))
            await(journal->giveUp(entry.kind, entry.id, QStringLiteral("staff"), QStringLiteral("given up by the state machine")));
        RC_ASSERT(world.open(device).isEmpty());
        // What was given up may leave a backup behind the store: the next backup of
        // everything puts it right.
        RC_ASSERT(world.run(device, [](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(supplierCatalogueProvider).backupAllMappingsToShopify();
        }));
        world.check();
    }
    void show(std::ostream& os) const override { os << "GiveUp(device " << device << ")"; }
};

struct RestartMapper : BackupCommand {
    int device = backupPick(0, kMappers);
    void run(const BackupModel&, BackupWorld& world) const override
    {
        world.devices->restart(device);
        world.settle(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(MappingBackupStateMachine, TwoDevicesLeaveEveryBackupAsTheStoreMapsIt)
{
    test::checkStateMachine(
        [] {
            BackupWorld world;
            rc::state::check(BackupModel{}, world,
                rc::state::gen::execOneOfWithArgs<MapRow, MapRow, MapRow, BackUpAll, FinishBackups, GiveUpBackups, RestartMapper>());
            // Without faults, finishing on each device ends every open operation and
            // leaves every backup as the store maps it.
            for (int i = 0; i < kMappers; ++i) {
                RC_ASSERT(world.run(i, [](state::ProviderContainer& on) { return MappingBackupRoad(on).resumeAll(); }));
                RC_ASSERT(world.open(i).isEmpty());
            }
            world.check();
        },
        test::StateMachineRuns{30, 8});
}

} // namespace
