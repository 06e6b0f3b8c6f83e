// Importing suppliers' price lists as a state machine: two devices import new lists and
// re-import a mapped list, meet lost answers, refusals and kills at the store's writes
// (the catalogue rows, the supplier's entry, the price changes) with a start again on
// the same disk, finish or give up unfinished imports, and edit the supplier's contact.
// After every command no entry, row or price change is stored twice, every finished
// import's entry and rows are stored, and no contact edit is undone; at the end,
// finishing every open import leaves none open.
#include "models/suppliers/supplier.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "providers/operation_journal.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/price_sheet_import.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "support/commit_fault_store.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QHash>
#include <QSet>

#include <map>
#include <memory>
#include <vector>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

constexpr int kImporters = 2;
const QString kSheetSupplier = QStringLiteral("speyside");
// Stored at setup with its rows, so a re-import has something to meet; check() wants its entry on
// the supplier after every command.
const QString kMappedList = QStringLiteral("pl1");
// Path fragments that tell the faulty store which write to strike. Commands index this with
// sheetPick(0, 3), whose upper bound must follow the number of entries.
const char* const kSheetWrites[] = {"/supplier_catalogue/", "/suppliers/", "/price_audit/"};

using SheetFault = test::CommitFault;
using SheetFaultyStore = test::CommitFaultStore;
// Indexed by int(fault), so the names must stand in the order of the enum's values.
const char* const* const kSheetFaultNames = test::kCommitFaultNames;

// Empty on purpose: with no state and no preconditions the commands may come in any order, and
// what is expected is kept in SheetImports beside the devices.
struct SheetModel {};

// The devices under test together with what the commands expect of them. The store options capture
// this object, so it must stay where it was built while the devices live.
struct SheetImports {
    // One flag for the stores of both devices: it can't tell whose kill struck, so run() works one
    // device at a time and takes a kill to be that device's.
    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::map<QString, std::shared_ptr<SheetFaultyStore>> stores; // by device id, the live start's
    // Every start's, stopped or live: their kills' waits end as the devices go.
    std::vector<std::shared_ptr<SheetFaultyStore>> everyStart;
    // Declared after the flag and the stores, hence destroyed before them: endKills can still walk
    // everyStart while the devices go.
    std::unique_ptr<test::ShopDevices> devices;
    // The import each device's page holds after a failure, Import carrying it on.
    std::optional<PriceSheetImportPlan> held[kImporters];
    // Kept from the moment of planning, so that check() knows which entry and rows a finished
    // operation owes even when the device forgot its plan.
    QHash<QString, PriceSheetImportPlan> plans; // every import asked for, by operation
    // Only grows: an import once seen done in a journal is held against the store by every later
    // check.
    QSet<QString> finished;
    // The name the last edit saved; empty until the first edit, and then check() asks nothing of
    // the contact.
    std::optional<QString> contact;
    // Counts import asks and contact edits alike, which keeps file names, supplier codes, changed
    // prices and contact names from repeating within one run.
    int asked = 0;

