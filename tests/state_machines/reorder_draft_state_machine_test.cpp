// One supplier's reorder draft shared by two devices as a state machine: each device
// saves its edits of the draft and presses "Create Order" on the draft it reads (or
// finishes its unfinished order), meeting lost answers, refusals and kills at the
// draft's and the order's writes, with a start again on the same disk, one device held
// inside its press while the other presses, and gives unfinished orders up. After every command no press has made two orders, no draft
// edit two orders but by a press given up, every finished press's order is stored, and the draft is the last edit saved, or gone once
// a press made from that edit has ordered it; at the end, finishing every open order
// leaves none open.
#include "models/purchasing/supplier_order.h"
#include "providers/operation_journal.h"
#include "providers/store_id_provider.h"
#include "providers/purchasing/reorder_order_creation.h"
#include "providers/suppliers/suppliers_provider.h"
#include "support/core/device_fault_stores.h"
#include "support/core/shop_devices.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QHash>
#include <QSet>

#include <memory>

using namespace ravelin;
using test::await;
using test::CommitFault;
using test::processUntil;

namespace {

constexpr int kReorderers = 2;
const QString kDraftSupplier = QStringLiteral("speyside");
const char* const kReorderWrites[] = {"/reorder_drafts/", "/supplier_orders/"};

struct ReorderModel {};

struct ReorderDrafts {
    test::DeviceFaultStores faults;
    std::unique_ptr<test::ShopDevices> devices;
    int edits = 0; // the number of the last edit saved
    int presses = 0;
    // The draft as the last edit saved it (empty: none saved yet).
    QHash<QString, qint64> lastEdit;
    // The edit each press (by its order's id) was made from; the presses that finished.
    QHash<QString, int> pressedEdit;
    QSet<QString> finished;
    // The presses given up: a person may order their draft again.
    QSet<QString> givenUp;

