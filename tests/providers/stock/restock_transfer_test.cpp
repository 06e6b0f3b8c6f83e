/*
 * Submits restocks from the storage room to the shop floor against a fake online store, on one or
 * two devices. A device's transfer state holds the lines, and the session document they share
 * records which device submitted it. A submission claims the session, corrects stock figures that
 * do not match the count, moves the goods in one request, logs the transfer and resets the state.
 * The tests break this path at various points and submit again, checking that nothing moves twice.
 * Others cover the sync that carries picking edits between devices.
 */
#include "models/stock/restock_session.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/operation_journal.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/picking_session_sync.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/stock_take_fixture.h"
#include "providers/stock/transfer_provider.h"
#include "providers/stock/transfer_submission.h"
#include "models/stock/restock_transfer_plan.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "services/online_store/shopify_inventory_api.h"

#include <QJsonArray>

using namespace ravelin;
using namespace ravelin::test;
using FakeShopifyStore = ravelin::fakes::FakeShopifyStore;
using Kind = TransferOutcome::Kind;

namespace {

// The shop's storage room and shop floor, four products stocked in both, the restock
// session saved with their lines, and a device whose transfer state holds them.
struct RestockTransferTest : StockTakeShop {
    // The members are initialised in this order and lean on it: stocked() needs the storage
    // location, the device is made once the four products exist, and the session repository takes
    // that device's store.
    QString storage = store.addLocation(QStringLiteral("Storage"));
    QString gin = stocked("Kestrel Gin", 5, 1);
    QString rum = stocked("Spiced Rum", 2, 0);
    QString vodka = stocked("Estuary Vodka", 4, 2);
    // The shop figure below zero is meant: it is set to 0 before goods are moved onto it, so 6
    // moved end at 6 and not at 3.
    QString brandy = stocked("Ward Brandy", 6, -3);
    std::unique_ptr<StockTakeDevice> a = restockDevice("device-a");
    FirestoreRestockRepository session{a->store, kStoreId};

    RestockTransferTest()
    {
        now = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
        await(session.saveSession(sessionDocument()));
        seed(*a);
    }

    QString stocked(const char* title, qint64 inStorage, qint64 inShop)
    {
        const QString variant = addVariant(QString::fromUtf8(title), inShop);
        store.stock(itemOf(variant), storage, inStorage);
        return variant;
    }
    std::unique_ptr<StockTakeDevice> restockDevice(const QString& id, std::chrono::milliseconds poll = std::chrono::milliseconds(100))
    {
        auto d = device(id, poll);
        // The log, the draft and the journal have to be open before the first submission, since a
        // box that is not open keeps nothing.
        for (const QString& box : {TransferLogEntry::kBox, RestockSession::kDraftBox, OperationJournal::kBox})
            await(d->boxes.open(box));
        return d;
    }
    TransferNotifier& transfer(StockTakeDevice& d) { return d.container->notifier(transferProvider); }
    QList<TransferItem> lines()
    {
        QList<TransferItem> items;
        for (const ProductRecord& product : catalogue()) {
            for (const ProductVariant& variant : product->variants) {
                // The figures are those of the online store at the time of the call, so lines made
                // after a transfer show the moved stock. The quantity is one less than the storage
                // holds but at least 1: gin 4, rum 1, vodka 3 and brandy 5 at the start, and still
                // 1 for an empty storage. The found stock starts equal to the storage figure.
                const qint64 s = variant.availableAt(storage);
                const qint64 h = variant.availableAt(shop);
                items.append({*product, variant, std::max<qint64>(s - 1, 1), s, h, s});
            }
        }
        return items;
    }
    // Needed again before each further transfer, because a completed one empties the state.
    void seed(StockTakeDevice& d)
    {
        transfer(d).setFromLocation({storage, QStringLiteral("Storage")});
        transfer(d).setToLocation({shop, QStringLiteral("Shop Floor")});
        transfer(d).setItems(lines());
    }
    // Has the same lines as seed() puts into the state, but no submission, so a session saved from
    // it is not claimed.
    QVariantMap sessionDocument()
    {
        QVariantList items;
        for (const TransferItem& item : lines()) {
            items.append(QVariantMap{{RestockSession::kVariantId, item.variant.id}, {RestockSession::kProductId, item.product.id},
                {RestockSession::kQuantity, item.quantity}, {RestockSession::kFoundStock, item.foundStock}});
        }
        return {{RestockSession::kSavedByDeviceId, QStringLiteral("device-a")}, {RestockSession::kItems, items}};
    }
    qint64 at(const QString& variant, const QString& location) { return store.item(itemOf(variant)).levels.value(location).available; }
    // updateItem() goes by position. Gives -1 when the variant has no line, as after a completed
    // transfer.
    int indexOf(StockTakeDevice& d, const QString& variant)
    {
        const QList<TransferItem>& items = transfer(d).state().items;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].variant.id == variant)
                return i;
        }
        return -1;
    }
    // The next move is refused with "Not now.", nothing moved.
    void refuseNextMove()
    {
        // The fake store answers with an error message instead of dropping the connection. That
        // ends a submission as storeFailed with the message, while a lost answer ends it as
        // failed.
        FakeShopifyStore::Fault refused;
        refused.kind = FakeShopifyStore::Fault::Kind::UserErrors;
        refused.match = "MoveInventory";
        refused.messages = {"Not now."};
        store.inject(refused);
    }
    TransferOutcome submit(StockTakeDevice& d, bool withoutSession = false)
    {
        return await(submitTransfer(*d.container, now, withoutSession));
    }
};

} // namespace

