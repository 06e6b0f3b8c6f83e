// The open-work list's transfers of stock: a sale's move to the bar and a restock
// transfer, each killed at an online-store call and started again, are listed on the
// device's next start; Finish moves the stock once, and Give up ends them and lets their
// work go (the sale's claim; the restock session, while no stock can have moved).
#include "fakes/fake_shopify_store.h"
#include "models/sales/bar_move_plan.h"
#include "models/stock/restock_session.h"
#include "models/stock/restock_transfer_plan.h"
#include "models/stock/transfer_log.h"
#include "platform/error.h"
#include "providers/area_registry.h"
#include "providers/online_store/products_provider.h"
#include "providers/open_work.h"
#include "providers/operation_journal.h"
#include "providers/sales/sales_bar_move.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/transfer_provider.h"
#include "providers/stock/transfer_submission.h"
#include "registry/application_areas.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "support/core/shop_devices.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using test::await;
using test::processUntil;

namespace {

// Stops a device in the middle of moving stock, starts it again, and hands the one entry then
// listed to finishOpenWork or giveUpOpenWork, without a screen. Each test first lays out the stock
// and the plan or picking list, then runs the work through killedDuring, then takes the entry from
// listed. Results are judged by the fake store's levels, the journal entry's state and the shared
// restock session. A second device shows what giving up lets go and what it keeps claimed.
constexpr qint64 kInStorage = 6;
// One below the store's figure, so a transfer has two things to do: set the storage from 6 to 5,
// then move 3. It ends with 2 in storage and 1 + 3 = 4 in the shop.
constexpr qint64 kFoundInStorage = 5;
constexpr qint64 kInShop = 1;
constexpr qint64 kAtBar = 10;
constexpr qint64 kTaken = 3;
constexpr qint64 kSold = 2;
const QString kOrder = QStringLiteral("gid://shopify/Order/1001");

class OpenWorkTransfers : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.boxes = {QStringLiteral("products_cache"), TransferLogEntry::kBox, RestockSession::kDraftBox};
        options.extra = {state::overrideWithValue(areaRegistryProvider, applicationLogic())};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        fakes::FakeShopifyStore& shop = devices->shop();
        storage = shop.addLocation(QStringLiteral("Storage"));
        floor = shop.addLocation(QStringLiteral("Shop Floor"));
        bar = shop.addLocation(QStringLiteral("Brindle's Bar"));
        gin = shop.product(shop.addProduct(QStringLiteral("Kestrel Gin"))).variantIds[0];
        shop.stock(itemOf(gin), storage, kInStorage);
        shop.stock(itemOf(gin), floor, kInShop);
        shop.stock(itemOf(gin), bar, kAtBar);
        rum = shop.product(shop.addProduct(QStringLiteral("Spiced Rum"))).variantIds[0];
        shop.stock(itemOf(rum), bar, kAtBar);
    }

    QString itemOf(const QString& variant) { return devices->shop().variant(variant).itemId; }
    // With no variant given this reads the gin, so at(bar) is the gin's figure and at(bar, rum)
    // the rum's.
    qint64 at(const QString& location, const QString& variant = {})
    {
        return devices->shop().item(itemOf(variant.isEmpty() ? gin : variant)).levels[location].available;
    }
    // A location with no level and one whose level was deactivated both count as not stocked. The
    // quantity cannot tell this, since a stocked item may stand at 0.
    bool stockedAt(const QString& variant, const QString& location)
    {
        const auto& levels = devices->shop().item(itemOf(variant)).levels;
        return levels.contains(location) && levels[location].active;
    }
    // Runs the work on device 0 with a kill waiting at the call; then starts it again.
    void killedDuring(const char* call, bool afterTheStoreDidIt, QCoro::Task<> work)
    {
        devices->killDuring(QString::fromLatin1(call), afterTheStoreDidIt, std::move(work));
    }
    // The one operation the list shows on device 0, of the title given.
    OperationEntry listed(const QString& title)
    {
        // EXPECT is used because ASSERT cannot return from a function that gives a value. With
        // nothing listed the caller gets a blank entry and the test is already marked as failed.
        const QList<OpenWork> open = openWorkOf(devices->device(0));
        EXPECT_EQ(open.size(), 1);
        if (open.isEmpty())
            return {};
        EXPECT_EQ(open[0].title, title);
        return open[0].entry;
    }
    // An entry that is not in the journal is reported as open, so checks for done or givenUp fail
    // on it rather than pass.
    OperationEntry::State stateOf(const QString& kind, const QString& id)
    {
        const std::optional<OperationEntry> entry = devices->device(0).read(operationJournalProvider)->find(kind, id);
        return entry ? entry->state : OperationEntry::State::open;
    }

    // The sale's move: the bar gives the line back to the shop.
    BarMovePlan movePlan()
    {
        // Carrying it out once takes the gin at the bar from 10 to 8 and in the shop from 1 to 3.
        return {kOrder, QStringLiteral("#1001"), floor, bar, {{gin, itemOf(gin), kSold, QStringLiteral("Kestrel Gin")}}};
    }
    // The entry is taken by value, so the coroutine keeps its own copy while it is suspended.
    static QCoro::Task<> moveOn(state::ProviderContainer& device, OperationEntry entry)
    {
        try {
            co_await runBarMove(device, std::move(entry));
        } catch (const std::exception&) {
            // The kill stops it; the list finishes it.
        }
    }

    // The shared restock session and the device's picking list over it: the gin, its
    // storage found one short of its figure, three taken to the shop.
    void pickOn(int device)
    {
        // The items are made from this device's own product list, so the catalogue is downloaded
        // first. The wait is for 2 products, the gin and the rum; going on earlier could leave the
        // picking list empty.
        state::ProviderContainer& c = devices->device(device);
        await(c.notifier(productsProvider).downloadAll());
        ASSERT_TRUE(processUntil([&] { return c.read(allProductsUnfilteredProvider).valueOr({}).size() == 2; }));
        QList<TransferItem> items;
        for (const ProductRecord& product : c.read(allProductsUnfilteredProvider).valueOr({})) {
            for (const ProductVariant& variant : product->variants) {
                if (variant.id == gin)
                    items.append({*product, variant, kTaken, kInStorage, kInShop, kFoundInStorage});
            }
        }
        TransferNotifier& transfer = c.notifier(transferProvider);
        transfer.setFromLocation({storage, QStringLiteral("Storage")});
        transfer.setToLocation({floor, QStringLiteral("Shop Floor")});
        transfer.setItems(items);
    }
    // The session carries the same quantity and found figure as pickOn puts in the list, 3 and 5.
    // It is written through device 0, but device 1 meets the same session when it submits.
    void saveSession()
    {
        const QVariantList items{QVariantMap{
            {RestockSession::kVariantId, gin}, {RestockSession::kQuantity, kTaken}, {RestockSession::kFoundStock, kFoundInStorage}}};
        const QVariantMap session{{RestockSession::kSavedByDeviceId, QStringLiteral("till-1")}, {RestockSession::kItems, items}};
        await(devices->device(0).read(restockRepositoryProvider)->saveSession(session));
    }
    std::optional<QVariantMap> session() { return await(devices->device(0).read(restockRepositoryProvider)->getSession()); }
    // Swallows the exception of the kill and drops the outcome; the tests read the result from the
    // journal and the store. Use submitted where the outcome itself matters.
    static QCoro::Task<> submitOn(state::ProviderContainer& device, QDateTime now)
    {
        try {
            co_await submitTransfer(device, now, false);
        } catch (const std::exception&) {
        }
    }
    // An empty result means the task ended without throwing, so comparing it with a refusal text
    // also fails when the call was wrongly let through.
    static QString failureOf(QCoro::Task<> task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        return {};
    }
    // A refusal comes back here as an outcome with a kind and a message, not as an exception, so
    // the caller can compare both.
    TransferOutcome submitted(int device)
    {
        return await(submitTransfer(devices->device(device), devices->now(), false));
    }

    std::unique_ptr<test::ShopDevices> devices;
    QString storage, floor, bar, gin, rum;
};