    ReorderDrafts()
    {
        test::ShopDevices::Options options;
        // The orders' list followed live, as on a signed-in till.
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        faults.install(options);
        devices = std::make_unique<test::ShopDevices>(std::move(options));
    }
    test::CommitFaultStore& store(int i) { return faults.of(i); }
    QHash<QString, qint64> storedDraft()
    {
        return await(devices->device(0).notifier(reorderThresholdsProvider).loadDraft(kDraftSupplier));
    }
    std::optional<OperationEntry> open(int i) { return reorder_order_creation::unfinished(devices->device(i), kDraftSupplier); }
    // Runs the work on the device until it ends or the kill waited for strikes; then
    // starts the killed device again. Gives whether it ended without a failure. Work a
    // kill left waiting ends as the devices go.
    bool run(int i, std::function<QCoro::Task<>(state::ProviderContainer&)> work)
    {
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<>(state::ProviderContainer&)> work,
                std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await work(device);
                } catch (...) {
                    *failure = errorMessage(std::current_exception());
                    if (failure->isEmpty())
                        *failure = QStringLiteral("failed");
                }
            }(devices->device(i), std::move(work), failure));
        RC_ASSERT(processUntil([&] { return *done || *faults.killed; }, 30000));
        store(i).disarm();
        if (*faults.killed) {
            *faults.killed = false;
            devices->restart(i);
            return false;
        }
        if (!failure->isEmpty())
            RC_LOG() << "device " << i << ": " << failure->toStdString() << "\n";
        return failure->isEmpty();
    }
    // The order "Create Order" presses on the device: its unfinished order, else one of
    // the draft it reads (none without a draft).
    std::optional<SupplierOrder> pressable(int i)
    {
        if (const std::optional<OperationEntry> entry = open(i))
            return reorder_order_creation::orderOf(*entry);
        const QHash<QString, qint64> draft =
            await(devices->device(i).notifier(reorderThresholdsProvider).loadDraft(kDraftSupplier));
        if (draft.isEmpty())
            return std::nullopt;
        QList<SupplierOrderLine> lines;
        for (auto it = draft.cbegin(); it != draft.cend(); ++it)
            lines.append({std::nullopt, it.key(), QStringLiteral("Press %1").arg(++presses), std::nullopt, std::nullopt,
                int(it.value()), 20.0, 6});
        SupplierOrder order = SupplierOrder::create(lines, kDraftSupplier, devices->now());
        pressedEdit.insert(order.id, edits);
        return order;
    }
    // Presses on the device, the fault given brought to the press's write touching the
    // fragment; no press, no fault: one left armed would strike some later write of the
    // device, where nothing waits for a kill (a held press).
    void press(int i, const char* fragment = nullptr, CommitFault fault = CommitFault::none)
    {
        const std::optional<SupplierOrder> order = pressable(i);
        if (!order)
            return;
        if (fragment)
            store(i).arm(QString::fromLatin1(fragment), fault);
        if (run(i, [order = *order](state::ProviderContainer& on) { return createOn(on, order); }))
            finished.insert(order->id);
    }
    static QCoro::Task<> createOn(state::ProviderContainer& on, SupplierOrder order)
    {
        // Named before the wait: g++ 12 destroys a temporary of a co_await twice.
        const QString name = QStringLiteral("Speyside Traders");
        co_await reorder_order_creation::create(on, std::move(order), name);
    }
    static QCoro::Task<> saveOn(state::ProviderContainer& on, QHash<QString, qint64> edit)
    {
        const QString supplier = kDraftSupplier;
        co_await on.notifier(reorderThresholdsProvider).saveDraft(supplier, std::move(edit));
    }
    void check()
    {
        const QList<platform::DocumentSnapshot> orders =
            await(devices->documents().get(platform::Query(devices->collection(QStringLiteral("supplier_orders"))))).documents;
        QSet<QString> pressesStored;
        QSet<QString> ids;
        // The edits ordered by presses nobody gave up: each once at most.
        QSet<int> editsOrdered;
        for (const platform::DocumentSnapshot& doc : orders) {
            const SupplierOrder order = SupplierOrder::fromMap(doc.data);
            RC_ASSERT(!order.lines.isEmpty());
            RC_ASSERT(!pressesStored.contains(order.lines[0].productName));
            pressesStored.insert(order.lines[0].productName);
            ids.insert(order.id);
            if (!givenUp.contains(order.id)) {
                RC_ASSERT(!editsOrdered.contains(pressedEdit.value(order.id)));
                editsOrdered.insert(pressedEdit.value(order.id));
            }
        }
        bool lastEditOrdered = false;
        for (const QString& id : std::as_const(finished)) {
            RC_ASSERT(ids.contains(id));
            lastEditOrdered = lastEditOrdered || pressedEdit.value(id) == edits;
        }
        bool lastEditPressed = false;
        for (auto it = pressedEdit.cbegin(); it != pressedEdit.cend(); ++it)
            lastEditPressed = lastEditPressed || it.value() == edits;
        const QHash<QString, qint64> draft = storedDraft();
        if (lastEditOrdered)
            RC_ASSERT(draft.isEmpty());
        else if (!lastEditPressed)
            RC_ASSERT(draft == lastEdit);
        else
            RC_ASSERT(draft == lastEdit || draft.isEmpty());
    }
};

using ReorderCommand = rc::state::Command<ReorderModel, ReorderDrafts>;

int reorderPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct EditDraft : ReorderCommand {
    int device = reorderPick(0, kReorderers);
    CommitFault fault = CommitFault(reorderPick(0, 5));
    qint64 quantity = reorderPick(1, 4);
    void run(const ReorderModel&, ReorderDrafts& world) const override
    {
        const QHash<QString, qint64> edit{{QStringLiteral("v%1").arg(world.edits + 1), quantity}};
        world.store(device).arm(QString::fromLatin1(kReorderWrites[0]), fault);
        world.run(device, [edit](state::ProviderContainer& on) { return ReorderDrafts::saveOn(on, edit); });
        // A lost answer or a kill after the write leaves the edit stored, as a saved one.
        if (fault == CommitFault::none || fault == CommitFault::lostAnswer || fault == CommitFault::killAfter) {
            ++world.edits;
            world.lastEdit = edit;
        }
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "EditDraft(device " << device << ", " << quantity << ", " << test::kCommitFaultNames[int(fault)] << ")";
    }
};