TEST_P(RestockTransferTest, APickingWalkCorrectsMovesLogsAndResets)
{
    TransferNotifier& t = transfer(*a);
    t.updateItem(indexOf(*a, gin), 3, 3); // found 3 of 5, the quantity follows
    t.updateItem(indexOf(*a, rum), 1, 0); // nothing found
    t.updateItem(indexOf(*a, vodka), 0); // nothing taken
    t.updateItem(indexOf(*a, brandy), 6); // the cap: all that was found
    // Cleared so that the counts below cover the submission alone.
    store.clearLog();
    const TransferOutcome outcome = submit(*a);
    ASSERT_EQ(outcome.kind, Kind::completed) << outcome.message.toStdString();

    // The gin's storage is corrected from 5 to the 3 found, and those 3 move: 3 - 3 = 0 in
    // storage, 1 + 3 = 4 in the shop.
    EXPECT_EQ(at(gin, storage), 0);
    EXPECT_EQ(at(gin, shop), 4);
    // Corrected from 2 to 0 because nothing was found; nothing moves.
    EXPECT_EQ(at(rum, storage), 0);
    // Only the quantity was set to 0, so the found stock still equals the 4 in storage and nothing
    // is corrected.
    EXPECT_EQ(at(vodka, storage), 4);
    EXPECT_EQ(at(brandy, shop), 6);
    EXPECT_EQ(at(brandy, storage), 0);
    ASSERT_EQ(count("MoveInventory"), 1);
    const QJsonObject input = lastVariables("MoveInventory").value("input").toObject();
    EXPECT_EQ(input.value("reason"), "movement_created");
    // The name is "Restock 05/03/2025", from the date of now, with the space and the slashes
    // percent-encoded.
    EXPECT_EQ(input.value("referenceDocumentUri"), "logistics://transfer/Restock%2005%2F03%2F2025");
    // A moved line takes two changes, one off the storage and one onto the shop. The gin and the
    // brandy make 4; the rum and the vodka add none.
    EXPECT_EQ(input.value("changes").toArray().size(), 4);
    EXPECT_EQ(input.value("changes").toArray()[0].toObject().value("delta"), -3);
    EXPECT_EQ(input.value("changes").toArray()[1].toObject().value("delta"), 3);

    EXPECT_EQ(readLastRestockDate(*a->container), now);
    EXPECT_EQ(t.state(), TransferState());
    // The outcome lists the lines that moved nothing too.
    EXPECT_EQ(outcome.submitted.size(), 4);
    EXPECT_EQ(outcome.fromName, "Storage");
    // The session is this device's submission now.
    EXPECT_EQ(await(session.getSession())->value(FirestoreRestockRepository::kSubmission).toMap().value("deviceId"), "device-a");
}