    SheetImports()
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("supplier_catalogue"), QStringLiteral("products_cache"), QStringLiteral("suggestion_cache")};
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        options.wrapStore = [this](std::shared_ptr<platform::DocumentStore> own, const QString& deviceId) {
            auto store = std::make_shared<SheetFaultyStore>(std::move(own), killed);
            // A later start replaces the entry, so arm() and disarm() reach the live store, while
            // everyStart below keeps the older ones for their waits to be ended.
            stores[deviceId] = store;
            everyStart.push_back(store);
            return std::shared_ptr<platform::DocumentStore>(store);
        };
        options.endKills = [this] {
            for (const auto& store : everyStart)
                store->stop();
        };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        Supplier supplier;
        supplier.id = kSheetSupplier;
        supplier.name = QStringLiteral("Speyside Traders");
        supplier.priceLists = {PriceListRef::create(QString(), QStringLiteral("March"), kMappedList)};
        state::ProviderContainer& first = devices->device(0);
        await(first.notifier(suppliersProvider).listed());
        await(first.notifier(suppliersProvider).add(supplier));
        QList<SupplierProduct> rows;
        // M0 to M5 at 10 to 15. A re-import brings only M0 to M3, so M4 and M5 are missing from it
        // and can come back as rows gone.
        for (int i = 0; i < 6; ++i)
            rows << row(kMappedList, QStringLiteral("M%1").arg(i), 10.0 + i);
        // M0 alone is tied to a variant, and it is also the one row whose price a re-import
        // changes, so a stored price change can be told by its variant.
        rows[0].shopifyProductId = QStringLiteral("P0");
        rows[0].shopifyVariantId = QStringLiteral("V0");
        await(first.notifier(supplierCatalogueProvider).addProducts(rows));
        for (int i = 0; i < kImporters; ++i)
            settle(i);
    }
    static SupplierProduct row(const QString& list, const QString& code, double price)
    {
        return SupplierProduct::create(
            {.supplierId = kSheetSupplier, .priceListId = list, .supplierName = "Malt " + code, .supplierCode = code, .price = price});
    }
    // The device has the supplier on its list.
    void settle(int i)
    {
        state::ProviderContainer& device = devices->device(i);
        await(device.notifier(suppliersProvider).listed());
        RC_ASSERT(processUntil([&] { return supplierOn(device).has_value(); }, 10000));
    }
    // Gives a copy, or nothing while the device's list has not brought the supplier yet; settle()
    // polls it for that reason.
    static std::optional<Supplier> supplierOn(state::ProviderContainer& device)
    {
        for (const Supplier& s : device.read(suppliersProvider))
            if (s.id == kSheetSupplier)
                return s;
        return std::nullopt;
    }
    SheetFaultyStore& store(int i) { return *stores.at(QStringLiteral("till-%1").arg(i + 1)); }
    // Builds what a parsed file would give. With asked at 3, a re-import has M0 at 23 and M1 to M3
    // at 11 to 13 as stored at setup, while a new list is list-3.csv with N3-0 at 30 and N3-1 at
    // 31.
    PriceSheetImportAsk ask(int i, bool reimport)
    {
        PriceSheetImportAsk ask;
        ask.supplier = supplierOn(devices->device(i)).value_or(Supplier());
        ask.supplier.id = kSheetSupplier;
        ++asked;
        if (reimport) {
            ask.priceListId = kMappedList;
            // M0 costs at least 21 and more with each ask, so it differs from the 10 of setup and
            // from every earlier re-import: each one carries a real price change.
            for (int r = 0; r < 4; ++r)
                ask.result.products << row(kMappedList, QStringLiteral("M%1").arg(r), r == 0 ? 20.0 + asked : 10.0 + r);
        } else {
            ask.fileName = QStringLiteral("list-%1.csv").arg(asked);
            // These rows name no list, since a new list has no id before the import is planned;
            // check() takes the id from the plan.
            for (int r = 0; r < 2; ++r)
                ask.result.products << row(QString(), QStringLiteral("N%1-%2").arg(asked).arg(r), 30.0 + r);
        }
        ask.result.successCount = ask.result.products.size();
        ask.parsingTemplate.supplierId = kSheetSupplier;
        return ask;
    }
    // Runs the work on the device until it ends or the kill waited for strikes; then
    // starts the killed device again. Gives whether it ended without a failure. Work a
    // kill left waiting ends as the devices go.
    bool run(int i, std::function<QCoro::Task<>(state::ProviderContainer&)> work)
    {
        // Shared with the coroutine, because work that a kill left waiting outlives this call and
        // may still write its failure.
        auto failure = std::make_shared<QString>();
        // The lambda captures nothing and takes all as parameters: a coroutine copies its
        // parameters into its frame, whereas captures would die with the temporary lambda at the
        // end of this statement.
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<>(state::ProviderContainer&)> work,
                std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await work(device);
                } catch (const std::exception& e) {
                    *failure = errorMessage(e);
                    // An empty text means success below, so an exception without a message needs
                    // one of its own.
                    if (failure->isEmpty())
                        *failure = QStringLiteral("failed");
                }
            }(devices->device(i), std::move(work), failure));
        RC_ASSERT(processUntil([&] { return *done || *killed; }, 30000));
        // A fault that met no matching write must not stay armed, or it would strike a later
        // command's write that nobody expects to fail.
        store(i).disarm();
        // The flag is cleared before the new start: left set, it would end the next wait at once
        // and pass for another kill. The held plan goes too, as a page's memory dies with its
        // process; the import can then be carried on only from the journal.
        if (*killed) {
            *killed = false;
            held[i].reset();
            restart(i);
            return false;
        }
        // Logged and not asserted: refusals and lost answers are expected here, and it is check()
        // that judges what they left in the store.
        if (!failure->isEmpty())
            RC_LOG() << "device " << i << ": " << failure->toStdString() << "\n";
        return failure->isEmpty();
    }
    void restart(int i)
    {
        devices->restart(i);
        settle(i);
    }
    // Imports and archives every row gone; the operation ends.
    static QCoro::Task<> carryOn(state::ProviderContainer& device, std::optional<PriceSheetImportPlan> plan, QString id)
    {
        PriceSheetImporter importer(device);
        PriceSheetImportOutcome outcome;
        if (plan)
            outcome = co_await importer.import(*plan);
        else
            outcome = co_await importer.resume(id);
        QStringList gone;
        for (const SupplierProduct& r : outcome.gone)
            gone << r.id;
        // Rows reported gone leave the import one more step, under the same operation id; with
        // none gone there is nothing to settle.
        if (!gone.isEmpty())
            co_await importer.settleArchive(outcome.operationId, gone);
    }
    // Goes by the journal and not by what run() returned, so an import that ended although its
    // caller saw a failure is counted as well. Repeated notes of one id are harmless in a set.
    void noteEnded(int i)
    {
        for (const OperationEntry& entry : devices->device(i).read(operationJournalProvider)->entriesOf(PriceSheetImportPlan::kJournalKind))
            if (entry.state == OperationEntry::State::done)
                finished.insert(entry.id);
    }
    QList<platform::DocumentSnapshot> stored(const QString& collection)
    {
        return await(devices->documents().get(platform::Query(devices->collection(collection)))).documents;
    }
    // Compares the stored documents with what the commands expect. The journals are read first, so
    // that an import finished by the latest command is already held to its entry and rows.
    void check()
    {
        for (int i = 0; i < kImporters; ++i)
            noteEnded(i);
        const platform::DocumentSnapshot supplierDoc =
            await(devices->documents().get(devices->collection(QStringLiteral("suppliers")) + "/" + kSheetSupplier));
        RC_ASSERT(supplierDoc.exists);
        const Supplier supplier = Supplier::fromMap(supplierDoc.data);
        QSet<QString> entries;
        for (const PriceListRef& ref : supplier.priceLists) {
            RC_ASSERT(!entries.contains(ref.id));
            entries.insert(ref.id);
        }
        RC_ASSERT(entries.contains(kMappedList));
        // Catches an import that writes the supplier back from a copy older than the last contact
        // edit.
        if (contact) {
            RC_ASSERT(supplier.ordersContact.has_value());
            RC_ASSERT(supplier.ordersContact->name == contact);
        }
        // Archived rows are left out, so an archived row may share list and code with a live one.
        // A count starts at 0: the first live "pl1/M0" makes it 1, a second makes it 2 and fails.
        QHash<QString, int> rows; // list and code of every row not archived
        for (const platform::DocumentSnapshot& doc : stored(QStringLiteral("supplier_catalogue"))) {
            if (doc.data.value(QStringLiteral("archived")).toBool())
                continue;
            const QString key = doc.data.value(QStringLiteral("priceListId")).toString() + u'/'
                + doc.data.value(QStringLiteral("supplierCode")).toString();
            RC_ASSERT(++rows[key] == 1);
        }
        for (const QString& id : std::as_const(finished)) {
            const PriceSheetImportPlan& plan = plans.value(id);
            // A plan without a new entry adds no list to the supplier, so only its rows are looked
            // for.
            if (plan.newEntry)
                RC_ASSERT(entries.contains(plan.newEntry->id));
            // Exactly one live row: 0 means the import lost it, 2 that it was stored twice.
            for (const SupplierProduct& r : plan.rows)
                RC_ASSERT(rows.value(plan.priceListId + u'/' + r.supplierCode.value_or(QString())) == 1);
        }
        // One import may change several variants and one variant may change in several imports, so
        // only the pair must be unique: a retried re-import may not record V0 again under its
        // session.
        QSet<QString> changes;
        for (const platform::DocumentSnapshot& doc : stored(QStringLiteral("price_audit"))) {
            const QString key = doc.data.value(QStringLiteral("importSessionId")).toString() + u'/'
                + doc.data.value(QStringLiteral("shopifyVariantId")).toString();
            RC_ASSERT(!changes.contains(key));
            changes.insert(key);
        }
    }
    // Reads the device's own journal, so an import left open on one device is finished or given up
    // there and not by the other.
    QList<OperationEntry> open(int i)
    {
        return PriceSheetImporter(devices->device(i)).unfinishedFor(kSheetSupplier);
    }
};