struct CreateOrder : ReorderCommand {
    int device = reorderPick(0, kReorderers);
    CommitFault fault = CommitFault(reorderPick(0, 5));
    const char* write = kReorderWrites[reorderPick(0, 2)];
    void run(const ReorderModel&, ReorderDrafts& world) const override
    {
        world.press(device, write, fault);
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "CreateOrder(device " << device << ", " << test::kCommitFaultNames[int(fault)] << " at " << write << ")";
    }
};

// Both devices inside one press of the same draft: one is held at its claim's write or
// its order's, before the store sees it, while the other presses; then the held one
// goes on.
struct CreateWhileOtherCreates : ReorderCommand {
    int held = reorderPick(0, kReorderers);
    const char* write = *rc::gen::arbitrary<bool>() ? "/work_claims/" : kReorderWrites[1];
    void run(const ReorderModel&, ReorderDrafts& world) const override
    {
        const std::optional<SupplierOrder> order = world.pressable(held);
        if (!order)
            return;
        test::ShopDevices& devices = *world.devices;
        devices.holdStoreWrite(held, QString::fromLatin1(write));
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = devices.start(
            [](state::ProviderContainer& on, SupplierOrder order, std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await ReorderDrafts::createOn(on, std::move(order));
                } catch (...) {
                    *failure = errorMessage(std::current_exception());
                }
            }(devices.device(held), *order, failure));
        RC_ASSERT(processUntil([&] { return *done || devices.holding(); }, 30000));
        if (*done)
            devices.release();
        world.press(1 - held);
        // Let go before anything is checked, so that a failed check leaves no work held.
        devices.release();
        RC_ASSERT(processUntil([&] { return *done || *world.faults.killed; }, 30000));
        // Faults are armed only for a press run to its end or kill: none strikes the held one.
        RC_ASSERT(!*world.faults.killed);
        if (failure->isEmpty())
            world.finished.insert(order->id);
        else
            RC_LOG() << "held device " << held << ": " << failure->toStdString() << "\n";
        world.check();
    }
    void show(std::ostream& os) const override { os << "CreateWhileOtherCreates(held device " << held << " at " << write << ")"; }
};

struct GiveUpOrder : ReorderCommand {
    int device = reorderPick(0, kReorderers);
    void run(const ReorderModel&, ReorderDrafts& world) const override
    {
        state::ProviderContainer& on = world.devices->device(device);
        if (const std::optional<OperationEntry> entry = world.open(device))
            world.givenUp.insert(entry->id);
        await(reorder_order_creation::giveUp(on, kDraftSupplier, QStringLiteral("given up by the state machine")));
        RC_ASSERT(!world.open(device));
        world.check();
    }
    void show(std::ostream& os) const override { os << "GiveUp(device " << device << ")"; }
};

struct RestartReorderer : ReorderCommand {
    int device = reorderPick(0, kReorderers);
    void run(const ReorderModel&, ReorderDrafts& world) const override
    {
        world.devices->restart(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(ReorderDraftStateMachine, TwoDevicesNeverOrderOnePressTwiceOrLoseTheLastEdit)
{
    test::checkStateMachine(
        [] {
            ReorderDrafts world;
            rc::state::check(ReorderModel{}, world,
                rc::state::gen::execOneOfWithArgs<EditDraft, EditDraft, CreateOrder, CreateOrder, CreateWhileOtherCreates,
                    GiveUpOrder, RestartReorderer>());
            // Without faults, finishing on each device ends its open order.
            for (int i = 0; i < kReorderers; ++i) {
                if (world.open(i))
                    world.press(i);
                RC_ASSERT(!world.open(i));
            }
            world.check();
        },
        test::StateMachineRuns{30, 8});
}

} // namespace
