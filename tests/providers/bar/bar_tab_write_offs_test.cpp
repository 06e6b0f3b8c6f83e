/*
 * Follows a bar tab from being written off to being reinstated, on simulated tills that share one
 * document store file and one fake online store. The tabs notifier closes or deletes the tab and
 * stores a record of it; the write-offs notifier lists the records and opens a new tab from one.
 * Between the two, a record that could not be stored waits in the till's box under a pending key,
 * and the next load of the log stores it. The bar location has to be set before a tab with lines
 * can be written off.
 */
#include "bar_tabs_fixture.h"

#include "models/bar/bar_tab_write_off.h"
#include "providers/bar/bar_repositories.h"
#include "providers/bar/bar_tab_write_offs_notifier.h"
#include "providers/store_id_provider.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::BarTabs;
using ravelin::test::processUntil;
using Tabs = QList<DraftOrder>;

namespace {

// Adds write-off helpers to the shared fixture. stored() asks the repository directly, while
// loaded() goes through the provider and so starts the log's load; tests that care when that load
// happens must use stored() until then.
struct WriteOffs : BarTabs {
    static BarTabWriteOff recordOf(const DraftOrder& tab, WriteOffReason reason = WriteOffReason::complimentary)
    {
        QList<WriteOffLineItem> lines;
        for (const DraftOrderLineItem& line : tab.lineItems)
            lines.append({line.title, line.quantity, line.price, line.variantId});
        // A tab without a name of its own is recorded under the draft order's name.
        return BarTabWriteOff::create(lines, reason, QString("on the house"), tab.tabName.value_or(tab.name), tab.totalPrice);
    }
    static std::shared_ptr<FirestoreBarTabWriteOffRepository> repository(Device& d)
    {
        return d.container->read(barTabWriteOffRepositoryProvider);
    }
    static QList<BarTabWriteOff> stored(Device& d) { return await(repository(d)->getAll()); }
    static BarTabWriteOffsNotifier& log(Device& d) { return d.container->notifier(barTabWriteOffsProvider); }
    // Returns once the provider is no longer loading. A load that ends without a value gives an
    // empty list, so callers check the size.
    static QList<BarTabWriteOff> loaded(Device& d)
    {
        EXPECT_TRUE(processUntil([&] { return !d.container->read(barTabWriteOffsProvider).isLoading(); }));
        return d.container->read(barTabWriteOffsProvider).valueOr({});
    }
    static QStringList pendingKeys(Device& d)
    {
        // Box writes may still be under way when a call returns, so the keys are read only after
        // the tabs notifier has finished its own.
        d.tabs().waitForSaves();
        QStringList keys;
        for (const QString& key : d.box().keys()) {
            if (key.startsWith(BarTabsNotifier::kPendingWriteOffPrefix))
                keys.append(key);
        }
        return keys;
    }
    QString barItem(const QString& variant) { return store.variant(variant).itemId; }
};

TEST(BarTabWriteOffMap, ReadsAnyNumberAndFallsBackOnUnknownNames)
{
    // The total matches the lines: 2 × 4.5 + 1 × 1.2 = 10.2. One line has a variant and one has
    // none, so both forms go through the map.
    BarTabWriteOff record = BarTabWriteOff::create({{"Gin", 2, 4.5, QString("gid://v/1")}, {"Crisps", 1, 1.2, std::nullopt}},
        WriteOffReason::customerLeft, QString(), "Ann", 10.2);
    EXPECT_FALSE(record.reasonNote) << "an empty note is none";
    EXPECT_EQ(record.status, WriteOffStatus::writtenOff);
    EXPECT_EQ(BarTabWriteOff::fromMap(record.toMap()), record);
    const QVariantMap map = record.toMap();
    EXPECT_FALSE(map.contains("reasonNote"));
    EXPECT_FALSE(map.contains("reinstatedAt"));
    EXPECT_FALSE(map["lineItems"].toList()[1].toMap().contains("variantId"));
    EXPECT_EQ(map["reason"], "customerLeft");

    // Starts from a valid map and spoils single fields, so each fallback below can be traced to
    // one change.
    QVariantMap odd = map;
    odd["reason"] = "spilt";
    odd["status"] = "lost";
    odd["reinstatedAt"] = QVariant::fromValue(nullptr);
    QVariantList lines = odd["lineItems"].toList();
    QVariantMap first = lines[0].toMap();
    // A whole number held as a double must still be read as the integer 2.
    first["quantity"] = 2.0;
    lines[0] = first;
    odd["lineItems"] = lines;
    const BarTabWriteOff read = BarTabWriteOff::fromMap(odd);
    EXPECT_EQ(read.reason, WriteOffReason::other);
    EXPECT_EQ(read.status, WriteOffStatus::writtenOff);
    EXPECT_FALSE(read.reinstatedAt);
    EXPECT_EQ(read.lineItems[0].quantity, 2);
}

// Takes the three kinds of tab in turn: in the store with lines, in the store without lines, and
// on this device only. The number of stored records grows by one each time, from 1 to 3.
TEST_F(WriteOffs, WritingOffClosesTheTabAtNoValueOrDeletesItAndStoresTheRecord)
{
    store.stock(barItem(gin), bar, 10);
    store.stock(barItem(rum), bar, 10);
    Device& till = device();
    Device& other = device();
    till.container->notifier(barLocationIdProvider).set(bar);

    // A tab in the store with two lines: a £0.00 order from the bar.
    DraftOrder tab = openInStore(till, "Ann", gin);
    await(till.tabs().addItem(tab.localId, rum, 2));
    tab = await(till.tabs().settleTab(tab.localId));
    ASSERT_TRUE(processUntil([&] { return other.list().size() == 1; }, 10'000));
    // Built from the settled tab, so it carries the store's prices: one gin at 4.50 and two rums
    // at 5.00 make the 14.5 checked below.
    const BarTabWriteOff record = recordOf(tab, WriteOffReason::staffError);
    await(till.tabs().writeOffTab(tab.localId, record));
    const auto& order = store.data().orders[store.data().draftOrders[tab.id].orderId];
    EXPECT_EQ(order.totalPrice, "0.00");
    EXPECT_EQ(store.data().fulfillmentStatus(order), "FULFILLED");
    // Fulfilment from the bar takes the stock: 10 − 1 gin leaves 9 and 10 − 2 rum leaves 8.
    EXPECT_EQ(store.data().items[barItem(gin)].levels[bar].onHand, 9);
    EXPECT_EQ(store.data().items[barItem(rum)].levels[bar].onHand, 8);
    EXPECT_TRUE(till.list().isEmpty());
    EXPECT_TRUE(processUntil([&] { return other.list().isEmpty(); }, 10'000)) << "the signal reaches the other device";
    QList<BarTabWriteOff> records = stored(till);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0], record);
    EXPECT_EQ(records[0].lineItems.size(), 2);
    EXPECT_DOUBLE_EQ(records[0].totalPrice, 14.5);
    EXPECT_TRUE(pendingKeys(till).isEmpty()) << "the kept copy goes once stored";

    // A tab in the store without lines (its draft kept by another device): deleted.
    const DraftOrder empty = await(elsewhere.createBarTab("Empty", {DraftOrderLineItem{"pending", "", 1, gin}}));
    store.data().draftOrders[empty.id].lines.clear();
    store.clearLog();
    await(till.tabs().refresh());
    ASSERT_EQ(till.list().size(), 1);
    ASSERT_TRUE(till.list().at(0).lineItems.isEmpty());
    await(till.tabs().writeOffTab(till.list().at(0).localId, recordOf(till.list().at(0))));
    EXPECT_EQ(store.operations().count("DeleteBarTab"), 1);
    EXPECT_FALSE(store.data().draftOrders.contains(empty.id));
    EXPECT_EQ(stored(till).size(), 2);

    // A tab on this device only: nothing sent, no signal, the record stored.
    const DraftOrder local = await(till.tabs().openTab(QString("Bob")));
    store.clearLog();
    // The id is compared with the one read after the write-off; an unchanged id shows that no
    // signal went out.
    const QString signalBefore = await(till.documents->get("stores/" + till.container->read(storeIdProvider) + "/bar_tab_sync/signal")).data.value("signalId").toString();
    await(till.tabs().writeOffTab(local.localId, recordOf(local)));
    QStringList sent = store.operations();
    sent.removeAll("GetBarTabs"); // the other device's refresh after the deletion's signal
    EXPECT_TRUE(sent.isEmpty()) << sent.join(", ").toStdString();
    EXPECT_EQ(await(till.documents->get("stores/" + till.container->read(storeIdProvider) + "/bar_tab_sync/signal")).data.value("signalId").toString(),
        signalBefore);
    EXPECT_EQ(stored(till).size(), 3);
    EXPECT_TRUE(till.list().isEmpty());
}

TEST_F(WriteOffs, WithoutABarLocationATabWithLinesIsRefusedAndARefusedRecordIsKeptAndStoredLater)
{
    Device& till = device();
    const DraftOrder tab = openInStore(till, "Ann", gin);
    store.clearLog();
    // The refusal comes before any step is taken: nothing is sent, the tab stays open and no
    // pending copy is left in the box.
    EXPECT_EQ(failureOf(till.tabs().writeOffTab(tab.localId, recordOf(tab))), BarTabsNotifier::kNoBarLocationMessage);
    EXPECT_TRUE(store.operations().isEmpty());
    EXPECT_EQ(names(till.list()), QStringList{"Ann"});
    EXPECT_TRUE(pendingKeys(till).isEmpty());

    till.container->notifier(barLocationIdProvider).set(bar);
    // Only the collection of write-off records is refused, so closing the tab in the store still
    // works and the failure lies in saving the record alone.
    till.refusing->refuse(FirestoreBarTabWriteOffRepository::kCollection);
    const BarTabWriteOff record = recordOf(tab);
    const QString failure = failureOf(till.tabs().writeOffTab(tab.localId, record));
    EXPECT_TRUE(failure.contains("could not be saved yet")) << failure.toStdString();
    EXPECT_TRUE(till.list().isEmpty()) << "the tab is closed all the same";
    EXPECT_EQ(store.data().orders[store.data().draftOrders[tab.id].orderId].totalPrice, "0.00");
    EXPECT_TRUE(stored(till).isEmpty());
    EXPECT_EQ(pendingKeys(till), QStringList{BarTabsNotifier::kPendingWriteOffPrefix + record.id});

    // The log's next load stores it first, then lists it.
    const QList<BarTabWriteOff> listed = loaded(till);
    // The provider is read here for the first time in this test, which is what starts the load;
    // the earlier checks used the repository.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0], record);
    // pendingKeys() waits only for the tabs notifier. The log has saves of its own, and they must
    // finish before the box is read.
    log(till).waitForSaves();
    EXPECT_TRUE(pendingKeys(till).isEmpty());
}

TEST_F(WriteOffs, ReinstatingOpensOneTabWithTheLinesAndMarksTheRecord)
{
    Device& till = device();
    // The total is 2 × 1.5 + 3 × 4.5 = 16.5. One line has no variant and the other has one,
    // because reinstating treats the two differently.
    const BarTabWriteOff mixed = BarTabWriteOff::create(
        {{"Crisps", 2, 1.5, std::nullopt}, {"Brindle's Bar Gin 25ml", 3, 4.5, gin}}, WriteOffReason::other, {}, "Ann", 16.5);
    const BarTabWriteOff bare = BarTabWriteOff::create({}, WriteOffReason::other, {}, "Bob", 0);
    const BarTabWriteOff refused = BarTabWriteOff::create({{"Crisps", 1, 1.5, std::nullopt}}, WriteOffReason::other, {}, "Cy", 1.5);
    for (const BarTabWriteOff& record : {mixed, bare, refused})
        await(repository(till)->create(record));
    ASSERT_EQ(loaded(till).size(), 3);

    // Custom ×2 and product ×3: two custom lines of 1 and the product at 3, in one creation.
    store.clearLog();
    auto first = log(till).reinstate(mixed.id);
    // The first call has been started but not awaited, so this one meets it still running. Once it
    // has finished, the same call fails with a different message, as checked further down.
    EXPECT_EQ(failureOf(log(till).reinstate(mixed.id)), "This tab is already being reinstated.");
    await(std::move(first));
    EXPECT_EQ(store.operations().count("CreateBarTab"), 1);
    ASSERT_EQ(till.list().size(), 1);
    const DraftOrder tab = till.list().at(0);
    EXPECT_EQ(tab.tabName, "Ann");
    EXPECT_EQ(storeLines(tab.id), (QStringList{"Crisps x1", "Crisps x1", "Brindle's Bar Gin 25ml x3"}));
    EXPECT_EQ(failureOf(log(till).reinstate(mixed.id)), "This tab has already been reinstated.");
    EXPECT_EQ(till.list().size(), 1);

    // No lines: a tab on this device only, the record marked.
    await(log(till).reinstate(bare.id));
    // Bob comes after Ann, and with no line to send his tab has no draft order in the store.
    EXPECT_EQ(names(till.list()), (QStringList{"Ann", "Bob"}));
    EXPECT_TRUE(till.list().at(1).isLocal());

    // The store refuses: no tab, still written off.
    store.inject(Fault{Fault::Kind::UserErrors, "CreateBarTab", 200, {"Title is invalid"}});
    // The creation fails, so the list must stay at two tabs and the record must stay written off,
    // which leaves it free to be reinstated later.
    EXPECT_FALSE(failureOf(log(till).reinstate(refused.id)).isEmpty());
    EXPECT_EQ(till.list().size(), 2);

    const auto byId = [&](const QList<BarTabWriteOff>& list, const QString& id) {
        return std::find_if(list.begin(), list.end(), [&](const BarTabWriteOff& w) { return w.id == id; })->status;
    };
    // Read without a new load, so this shows the list the notifier already holds; the repository
    // is asked separately below.
    const QList<BarTabWriteOff> shown = till.container->read(barTabWriteOffsProvider).valueOr({});
    EXPECT_EQ(byId(shown, mixed.id), WriteOffStatus::reinstated) << "the loaded list is updated in place";
    const QList<BarTabWriteOff> kept = stored(till);
    EXPECT_EQ(byId(kept, mixed.id), WriteOffStatus::reinstated);
    EXPECT_EQ(byId(kept, bare.id), WriteOffStatus::reinstated);
    EXPECT_EQ(byId(kept, refused.id), WriteOffStatus::writtenOff);
}

// Closing the tab and fulfilling its order are separate steps. When only the second fails, the tab
// is already gone from the store, so the write-off stands and its record must be stored.
TEST_F(WriteOffs, AWriteOffWhoseCloseWorkedButWhoseFulfilmentFailedKeepsItsRecordAndSaysTheTabIsClosed)
{
    store.stock(barItem(gin), bar, 10);
    Device& till = device();
    till.container->notifier(barLocationIdProvider).set(bar);
    DraftOrder tab = openInStore(till, "Ann", gin);
    tab = await(till.tabs().settleTab(tab.localId));
    const BarTabWriteOff record = recordOf(tab);
    // The fault hits fulfilment only, by which time the order exists.
    store.inject(Fault{Fault::Kind::UserErrors, "FulfillOrder", 200, {"Fulfillment order is on hold"}});
    const QString failure = failureOf(till.tabs().writeOffTab(tab.localId, record));
    EXPECT_TRUE(failure.startsWith("The tab is closed at £0.00 as order #")) << failure.toStdString();
    // No money was taken, so the "is paid but not fulfilled" wording of the other completions must
    // not appear.
    EXPECT_FALSE(failure.contains("paid")) << failure.toStdString();
    EXPECT_TRUE(failure.contains("Fulfillment order is on hold")) << failure.toStdString();
    // Differs from a failed fulfilment in finaliseTab(), after which the tab stays in the list to
    // be tried again.
    EXPECT_TRUE(till.list().isEmpty()) << "closed in the store, so gone from the open tabs";
    ASSERT_EQ(stored(till).size(), 1) << "the record is kept";
    EXPECT_EQ(stored(till)[0].id, record.id);
    EXPECT_TRUE(pendingKeys(till).isEmpty());
}

TEST_F(WriteOffs, ARecordStoredAgainNeverUndoesAReinstatementMadeMeanwhile)
{
    Device& till = device();
    const BarTabWriteOff record = BarTabWriteOff::create({}, WriteOffReason::other, {}, "Ann", 0);
    await(repository(till)->create(record));
    ASSERT_TRUE(await(repository(till)->markReinstated(record.id, now)));
    // This copy still says written off. Overwriting the stored record with it would reset the
    // status and let the same tab be opened a second time.
    await(repository(till)->create(record)); // the kept copy, stored again
    ASSERT_EQ(stored(till).size(), 1);
    EXPECT_EQ(stored(till)[0].status, WriteOffStatus::reinstated);
}

TEST_F(WriteOffs, OfTwoDevicesReinstatingOneWriteOffAtOnceOnlyOneOpensItsTab)
{
    Device& till = device();
    Device& other = device();
    const BarTabWriteOff record = BarTabWriteOff::create({{"Crisps", 1, 1.5, std::nullopt}}, WriteOffReason::other, {}, "Ann", 1.5);
    await(repository(till)->create(record));
    ASSERT_EQ(loaded(till).size(), 1);
    // Both tills hold the record as written off before either starts, so neither is turned away by
    // an already updated list.
    ASSERT_EQ(loaded(other).size(), 1);
    store.clearLog();
    // Gives an empty string for success and the error text otherwise, so both results can be
    // compared in one list.
    const auto outcome = [](QCoro::Task<> task) -> QString {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return errorMessage(e);
        }
        return {};
    };
    auto first = log(till).reinstate(record.id);
    // Both reinstatements are started before either is awaited, so they overlap.
    auto second = log(other).reinstate(record.id);
    const QStringList failures{outcome(std::move(first)), outcome(std::move(second))};
    // An empty entry is a success. Counting, rather than looking at a position, leaves open which
    // till wins.
    EXPECT_EQ(failures.count(QString()), 1) << failures.join(" | ").toStdString();
    EXPECT_EQ(failures.count("This tab has already been reinstated on another till."), 1) << failures.join(" | ").toStdString();
    EXPECT_EQ(store.operations().count("CreateBarTab"), 1) << "one tab";
    EXPECT_EQ(stored(till)[0].status, WriteOffStatus::reinstated);
}

} // namespace