// With after false the store has not done the call when the device stops. With after true it has,
// but the answer is lost, so the device cannot know whether its stock moved.
struct Kill {
    const char* call;
    bool after;
};

// The rum is not stocked at the shop: it is stocked there for the move, and no longer after.
TEST_F(OpenWorkTransfers, AMoveToTheBarKilledAtEachStepIsFinishedFromTheListOnce)
{
    // MoveInventory is tried both ways: killed before it, Finish has to make the move; killed
    // after it, Finish must not make it again.
    const Kill kills[] = {{"ActivateInventory", true}, {"MoveInventory", false}, {"MoveInventory", true},
        {"SetInventory", true}, {"DeactivateInventory", false}};
    int move = 0;
    for (const Kill& kill : kills) {
        SCOPED_TRACE(std::string(kill.call) + (kill.after ? " after" : " before"));
        // The levels carry over from round to round, so each round compares with its own start.
        // Five rounds of 2 take the gin at the bar from 10 to exactly 0; a sixth would need more
        // stock in SetUp.
        const qint64 barBefore = at(bar);
        const qint64 rumBefore = at(bar, rum);
        const qint64 shopBefore = at(floor);
        BarMovePlan plan = movePlan();
        // Journal entries are found by kind and id, so each round needs an order id of its own.
        // Reusing one would meet the entry the round before had already finished.
        plan.orderId += QString::number(++move);
        plan.lines.append({rum, itemOf(rum), 1, QStringLiteral("Spiced Rum")});
        killedDuring(kill.call, kill.after, moveOn(devices->device(0), plan.newEntry(devices->now())));
        const OperationEntry entry = listed(QStringLiteral("Sale moved to the bar"));
        EXPECT_EQ(entry.id, plan.orderId);

        await(finishOpenWork(devices->device(0), entry));
        EXPECT_EQ(at(bar), barBefore - kSold);
        EXPECT_EQ(at(bar, rum), rumBefore - 1);
        EXPECT_EQ(at(floor), shopBefore + kSold);
        // The rum has to be stocked at the shop for the move, so this shows that Finish also
        // clears up after itself, even when the kill came before the deactivation.
        EXPECT_FALSE(stockedAt(rum, floor));
        EXPECT_TRUE(openWorkOf(devices->device(0)).isEmpty());
        // The entry leaves the list but stays in the journal as done. Were it removed, stateOf
        // would say open.
        EXPECT_EQ(stateOf(BarMovePlan::kJournalKind, plan.orderId), OperationEntry::State::done);
    }
}

