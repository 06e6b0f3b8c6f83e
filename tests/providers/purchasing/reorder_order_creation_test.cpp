// One supplier's "Create Order" from the reorder screen's draft: the order, then the
// draft's deletion, with kills, lost answers and refusals at either write, a restart on
// the same disk and a second device editing the draft.
#include "models/purchasing/supplier_order.h"
#include "platform/detached_task.h"
#include "providers/operation_journal.h"
#include "providers/store_id_provider.h"
#include "providers/purchasing/purchasing_repositories.h"
#include "providers/purchasing/reorder_order_creation.h"
#include "providers/suppliers/suppliers_provider.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"
#include "support/commit_fault_store.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <map>

using namespace ravelin;
using test::await;
using test::CommitFault;
using test::processUntil;

namespace {

const QString kOrderSupplier = QStringLiteral("speyside");
// Parts of document paths that single out one write of the press, the order's or the draft's, for
// a fault or a hold to act on.
const QString kOrderWrite = QStringLiteral("/supplier_orders/");
const QString kDraftWrite = QStringLiteral("/reorder_drafts/");

// Two tills work on the same documents, each through a store of its own that can be made to fail.
// Device 0 is the one that presses in most tests; device 1 reads the draft back, edits it, or
// presses as well.
class ReorderOrderCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        // The orders' list followed live, as on a signed-in till.
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId)};
        // Puts a faulting store around each device's own and keeps it by device id, so that
        // store() can arm it later. They share one killed flag, which create() watches.
        options.wrapStore = [this](std::shared_ptr<platform::DocumentStore> own, const QString& deviceId) {
            auto store = std::make_shared<test::CommitFaultStore>(std::move(own), killed);
            stores[deviceId] = store;
            return std::shared_ptr<platform::DocumentStore>(store);
        };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        await(drafts(0).saveDraft(kOrderSupplier, {{QStringLiteral("v1"), 2}, {QStringLiteral("v2"), 1}}));
    }

    ReorderThresholdsNotifier& drafts(int device) { return devices->device(device).notifier(reorderThresholdsProvider); }
    // Device numbers start at 0 and till names at 1, so device 0 is "till-1". A number without a
    // device throws instead of adding an empty entry.
    test::CommitFaultStore& store(int device) { return *stores.at(QStringLiteral("till-%1").arg(device + 1)); }
    // Builds a new order at each call, so a test that compares with the first press has to keep
    // that order.
    SupplierOrder pressed() const
    {
        return SupplierOrder::create({{std::nullopt, QStringLiteral("gid://shopify/ProductVariant/1"), QStringLiteral("Hedgerow Gin"),
                                         std::nullopt, std::nullopt, 2, 90.0, 6}},
            kOrderSupplier, devices->now());
    }
    // Reads the documents directly and not through a till's store, so an armed fault can't affect
    // what a test sees.
    QList<platform::DocumentSnapshot> orders()
    {
        return await(devices->documents().get(platform::Query(devices->collection(QStringLiteral("supplier_orders"))))).documents;
    }
    // Loaded by the second till, so it shows what has really been shared and not what the pressing
    // till believes.
    QHash<QString, qint64> draft() { return await(drafts(1).loadDraft(kOrderSupplier)); }

    // Creates on the device until it ends or is killed (then starts it again); gives the
    // failure's text, empty when it was made.
    QString create(const SupplierOrder& order, int device = 0)
    {
        // Shared, because a killed press may never finish: its coroutine can still hold these
        // after this call has returned.
        auto done = std::make_shared<bool>(false);
        auto failure = std::make_shared<QString>();
        // Everything is passed as a parameter and nothing captured: parameters are kept in the
        // coroutine's frame, while captures would go with the temporary lambda at the end of this
        // statement.
        platform::startDetached(
            [](state::ProviderContainer& device, SupplierOrder order, std::shared_ptr<bool> done,
                std::shared_ptr<QString> failure) -> QCoro::Task<> {
                // Named before the wait: g++ 12 destroys a temporary of a co_await twice.
                const QString name = QStringLiteral("Speyside Traders");
                try {
                    co_await reorder_order_creation::create(device, order, name);
                } catch (...) {
                    *failure = errorMessage(std::current_exception());
                }
                *done = true;
            }(devices->device(device), order, done, failure),
            QStringLiteral("reorder-order-creation-test"));
        EXPECT_TRUE(processUntil([&] { return *done || *killed; }, 30000));
        // Takes away a fault that has not struck, so that it can't hit the next press on this
        // device.
        store(device).disarm();
        // The flag is lowered before the restart because the restarted device's store shares it;
        // left up, the next wait would end at once as killed.
        if (*killed) {
            *killed = false;
            devices->restart(device);
            return QStringLiteral("killed");
        }
        return *failure;
    }

    // Declared first so that it is destroyed last: members go in reverse order, the devices before
    // the stores and the flag they use.
    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::map<QString, std::shared_ptr<test::CommitFaultStore>> stores;
    std::unique_ptr<test::ShopDevices> devices;
};

TEST_F(ReorderOrderCreation, MakesTheOrderAndDeletesTheDraftLast)
{
    const SupplierOrder order = pressed();
    EXPECT_EQ(create(order), QString());
    const QList<platform::DocumentSnapshot> stored = orders();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(SupplierOrder::fromMap(stored[0].data), order);
    EXPECT_TRUE(draft().isEmpty());
    // The journal finds the press by the order's id. A finished entry stays there as done, and
    // unfinished() passes over it.
    const std::optional<OperationEntry> entry =
        devices->device(0).read(operationJournalProvider)->find(reorder_order_creation::kJournalKind, order.id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, OperationEntry::State::done);
    EXPECT_FALSE(reorder_order_creation::unfinished(devices->device(0), kOrderSupplier));
}