using SheetCommand = rc::state::Command<SheetModel, SheetImports>;

// The upper bound is exclusive: sheetPick(0, 2) gives 0 or 1. RapidCheck narrows inRange at small
// sizes, so the nominal size is set to keep the whole range open from the first cases on.
int sheetPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

// Asks for an import, or carries on the one held after a failure. In the second case the reimport
// pick has no effect, as the plan is already made.
struct ImportSheet : SheetCommand {
    int device = sheetPick(0, kImporters);
    bool reimport = sheetPick(0, 2) == 1;
    SheetFault fault = SheetFault(sheetPick(0, 5));
    const char* write = kSheetWrites[sheetPick(0, 3)];
    void run(const SheetModel&, SheetImports& world) const override
    {
        std::optional<PriceSheetImportPlan>& held = world.held[device];
        if (!held) {
            held = PriceSheetImporter(world.devices->device(device)).plan(world.ask(device, reimport));
            // Noted before any write is tried, so that a kill during the import can't leave an
            // operation check() knows nothing of.
            world.plans.insert(held->operationId, *held);
        }
        // A copy, since run() empties the held plan when a kill strikes.
        const PriceSheetImportPlan plan = *held;
        world.store(device).arm(QString::fromLatin1(write), fault);
        // Cleared on success, so the next import is a new one. After a plain failure the plan
        // stays and is carried on under the same operation id.
        if (world.run(device, [plan](state::ProviderContainer& on) { return SheetImports::carryOn(on, plan, plan.operationId); }))
            world.held[device].reset();
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Import(device " << device << (reimport ? ", the mapped list" : ", a new list") << ", "
           << kSheetFaultNames[int(fault)] << " at " << write << ")";
    }
};

// Finishes the device's open imports by id alone, as after a start that remembers no plan. The
// fault is armed anew for each, so finishing can itself fail and leave an import open for later.
struct FinishSheets : SheetCommand {
    int device = sheetPick(0, kImporters);
    SheetFault fault = SheetFault(sheetPick(0, 5));
    const char* write = kSheetWrites[sheetPick(0, 3)];
    void run(const SheetModel&, SheetImports& world) const override
    {
        // The list is a copy, so the loop goes on with the remaining ids even when a kill restarts
        // the device midway.
        for (const OperationEntry& entry : world.open(device)) {
            world.store(device).arm(QString::fromLatin1(write), fault);
            // The held plan may belong to the operation just ended; an import still open can be
            // reached through the journal without it.
            if (world.run(device, [id = entry.id](state::ProviderContainer& on) { return SheetImports::carryOn(on, std::nullopt, id); }))
                world.held[device].reset();
            world.check();
        }
    }
    void show(std::ostream& os) const override
    {
        os << "Finish(device " << device << ", " << kSheetFaultNames[int(fault)] << " at " << write << ")";
    }
};

// Runs with no fault armed, so giving up must succeed and leave the device no open import.
struct GiveUpSheets : SheetCommand {
    int device = sheetPick(0, kImporters);
    void run(const SheetModel&, SheetImports& world) const override
    {
        state::ProviderContainer& on = world.devices->device(device);
        for (const OperationEntry& entry : world.open(device))
            await(PriceSheetImporter(on).giveUp(entry.id, QStringLiteral("given up by the state machine")));
        // Otherwise the next import would carry on the plan of an operation given up.
        world.held[device].reset();
        RC_ASSERT(world.open(device).isEmpty());
        world.check();
    }
    void show(std::ostream& os) const override { os << "GiveUp(device " << device << ")"; }
};

// Edits through one device while imports on either may be unfinished, so a later resume can meet a
// supplier newer than the one its plan was made from.
struct EditSheetContact : SheetCommand {
    int device = sheetPick(0, kImporters);
    void run(const SheetModel&, SheetImports& world) const override
    {
        state::ProviderContainer& on = world.devices->device(device);
        RC_ASSERT(processUntil([&] { return SheetImports::supplierOn(on).has_value(); }, 10000));
        const Supplier before = *SheetImports::supplierOn(on);
        Supplier after = before;
        SupplierContact contact;
        contact.name = QStringLiteral("Contact %1").arg(++world.asked);
        after.ordersContact = contact;
        await(on.notifier(suppliersProvider).update(before, after));
        // Set only once the update has ended without an exception; from here on each check expects
        // this name until the next edit.
        world.contact = contact.name;
        world.check();
    }
    void show(std::ostream& os) const override { os << "EditContact(device " << device << ")"; }
};

// A stop between commands and not inside a write: the plan in memory is lost, while finished and
// open imports must still hold after the new start.
struct RestartImporter : SheetCommand {
    int device = sheetPick(0, kImporters);
    void run(const SheetModel&, SheetImports& world) const override
    {
        world.held[device].reset();
        world.restart(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(PriceSheetImportStateMachine, TwoDevicesNeverDoubleOrLoseAnImportOrUndoAnEdit)
{
    test::checkStateMachine(
        [] {
            SheetImports world;
            // ImportSheet is listed twice to be drawn twice as often, two in six, so that the
            // other commands have imports to act on.
            rc::state::check(SheetModel{}, world,
                rc::state::gen::execOneOfWithArgs<ImportSheet, ImportSheet, FinishSheets, GiveUpSheets, EditSheetContact, RestartImporter>());
            // Without faults, finishing on each device ends every open import.
            for (int i = 0; i < kImporters; ++i) {
                // run() disarms after each use, so no fault is left here and every resume has to
                // succeed.
                for (const OperationEntry& entry : world.open(i))
                    RC_ASSERT(world.run(i, [id = entry.id](state::ProviderContainer& on) { return SheetImports::carryOn(on, std::nullopt, id); }));
                RC_ASSERT(world.open(i).isEmpty());
            }
            world.check();
        },
        test::StateMachineRuns{30, 8});
}

} // namespace