TEST_P(RestockTransferTest, AShopFigureRaisedSinceIsLeftAndNothingIsSentForNothingToMove)
{
    // The line still says -3 for the shop. Setting the shop to 0 on the strength of that would
    // wipe out the 2 just delivered, so the current figure has to decide.
    store.stock(itemOf(brandy), shop, 2); // a delivery since the line was made
    QList<TransferItem> items = transfer(*a).state().items;
    for (TransferItem& item : items)
        item.quantity = 0;
    transfer(*a).setItems(items);
    store.clearLog();
    // With nothing to move, the transfer still counts as completed.
    ASSERT_EQ(submit(*a).kind, Kind::completed);
    EXPECT_EQ(at(brandy, shop), 2);
    EXPECT_EQ(count("MoveInventory"), 0);
    EXPECT_EQ(count("SetInventory"), 0);
}

TEST_P(RestockTransferTest, ARefusedMoveIsMadeAgainAndALostAnswerIsNotMovedTwice)
{
    transfer(*a).updateItem(indexOf(*a, gin), 3, 3);
    refuseNextMove();
    const TransferOutcome failed = submit(*a);
    EXPECT_EQ(failed.kind, Kind::storeFailed);
    EXPECT_EQ(failed.message, "Transfer failed: Not now.");
    EXPECT_EQ(transfer(*a).state().error, "Transfer failed: Not now.");
    EXPECT_FALSE(transfer(*a).state().isSubmitting);
    EXPECT_EQ(at(gin, storage), 3); // the correction stands
    EXPECT_EQ(at(gin, shop), 1);

    store.clearLog();
    ASSERT_EQ(submit(*a).kind, Kind::completed);
    // The gin's storage already stands at 3, so the second attempt sends the move alone: 1 + 3 = 4
    // in the shop.
    EXPECT_EQ(count("SetInventory"), 0);
    EXPECT_EQ(at(gin, shop), 4);

    // The next transfer's move is done but its answer lost: sent again, it moves once.
    // Vodka has 1 left in storage and 5 in the shop. The done session went with the
    // restock it belonged to: the next one saves its own.
    await(session.saveSession(sessionDocument()));
    // The vodka's new line asks for 1, the least a line can have, as 1 - 1 would be 0.
    seed(*a);
    store.hangUpAfter("inventoryAdjustQuantities");
    const TransferOutcome lost = submit(*a);
    EXPECT_EQ(lost.kind, Kind::failed);
    // The store has made the move, 5 + 1 = 6, although the device was told of a failure.
    EXPECT_EQ(at(vodka, shop), 6);
    // Still 6 afterwards; a second move would have made it 7.
    ASSERT_EQ(submit(*a).kind, Kind::completed) << transfer(*a).state().error.value_or(QString()).toStdString();
    EXPECT_EQ(at(vodka, shop), 6);
    EXPECT_EQ(at(vodka, storage), 0);
}

TEST_P(RestockTransferTest, ASessionSubmittedElsewhereOrGoneRefusesAndNoClientDoesNothing)
{
    auto b = restockDevice("device-b");
    seed(*b);
    ASSERT_EQ(submit(*a).kind, Kind::completed);
    // B holds the same lines and has not submitted them, but the session already carries A's
    // submission.
    const TransferOutcome second = submit(*b);
    EXPECT_EQ(second.kind, Kind::refused);
    EXPECT_EQ(transfer(*b).state().error, kSubmittedElsewhereRefusal);
    EXPECT_EQ(count("MoveInventory"), 1);

    // No session at all: asked first, then submitted.
    await(session.clearSession());
    seed(*a);
    // A missing session is a question and not an error, so the state is left neither submitting
    // nor failed. The caller then submits again with withoutSession set.
    EXPECT_EQ(submit(*a).kind, Kind::askWithoutSession);
    EXPECT_FALSE(transfer(*a).state().isSubmitting);
    EXPECT_FALSE(transfer(*a).state().error);
    EXPECT_EQ(submit(*a, true).kind, Kind::completed);

    // Claimed, then deleted before the retry: refused.
    store.stock(itemOf(gin), storage, 5);
    await(session.saveSession(sessionDocument()));
    seed(*a);
    refuseNextMove();
    EXPECT_EQ(submit(*a).kind, Kind::storeFailed);
    await(session.clearSession());
    // The missing session led to a question above. Here this device had already claimed it, so its
    // deletion refuses the transfer.
    EXPECT_EQ(submit(*a).kind, Kind::refused);

    transfer(*a).setFromLocation({shop, QStringLiteral("Shop Floor")});
    transfer(*a).setItems(lines());
    EXPECT_EQ(submit(*a).kind, Kind::refused);
    EXPECT_EQ(transfer(*a).state().error, kSameLocationsRefusal);

    StockTakeDevice offline(newStore(), QStringLiteral("device-c"), nullptr, {}, clock);
    seed(offline);
    // Without a client for the online store the outcome is nothing: the four lines stay for a
    // later attempt.
    EXPECT_EQ(submit(offline).kind, Kind::nothing);
    EXPECT_EQ(transfer(offline).state().items.size(), 4);
}