TEST_F(OpenWorkTransfers, AMoveGivenUpFromTheListLetsTheSaleGoToAnotherDeviceWithoutMovingItTwice)
{
    killedDuring("MoveInventory", true, moveOn(devices->device(0), movePlan().newEntry(devices->now())));
    const OperationEntry entry = listed(QStringLiteral("Sale moved to the bar"));
    ASSERT_EQ(at(bar), kAtBar - kSold) << "the store moved it before the kill";

    // Giving up does not put the stock back: the bar still has 8 afterwards, as the checks below
    // show.
    await(giveUpOpenWork(devices->device(0), entry, QStringLiteral("Checked on the bar's shelf")));
    EXPECT_TRUE(openWorkOf(devices->device(0)).isEmpty());
    EXPECT_EQ(stateOf(BarMovePlan::kJournalKind, kOrder), OperationEntry::State::givenUp);

    // The claim went as given up once the stock may have moved: another device takes
    // the sale over and its adjustment, under the sale's key, is not done again.
    await(runBarMove(devices->device(1), movePlan().newEntry(devices->now())));
    // Doing the adjustment again would leave 6 at the bar and 5 in the shop, instead of 8 and 3.
    EXPECT_EQ(at(bar), kAtBar - kSold);
    EXPECT_EQ(at(floor), kInShop + kSold);
}

TEST_F(OpenWorkTransfers, ARestockTransferKilledAtEachStepIsFinishedFromTheListOnce)
{
    // The four kills leave storage and shop at 6 and 1, 5 and 1, 5 and 1, and 2 and 4. From each
    // of these Finish has to arrive at the same 2 and 4.
    const Kill kills[] = {{"SetInventory", false}, {"SetInventory", true}, {"MoveInventory", false}, {"MoveInventory", true}};
    for (const Kill& kill : kills) {
        SCOPED_TRACE(std::string(kill.call) + (kill.after ? " after" : " before"));
        // The last round left 2 and 4, while the picking list is made for 6 and 1, so both levels
        // are put back first.
        devices->shop().stock(itemOf(gin), storage, kInStorage);
        devices->shop().stock(itemOf(gin), floor, kInShop);
        saveSession();
        pickOn(0);
        killedDuring(kill.call, kill.after, submitOn(devices->device(0), devices->now()));
        // Started again with no picking list open: the list finishes it from its entry.
        const OperationEntry entry = listed(QStringLiteral("Restock transfer"));
        EXPECT_TRUE(entry.label.startsWith(QStringLiteral("Restock Storage"))) << entry.label.toStdString();

        await(finishOpenWork(devices->device(0), entry));
        EXPECT_EQ(at(storage), kFoundInStorage - kTaken);
        EXPECT_EQ(at(floor), kInShop + kTaken);
        EXPECT_TRUE(openWorkOf(devices->device(0)).isEmpty());
        EXPECT_EQ(stateOf(RestockTransferPlan::kJournalKind, entry.id), OperationEntry::State::done);
        // Finishing from the entry must also complete the shared session, or another device could
        // still take it for work to be done.
        const std::optional<QVariantMap> shared = session();
        ASSERT_TRUE(shared);
        EXPECT_TRUE(FirestoreRestockRepository::isCompleted(*shared));
    }
}