// Whatever stops the first press, it stays unfinished, and finishing it (another press
// with other lines, after a restart where it was killed) makes the first press's order
// once, and the draft goes.
TEST_F(ReorderOrderCreation, AnInterruptedPressIsFinishedAsTheSameOrderAndNeverASecond)
{
    struct Row {
        const char* name;
        QString write;
        CommitFault fault;
    };
    // The first four rows strike at the order, the last two at the draft's deletion, when the
    // order is already stored and finishing must not make it again.
    const Row rows[] = {
        {"a kill after the order write", kOrderWrite, CommitFault::killAfter},
        {"a kill before the order write", kOrderWrite, CommitFault::killBefore},
        {"the order write's answer lost", kOrderWrite, CommitFault::lostAnswer},
        {"the order write refused", kOrderWrite, CommitFault::refusal},
        {"a kill after the draft's deletion", kDraftWrite, CommitFault::killAfter},
        {"the draft's deletion refused", kDraftWrite, CommitFault::refusal},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework calls SetUp once for the whole test, so each row clears the devices and
        // stores and calls it again to start from a new draft and no orders.
        devices.reset();
        stores.clear();
        SetUp();
        const SupplierOrder first = pressed();
        store(0).arm(row.write, row.fault);
        // Any text will do here: "killed" for a kill, the error's own words for a lost answer or a
        // refusal.
        EXPECT_NE(create(first), QString());
        const std::optional<OperationEntry> open = reorder_order_creation::unfinished(devices->device(0), kOrderSupplier);
        ASSERT_TRUE(open);
        // The journal holds the whole order, not just its id, so it can be finished after a
        // restart when the screen's copy is gone.
        EXPECT_EQ(reorder_order_creation::orderOf(*open), first);
        // This press brings a different order, yet success means that the first one was completed:
        // the stored id below is the first one's.
        EXPECT_EQ(create(pressed()), QString());
        const QList<platform::DocumentSnapshot> stored = orders();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(SupplierOrder::fromMap(stored[0].data).id, first.id);
        EXPECT_TRUE(draft().isEmpty());
        EXPECT_FALSE(reorder_order_creation::unfinished(devices->device(0), kOrderSupplier));
    }
}

TEST_F(ReorderOrderCreation, ADraftSavedOnAnotherDeviceSinceThePressIsKept)
{
    const SupplierOrder order = pressed();
    // Leaves the press half done: the order is stored and the draft is still there, which gives
    // the other till time to change it.
    store(0).arm(kDraftWrite, CommitFault::refusal);
    EXPECT_NE(create(order), QString());
    const QHash<QString, qint64> edited{{QStringLiteral("v3"), 4}};
    await(drafts(1).saveDraft(kOrderSupplier, edited));
    // Finishing must tell the draft that was ordered from the one saved since. Deleting by
    // supplier alone would lose the 4 of v3 that no order covers.
    EXPECT_EQ(create(order), QString());
    EXPECT_EQ(orders().size(), 1);
    EXPECT_EQ(draft(), edited);
}

TEST_F(ReorderOrderCreation, GivingUpKeepsWhatWasWritten)
{
    store(0).arm(kDraftWrite, CommitFault::refusal);
    EXPECT_NE(create(pressed()), QString());
    // Giving up closes the journal entry and undoes nothing: the order stays and so does the
    // draft, though the press can no longer be resumed.
    await(reorder_order_creation::giveUp(devices->device(0), kOrderSupplier, QStringLiteral("Not needed")));
    EXPECT_FALSE(reorder_order_creation::unfinished(devices->device(0), kOrderSupplier));
    EXPECT_EQ(orders().size(), 1);
    EXPECT_FALSE(draft().isEmpty());
}

// Both devices press "Create Order" on the same draft at once: the one inside its press
// holds the draft's claim, so the other is refused and told who orders it, and the draft
// makes one order.
TEST_F(ReorderOrderCreation, TwoDevicesPressingOneDraftAtOnceMakeOneOrder)
{
    const SupplierOrder first = pressed();
    // Stops the first till in the middle of its press, at the order's write, so that the two
    // presses overlap every time and not by chance.
    devices->holdStoreWrite(0, kOrderWrite);
    auto failure = std::make_shared<QString>();
    const std::shared_ptr<const bool> done = devices->start(
        [](state::ProviderContainer& device, SupplierOrder order, std::shared_ptr<QString> failure) -> QCoro::Task<> {
            const QString name = QStringLiteral("Speyside Traders");
            try {
                co_await reorder_order_creation::create(device, order, name);
            } catch (...) {
                *failure = errorMessage(std::current_exception());
            }
        }(devices->device(0), first, failure));
    // The second press must not start before the first has reached the held write, or it might
    // take the claim itself.
    ASSERT_TRUE(processUntil([&] { return devices->holding(); }));
    EXPECT_TRUE(create(pressed(), 1).startsWith(QStringLiteral("Ordering this supplier's reorder draft is being done on till-1")));
    // A refused press leaves nothing to finish on the second till; an entry there could later make
    // the second order.
    EXPECT_FALSE(reorder_order_creation::unfinished(devices->device(1), kOrderSupplier));
    // Only now can the first press go on. It ends without an error, so the refused one has not
    // disturbed its claim.
    devices->release();
    ASSERT_TRUE(processUntil([&] { return *done; }));
    EXPECT_EQ(*failure, QString());
    const QList<platform::DocumentSnapshot> stored = orders();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(SupplierOrder::fromMap(stored[0].data).id, first.id);
    EXPECT_TRUE(draft().isEmpty());
}

} // namespace