// Two staff on two devices restocking from one shared list: nothing moves twice.
TEST_P(RestockTransferTest, TheClaimOutlivesAFullSaveOfTheOtherDevice)
{
    auto b = restockDevice("device-b");
    seed(*b);
    refuseNextMove();
    ASSERT_EQ(submit(*a).kind, Kind::storeFailed); // claimed, the corrections set
    store.clearLog();
    // The other device's restock screen saves the whole list meanwhile.
    await(restock::persistRestockSession(*b->container, sessionDocument(), {gin}));
    // The document B saved has no submission in it, so the save has to keep the stored one.
    // Otherwise B could claim the session and move the goods a second time.
    const QVariantMap stored = *await(session.getSession());
    EXPECT_EQ(stored.value(FirestoreRestockRepository::kSubmission).toMap().value("deviceId"), "device-a");

    EXPECT_EQ(submit(*b).kind, Kind::refused);
    ASSERT_EQ(submit(*a).kind, Kind::completed);
    EXPECT_EQ(count("MoveInventory"), 1);
    // The vodka moved once: 2 + 3 = 5.
    EXPECT_EQ(at(vodka, shop), 5);
    // Done: the session says so, and a continuing save never brings it back.
    EXPECT_TRUE(FirestoreRestockRepository::isCompleted(*await(session.getSession())));
    // The last argument marks a save that continues an existing session. It throws when the
    // session is completed and, further down, when it is deleted; creating it anew would bring
    // finished lines back.
    EXPECT_THROW(await(restock::persistRestockSession(*b->container, sessionDocument(), {}, true)), restock::RestockSessionGone);
    await(session.clearSession());
    EXPECT_THROW(await(restock::persistRestockSession(*b->container, sessionDocument(), {}, true)), restock::RestockSessionGone);
    // The refused saves leave neither a session nor a draft behind, so B's submission has nothing
    // to continue and asks.
    EXPECT_FALSE(await(session.getSession()));
    EXPECT_FALSE(readRestockDraft(*b->container));
    EXPECT_EQ(submit(*b).kind, Kind::askWithoutSession);
}

TEST_P(RestockTransferTest, AMoveWhoseAnswerWasLostIsFinishedAfterARestartWithoutMovingAgain)
{
    store.hangUpAfter("inventoryAdjustQuantities");
    EXPECT_EQ(submit(*a).kind, Kind::failed);
    EXPECT_EQ(at(vodka, shop), 5);
    // The program starts again: the transfer state is gone, the journal is on disk.
    transfer(*a).reset();
    // The new lines are made from the moved stock and ask for 1 more vodka, as 1 is left in
    // storage. The journal's transfer is finished as it was begun, so the shop stays at 5 and does
    // not go to 6.
    seed(*a);
    const TransferOutcome done = submit(*a);
    ASSERT_EQ(done.kind, Kind::completed) << done.message.toStdString();
    EXPECT_EQ(at(vodka, shop), 5);
    EXPECT_EQ(at(vodka, storage), 1);
    EXPECT_EQ(at(gin, shop), 5);
    // The transfer id in the session's submission is the key of the journal entry. It ties a claim
    // to its steps after the state is lost.
    const std::optional<OperationEntry> entry = a->container->read(operationJournalProvider)->find(
        RestockTransferPlan::kJournalKind, await(session.getSession())->value(FirestoreRestockRepository::kSubmission).toMap().value("transferId").toString());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, OperationEntry::State::done);
}