TEST_F(OpenWorkTransfers, ARestockTransferGivenUpFreesTheSessionOnlyWhileNoStockCanHaveMoved)
{
    struct Case {
        const char* call;
        bool after;
        // Whether another device can submit the session after the give-up.
        bool sessionFree;
        // Whether the stock had moved when it was given up, the move's answer lost.
        bool moved;
    };
    // The last two cases differ in the store but not for the device, which has no answer in
    // either. Both must therefore keep the session claimed; only a kill before the storage was set
    // frees it.
    const Case cases[] = {
        {"SetInventory", false, true, false}, {"MoveInventory", false, false, false}, {"MoveInventory", true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        devices->shop().stock(itemOf(gin), storage, kInStorage);
        devices->shop().stock(itemOf(gin), floor, kInShop);
        saveSession();
        pickOn(0);
        killedDuring(c.call, c.after, submitOn(devices->device(0), devices->now()));
        // Unlike the finishing test, the restarted device has its picking list again when the work
        // is given up.
        pickOn(0);
        const OperationEntry entry = listed(QStringLiteral("Restock transfer"));
        await(giveUpOpenWork(devices->device(0), entry, QStringLiteral("Counted again by hand")));
        EXPECT_TRUE(openWorkOf(devices->device(0)).isEmpty());
        EXPECT_EQ(stateOf(RestockTransferPlan::kJournalKind, entry.id), OperationEntry::State::givenUp);

        pickOn(1);
        const TransferOutcome other = submitted(1);
        if (c.sessionFree) {
            EXPECT_EQ(other.kind, TransferOutcome::Kind::completed) << other.message.toStdString();
            // Nothing had changed when the first device stopped, so the second does the whole
            // transfer: storage from 6 to 5 and then to 2, shop from 1 to 4.
            EXPECT_EQ(at(floor), kInShop + kTaken);
            EXPECT_EQ(at(storage), kFoundInStorage - kTaken);
        } else {
            // The move may have left: the session stays claimed, and nothing moves again.
            EXPECT_EQ(other.kind, TransferOutcome::Kind::refused);
            EXPECT_EQ(other.message, kSubmittedElsewhereRefusal);
            EXPECT_EQ(at(floor), kInShop + (c.moved ? kTaken : 0));
            // Storage stands at 5 even where nothing moved, because the count had been set before
            // the move was tried. Where the move was done it stands at 2, and a second one would
            // show as a further 3 gone.
            EXPECT_EQ(at(storage), kFoundInStorage - (c.moved ? kTaken : 0));
        }
    }
}

TEST_F(OpenWorkTransfers, ATransferThePickingListIsSubmittingIsLeftToIt)
{
    saveSession();
    pickOn(0);
    killedDuring("MoveInventory", false, submitOn(devices->device(0), devices->now()));
    const OperationEntry entry = listed(QStringLiteral("Restock transfer"));
    TransferNotifier& transfer = devices->device(0).notifier(transferProvider);
    // The picking list takes up the very entry that is listed and is then marked as submitting. In
    // that state both ways of ending it from the list must throw, so that two runs do not work on
    // one transfer.
    transfer.resumeTransfer(entry.id);
    transfer.setSubmitting();
    EXPECT_EQ(failureOf(finishOpenWork(devices->device(0), entry)), kTransferSubmittingRefusal);
    EXPECT_EQ(failureOf(giveUpOpenWork(devices->device(0), entry, QStringLiteral("No"))), kTransferSubmittingRefusal);
    // The refused calls leave the entry as it was, still there to be ended later.
    EXPECT_EQ(openWorkOf(devices->device(0)).size(), 1);
}

} // namespace