TEST_P(RestockTransferTest, LinesChangedAfterAPartialSubmissionAreSentFromTheirNewFigures)
{
    refuseNextMove();
    transfer(*a).updateItem(indexOf(*a, gin), 3, 3);
    ASSERT_EQ(submit(*a).kind, Kind::storeFailed);
    EXPECT_EQ(at(gin, storage), 3);
    // The picker recounts: 4 after all, and takes 2.
    transfer(*a).updateItem(indexOf(*a, gin), 2, 4);
    const TransferOutcome done = submit(*a);
    // The first attempt left 3 in storage. The recount corrects that to 4 and 2 move: 4 - 2 = 2 in
    // storage, 1 + 2 = 3 in the shop.
    ASSERT_EQ(done.kind, Kind::completed) << done.message.toStdString();
    EXPECT_EQ(at(gin, storage), 2);
    EXPECT_EQ(at(gin, shop), 3);
    const auto line = std::find_if(done.submitted.begin(), done.submitted.end(), [&](const TransferItem& i) { return i.variant.id == gin; });
    ASSERT_NE(line, done.submitted.end());
    EXPECT_EQ(line->foundStock, 4);
    EXPECT_EQ(line->effectiveQty(), 2);
}

TEST_P(RestockTransferTest, TwoDevicesKeepTheirOwnFiguresAndTakeEachOthers)
{
    auto b = restockDevice("device-b");
    seed(*b);
    PickingSessionSync syncA(*a->container);
    PickingSessionSync syncB(*b->container);
    transfer(*a).updateItem(indexOf(*a, gin), 1, 2);
    // The sync is told which line was edited. That is how it tells the device's own figures, which
    // it keeps, from those it takes over.
    syncA.edited(gin);
    transfer(*b).updateItem(indexOf(*b, rum), 0, 0);
    syncB.edited(rum);
    transfer(*b).updateItem(indexOf(*b, vodka), 2, 3);
    syncB.edited(vodka);
    // Both save at the same moment; each takes the other's lines and keeps its own.
    ASSERT_TRUE(processUntil(
        [&] {
            const TransferItem& bGin = transfer(*b).state().items[indexOf(*b, gin)];
            const TransferItem& aVodka = transfer(*a).state().items[indexOf(*a, vodka)];
            // A receives two lines, the rum and the vodka, and B receives one, the gin. A count of
            // 2 on A shows that its own gin is not taken for a remote change.
            return bGin.foundStock == 2 && aVodka.foundStock == 3 && syncA.remoteChangeCount() == 2;
        },
        15000));
    EXPECT_EQ(syncB.remoteChangeCount(), 1);
    EXPECT_EQ(transfer(*a).state().items[indexOf(*a, rum)].foundStock, 0);
    EXPECT_EQ(transfer(*a).state().items[indexOf(*a, gin)].quantity, 1);
    const QVariantMap stored = *await(session.getSession());
    EXPECT_EQ(stored.value(RestockSession::kSavedByDeviceId), "device-a");
    // The four lines are still in the session, so a save of one edit does not drop the others.
    EXPECT_EQ(restock::remotePickedFigures(RestockSession::items(stored)).size(), 4);

    syncA.dismissRemoteChanges();
    EXPECT_EQ(syncA.remoteChangeCount(), 0);

    // With the session deleted, edits write nothing.
    await(session.clearSession());
    transfer(*a).updateItem(indexOf(*a, brandy), 1, 1);
    syncA.edited(brandy);
    ASSERT_TRUE(processUntil([&] { return !syncA.savePending(); }, 5000));
    // The condition is never true: this just runs the event loop for 300 ms, so that a late write
    // would show before the check that there is none.
    processUntil([] { return false; }, 300);
    EXPECT_FALSE(await(session.getSession()));
}

TEST_P(RestockTransferTest, ABurstOfEditsSavesOnceAndClosingWritesWhatIsPending)
{
    {
        PickingSessionSync sync(*a->container);
        // Four edits in a row, from 4 down to 1. The last one, 1 taken of 1 found, has to be what
        // is stored.
        for (int found = 4; found >= 1; --found) {
            transfer(*a).updateItem(indexOf(*a, gin), found, found);
            sync.edited(gin);
        }
        // Still waiting to be saved after the burst. The sync is destroyed in this state at the
        // end of the block, and the write has to happen all the same.
        EXPECT_TRUE(sync.savePending());
    }
    ASSERT_TRUE(processUntil(
        [&] {
            const std::optional<QVariantMap> stored = await(session.getSession());
            const auto figures = restock::remotePickedFigures(RestockSession::items(stored.value_or(QVariantMap())));
            // Looks at the first figures only, so it relies on the gin being the first line of the
            // session.
            return !figures.isEmpty() && figures.first().second == restock::PickedFigures{1, 1};
        },
        5000));
}

// A product kept in storage that the shop location has never stocked.
struct UnstockedLineTest : RestockTransferTest {
    // Built after the base fixture's constructor has run. The stock is put at the storage alone,
    // which leaves the item without a level at the shop.
    QString malt = [this] {
        const QString product = store.addProduct(QStringLiteral("Kestrel Dry Gin"), {QStringLiteral("25.00")});
        const QString variant = store.product(product).variantIds[0];
        store.stock(itemOf(variant), storage, 4);
        return variant;
    }();

    UnstockedLineTest()
    {
        // The base saved the session and filled the state before this product existed, so both are
        // made again with its line, 3 of 4.
        await(session.saveSession(sessionDocument()));
        seed(*a);
    }
};

TEST_P(UnstockedLineTest, TheMoveIsRefusedBeforeItIsSentNamingTheLine)
{
    store.clearLog();
    const TransferOutcome refused = submit(*a);
    ASSERT_EQ(refused.kind, Kind::storeFailed);
    EXPECT_EQ(refused.message, "Transfer failed: Kestrel Dry Gin is not stocked at Shop Floor.");
    EXPECT_EQ(transfer(*a).state().error, refused.message);
    ASSERT_EQ(refused.notStockedAtShop.size(), 1);
    EXPECT_EQ(refused.notStockedAtShop[0].variant.id, malt);
    // One line that cannot move holds back the whole request, the other four lines included.
    EXPECT_EQ(count("MoveInventory"), 0) << "nothing sent";

    // Left out (set to 0 on the picking list), the rest goes.
    transfer(*a).updateItem(indexOf(*a, malt), 0);
    // With a quantity of 0 the line needs no level at the shop, and the gin goes as usual: 1 + 4 =
    // 5.
    const TransferOutcome done = submit(*a);
    ASSERT_EQ(done.kind, Kind::completed) << done.message.toStdString();
    EXPECT_EQ(at(malt, storage), 4);
    EXPECT_EQ(at(gin, shop), 5);
}

TEST_P(UnstockedLineTest, StockedAtTheShopFirstTheLineMoves)
{
    const TransferOutcome refused = submit(*a);
    ASSERT_EQ(refused.notStockedAtShop.size(), 1);
    const auto api = a->container->read(shopifyInventoryApiProvider);
    // Gives the item a level at the shop. The same lines then go through unchanged: 3 of the 4
    // move and 1 stays.
    await(api->activateInventoryAtLocation(itemOf(malt), shop));
    const TransferOutcome done = submit(*a);
    ASSERT_EQ(done.kind, Kind::completed) << done.message.toStdString();
    EXPECT_EQ(at(malt, shop), 3);
    EXPECT_EQ(at(malt, storage), 1);
}

// Tests belong to the fixture they name, so the derived one needs its own instantiation, here on
// the local backend alone.
INSTANTIATE_TEST_SUITE_P(Backends, UnstockedLineTest, ::testing::Values(Backend::Local), backendName);

INSTANTIATE_TEST_SUITE_P(Backends, RestockTransferTest, ::testing::Values(Backend::Local, Backend::Cloud), backendName);
