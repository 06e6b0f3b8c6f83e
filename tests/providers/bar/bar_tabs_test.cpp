/*
 * Drives the list of open bar tabs through its whole life on one or more simulated devices and a
 * fake online store. A tab starts on one device, its first line creates a draft order in the
 * store, later changes go to that draft, and completing it makes an order. A change in the store
 * is announced through a shared signal document, on which the other devices refresh; each device
 * also saves its list in its own box, to start from when the store cannot be read. Tests that
 * compare box contents first wait for the saves, and tests that need a fault inject it just before
 * the call it should hit.
 */
#include "bar_tabs_fixture.h"
#include "services/bar/sale_completion.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;
using Tabs = QList<DraftOrder>;

using ravelin::test::BarTabs;

namespace {

TEST_F(BarTabs, WithoutAStoreTheListIsTheBoxsAndStartsEmpty)
{
    Device& fresh = device(false);
    EXPECT_TRUE(fresh.value().isData());
    EXPECT_TRUE(fresh.list().isEmpty());
    EXPECT_EQ(fresh.container->read(openBarTabsCountProvider), 0);
    // The tab id is unknown too, but the missing connection is what gets reported.
    EXPECT_EQ(failureOf(fresh.tabs().addItem("x", gin)), "The online store is not connected: set it up in Settings first.");
}

// One box content is loaded twice, with the store readable and then not, to show which saved tabs
// survive a listing.
TEST_F(BarTabs, LoadingPutsThisDevicesTabsBeforeTheStoresAndFallsBackToTheBox)
{
    const DraftOrder listed = await(elsewhere.createBarTab("Window seat", {DraftOrderLineItem{"pending", "", 1, gin}}));
    DraftOrder local;
    // With its local id as its id, this tab names no draft order in the store, so the store's
    // listing cannot speak for it.
    local.id = local.localId = "6c1f6d52-7a8e-4d0f-9f0e-6b1b8f5d2c11";
    local.tabName = "Ann";
    // This one claims a draft order that the store does not hold.
    DraftOrder stale = listed.withLocalId("0a5ab0b4-3f9b-4d55-8d6c-2f7d5d1f3e22");
    stale.tabName = "Gone";
    stale.id = "gid://shopify/DraftOrder/999";
    const QString boxText = QJsonDocument(QJsonArray{local.toJson(), stale.toJson()}).toJson();

    Device& online = device(true, boxText);
    // Ann exists only here and is kept, Gone is dropped because the store does not list it, and
    // Window seat comes from the store.
    EXPECT_EQ(names(online.list()), (QStringList{"Ann", "Window seat"}));
    EXPECT_EQ(online.list()[0].localId, local.localId);
    EXPECT_EQ(online.container->read(openBarTabsCountProvider), 2);

    // The store cannot be read at start: the box's list, without an error.
    store.inject(Fault{Fault::Kind::HttpStatus, "GetBarTabs", 503});
    Device& offline = device(true, boxText);
    EXPECT_TRUE(offline.value().isData());
    // With no listing to compare against, the saved list is taken whole, so Gone is back and
    // Window seat is unknown.
    EXPECT_EQ(names(offline.list()), (QStringList{"Ann", "Gone"}));
}

TEST_F(BarTabs, ATabCreatedInTheStoreWhileTheFirstListingIsOnItsWayStays)
{
    await(elsewhere.createBarTab("Window seat", {DraftOrderLineItem{"pending", "", 1, gin}}));
    // The device's first listing is answered only once another has been read, after
    // the device created its tab.
    store.holdAnswersUntil("GetBarTabs", 2);
    // Passes false for waitForLoad: the first listing is held back, so waiting for the load here
    // could not succeed.
    Device& d = device(true, {}, std::chrono::milliseconds(50), false);
    const DraftOrder ann = openInStore(d, "Ann", rum);
    ASSERT_FALSE(ann.isLocal());
    // This is the second listing, the one that releases the device's first.
    await(elsewhere.getOpenBarTabs());
    ASSERT_TRUE(processUntil([&] { return names(d.list()).contains("Window seat"); }));
    EXPECT_EQ(names(d.list()), (QStringList{"Ann", "Window seat"}));
    EXPECT_EQ(tabOf(d, ann.localId).id, ann.id);
    await(d.tabs().settleTab(ann.localId));
}

TEST_F(BarTabs, AnUnreadableBoxIsKeptAsideAndReadAsEmpty)
{
    // The text is valid JSON, so it is the tab inside it that cannot be read, not the syntax.
    Device& d = device(false, QString("[{\"id\": 7}]"));
    EXPECT_TRUE(d.list().isEmpty());
    await(d.tabs().openTab("Ann"));
    d.tabs().waitForSaves();
    QStringList aside;
    // The key continues after the prefix, so it has to be searched for.
    for (const QString& key : d.box().keys()) {
        if (key.startsWith("data.corrupt-"))
            aside.append(key);
    }
    // Opening Ann has saved a new list by now; the unreadable text must have been set aside
    // exactly once and not overwritten by that save.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(d.box().get(aside[0]).toString(), "[{\"id\": 7}]");
    EXPECT_EQ(names(Tabs{DraftOrder::fromJson(QJsonDocument::fromJson(d.box().get("data").toString().toUtf8()).array()[0].toObject())}),
        QStringList{"Ann"});
}

// A tab created here gets a period of grace in which its absence from a listing does not remove
// it. The period ends after 120 seconds, or as soon as a refresh has listed the tab once.
TEST_F(BarTabs, ARefreshKeepsLocalIdsAndTabsTheStoreDoesNotListYetForUpTo120Seconds)
{
    Device& d = device();
    const DraftOrder early = openInStore(d, "Early", gin);
    const DraftOrder lagging = openInStore(d, "Lagging", rum);
    await(elsewhere.createBarTab("Other device", {DraftOrderLineItem{"pending", "", 1, gin}}));
    // The store's search does not show the new tab yet.
    store.data().draftOrders[lagging.id].tags.clear();

    struct Step {
        const char* name;
        qint64 secondsLater;
        bool listed;
        bool kept;
    };
    // 120 seconds is still inside the limit and 121 is outside. The step that drops the tab must
    // come last, since the earlier ones need it in the list.
    const Step steps[] = {
        {"30 s later, not listed", 30, false, true},
        {"exactly 120 s, not listed", 120, false, true},
        {"121 s, not listed", 121, false, false},
    };
    const QDateTime created = now;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The devices take their time from this field. Each step counts from the creation, not
        // from the step before, so the last one stands at 121 seconds and not at 271.
        now = created.addSecs(step.secondsLater);
        await(d.tabs().refresh());
        ASSERT_TRUE(d.value().isData()) << d.value().error().toStdString();
        const Tabs tabs = d.list();
        QStringList localIds;
        for (const DraftOrder& t : tabs)
            localIds.append(t.localId);
        EXPECT_EQ(localIds.contains(lagging.localId), step.kept);
        EXPECT_TRUE(localIds.contains(early.localId)) << "a listed tab keeps its local id";
        // Tabs known only from the store's listing come after the ones opened here.
        EXPECT_EQ(tabs.last().tabName, "Other device");
    }

    // Listed once, its entry goes: it stays through later refreshes only while listed.
    const DraftOrder third = openInStore(d, "Third", gin);
    // This refresh still finds the tab listed and so ends its grace. It therefore disappears 10
    // seconds later, far inside the 120.
    await(d.tabs().refresh());
    store.data().draftOrders[third.id].tags.clear();
    now = now.addSecs(10);
    await(d.tabs().refresh());
    EXPECT_FALSE(names(d.list()).contains("Third"));
}

// The list is replaced by an error, but the box is not touched, so a tab that exists only on this
// device can come back with the next good refresh.
TEST_F(BarTabs, AFailedRefreshIsAnErrorUntilTheNextOneAndLosesNoTabOfThisDevice)
{
    Device& d = device();
    openInStore(d, "In store", gin);
    await(d.tabs().openTab("Only here"));
    // The box must hold both tabs before it is copied, or the comparisons below would be made
    // against an older state.
    d.tabs().waitForSaves();
    const QVariant boxed = d.box().get(BarTabsNotifier::kDataKey);

    // One failure is refused by status; the other is an answer that arrives but contains a
    // quantity that is not a number.
    const struct {
        Fault fault;
        const char* error;
    } failures[] = {
        {Fault{Fault::Kind::HttpStatus, "GetBarTabs", 401}, "Unauthorised. Check your API access token."},
        {Fault{Fault::Kind::Body, "GetBarTabs", 500, {}, false,
             R"({"data":{"draftOrders":{"pageInfo":{"hasNextPage":false},"nodes":[{"id":"gid://shopify/DraftOrder/1","lineItems":{"nodes":[{"id":"x","quantity":"two"}]}}]}}})"},
            "The draft order line x has a quantity that is not a whole number."},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.error);
        store.inject(failure.fault);
        await(d.tabs().refresh());
        EXPECT_TRUE(d.value().hasError());
        EXPECT_FALSE(d.value().hasValue());
        EXPECT_EQ(d.value().error(), failure.error);
        // Without a value the count falls back to 0, even though the device still has tabs saved.
        EXPECT_EQ(d.container->read(openBarTabsCountProvider), 0);
        d.tabs().waitForSaves();
        EXPECT_EQ(d.box().get(BarTabsNotifier::kDataKey), boxed);
    }

    await(d.tabs().refresh());
    ASSERT_TRUE(d.value().isData());
    // The tab that exists only here comes first, although it was opened second.
    EXPECT_EQ(names(d.list()), (QStringList{"Only here", "In store"}));
}

TEST_F(BarTabs, TheFirstLineCreatesTheTabInTheStoreWithTheStaffUser)
{
    Device& d = device();
    d.container->notifier(currentAppUserProvider).select(AppUser{"u-7", "Ann"});
    const DraftOrder named = openInStore(d, "Window seat", gin);
    // Clears the staff user, so the two tabs that follow must carry neither the staff tag nor the
    // staff attributes.
    d.container->notifier(currentAppUserProvider).select(std::nullopt);
    // No name and an empty name are different: the first is sent to the store as "Tab", the second
    // stays empty.
    const DraftOrder unnamed = await(d.tabs().openTab(std::nullopt));
    await(d.tabs().addCustomItem(unnamed.localId, "Corkage", 5));
    const DraftOrder blank = await(d.tabs().openTab(QString("")));
    await(d.tabs().addItem(blank.localId, rum, 2));

    const Tabs tabs = d.list();
    ASSERT_EQ(tabs.size(), 3);
    for (const DraftOrder& tab : tabs)
        EXPECT_FALSE(tab.isLocal());
    const auto& data = store.data().draftOrders;
    EXPECT_EQ(data[tabs[0].id].tags, (QStringList{"bar-tab", "staff:Ann"}));
    EXPECT_EQ(data[tabs[0].id].customAttributes,
        (QList<QPair<QString, QString>>{{"tab_name", "Window seat"}, {"staff_name", "Ann"}, {"staff_id", "u-7"}}));
    EXPECT_EQ(data[tabs[1].id].tags, QStringList{"bar-tab"});
    EXPECT_EQ(data[tabs[1].id].customAttributes, (QList<QPair<QString, QString>>{{"tab_name", "Tab"}}));
    EXPECT_EQ(data[tabs[2].id].customAttributes, (QList<QPair<QString, QString>>{{"tab_name", ""}}));
    EXPECT_EQ(storeLines(tabs[1].id), QStringList{"Corkage x1"});
    EXPECT_EQ(storeLines(tabs[2].id), QStringList{"Brindle's Bar Rum 25ml x2"});
    EXPECT_EQ(tabs[0].lineItems[0].price, 4.5) << "the store's answer replaces the pending line";
    EXPECT_EQ(named.localId, tabs[0].localId);

    // Both kinds of first line count as created here: a refresh while the store's
    // search lags keeps them.
    store.data().draftOrders[tabs[1].id].tags.clear();
    await(d.tabs().refresh());
    // The clock has not moved since the tabs were created, so the unlisted one is still within its
    // 120 seconds.
    EXPECT_EQ(d.list().size(), 3);
}

TEST_F(BarTabs, LineChangesMergeVariantsKeepCustomLinesApartAndEmptyingATabDeletesIt)
{
    Device& d = device();
    const DraftOrder tab = openInStore(d, "Ann", gin);
    // The same variant joins the existing line: 1 + 2 = 3. Custom lines have no variant to match
    // on, so two equal ones stay separate.
    await(d.tabs().addItem(tab.localId, gin, 2));
    await(d.tabs().addCustomItem(tab.localId, "Corkage", 5));
    await(d.tabs().addCustomItem(tab.localId, "Corkage", 5));
    EXPECT_EQ(storeLines(tab.id), (QStringList{"Brindle's Bar Gin 25ml x3", "Corkage x1", "Corkage x1"}));

    // Both Corkage lines have the same title and price, so only the line id can tell them apart.
    // It is read from the current tab before each change.
    const QString corkage = tabOf(d, tab.localId).lineItems[2].id;
    await(d.tabs().updateCustomItemQty(tab.localId, corkage, 4));
    EXPECT_EQ(storeLines(tab.id), (QStringList{"Brindle's Bar Gin 25ml x3", "Corkage x1", "Corkage x4"}));
    await(d.tabs().updateCustomItemQty(tab.localId, tabOf(d, tab.localId).lineItems[1].id, 0));
    await(d.tabs().updateItemQty(tab.localId, gin, 1));
    EXPECT_EQ(storeLines(tab.id), (QStringList{"Brindle's Bar Gin 25ml x1", "Corkage x4"}));
    // One gin at 4.5 and four Corkage at 5 make 24.5.
    EXPECT_EQ(tabOf(d, tab.localId).totalPrice, 24.5);

    await(d.tabs().removeCustomItem(tab.localId, tabOf(d, tab.localId).lineItems[1].id));
    // Corkage is gone by now, so taking the gin to 0 leaves the tab without lines, and the draft
    // order itself is deleted.
    await(d.tabs().updateItemQty(tab.localId, gin, 0));
    EXPECT_FALSE(store.data().draftOrders.contains(tab.id));
    EXPECT_TRUE(d.list().isEmpty());
}

// A line change shows on the device before the store has answered, so a refusal has to undo it in
// the list and in the box alike.
TEST_F(BarTabs, ARefusedChangePutsTheTabBackAndPassesTheErrorOn)
{
    Device& d = device();
    const DraftOrder tab = openInStore(d, "Ann", gin);
    d.tabs().waitForSaves();
    const QVariant boxed = d.box().get(BarTabsNotifier::kDataKey);

    store.inject(Fault{Fault::Kind::UserErrors, "UpdateBarTab", 500, {"Rum is not sold here"}});
    // The task is kept rather than awaited, so that the list can be checked while the store's
    // answer is still outstanding.
    auto task = d.tabs().addItem(tab.localId, rum);
    EXPECT_EQ(tabOf(d, tab.localId).lineItems.size(), 2) << "shown at once";
    EXPECT_EQ(failureOf(std::move(task)), "Failed to update tab: Rum is not sold here");
    // Compares the whole tab, not just its lines, so nothing of the attempted change may be left
    // behind.
    EXPECT_EQ(tabOf(d, tab.localId), tab);
    d.tabs().waitForSaves();
    EXPECT_EQ(d.box().get(BarTabsNotifier::kDataKey), boxed);

    store.inject(Fault{Fault::Kind::UserErrors, "RenameBarTab", 500, {"Name too long"}});
    EXPECT_EQ(failureOf(d.tabs().renameTab(tab.localId, "Ann and Bob")), "Failed to rename tab: Name too long");
    EXPECT_EQ(tabOf(d, tab.localId).tabName, "Ann");

    store.inject(Fault{Fault::Kind::UserErrors, "DeleteBarTab", 500, {"Locked"}});
    EXPECT_EQ(failureOf(d.tabs().deleteTab(tab.localId)), "Failed to delete tab: Locked");
    EXPECT_EQ(d.list().size(), 1);

    const Tabs before = d.list();
    // The unary plus turns each lambda into a plain function pointer, which gives the three one
    // common type to loop over.
    for (auto* op : {+[](BarTabsNotifier& n) { return n.addItem("nope", "v"); },
             +[](BarTabsNotifier& n) { return n.renameTab("nope", "x"); },
             +[](BarTabsNotifier& n) { return n.deleteTab("nope"); }})
        EXPECT_EQ(failureOf(op(d.tabs())), "There is no open tab nope on this device.");
    EXPECT_EQ(d.list(), before);
}

TEST_F(BarTabs, ATabOnThisDeviceOnlyIsRenamedAndDeletedWithoutTheStoreOrASignal)
{
    Device& d = device();
    const DraftOrder tab = await(d.tabs().openTab("Ann"));
    // Loading the device has already sent a listing, so the log is emptied before the calls that
    // should send nothing.
    store.clearLog();
    await(d.tabs().renameTab(tab.localId, "Bob"));
    EXPECT_EQ(tabOf(d, tab.localId).tabName, "Bob");
    // The tab has no gin line, and setting a quantity does not add one, so the tab stays empty and
    // local.
    await(d.tabs().updateItemQty(tab.localId, gin, 3));
    EXPECT_TRUE(tabOf(d, tab.localId).lineItems.isEmpty());
    await(d.tabs().deleteTab(tab.localId));
    EXPECT_TRUE(d.list().isEmpty());
    EXPECT_TRUE(store.operations().isEmpty());
    // This is the only device in the test, so the signal document would exist only if one of the
    // calls above had written it.
    const auto signal = await(d.documents->get("stores/" + FirestoreRepository::sanitiseStoreId(store.domain()) + "/bar_tab_sync/signal"));
    EXPECT_FALSE(signal.exists);
}

// A till that has not yet seen another's change adds to the lines the store holds
// now, not to its own stale list.
TEST_F(BarTabs, LinesAddedOnTwoDevicesToOneTabAreAllKept)
{
    Device& first = device();
    // A poll of one hour keeps this device from noticing the first one's changes, so its list
    // stays stale until it acts itself.
    Device& second = device(true, {}, std::chrono::hours(1));
    const DraftOrder tab = openInStore(first, "Ann", gin);
    await(second.tabs().refresh());
    const QString onSecond = second.list().at(0).localId;

    await(first.tabs().addItem(tab.localId, rum));
    await(first.tabs().addCustomItem(tab.localId, "Corkage", 5));
    ASSERT_EQ(second.list().at(0).lineItems.size(), 1) << "the second device's list is stale";
    // The store already holds one gin, so this makes two, and the rum and the Corkage the device
    // had not seen must survive.
    await(second.tabs().addItem(onSecond, gin));
    // Sets the quantity instead of adding to it: the rum goes from 1 to 3, not to 4.
    await(second.tabs().updateItemQty(onSecond, rum, 3));

    const QStringList expected{"Brindle's Bar Gin 25ml x2", "Brindle's Bar Rum 25ml x3", "Corkage x1"};
    EXPECT_EQ(storeLines(tab.id), expected);
    EXPECT_EQ(second.list().at(0).lineItems.size(), 3);
    // The first device sees the second's change through the signal.
    EXPECT_TRUE(processUntil([&] { return first.list().at(0).lineItems.size() == 3 && first.list().at(0).lineItems[1].quantity == 3; }, 10'000));

    // Quick taps on one device reach the store one after another.
    auto a = second.tabs().addItem(onSecond, gin);
    // Started before the first tap is awaited. Each must build on the other's result, 2 + 1 + 1 =
    // 4; if both began from 2, one would be lost and the line would show 3.
    auto b = second.tabs().addItem(onSecond, gin);
    await(std::move(a));
    await(std::move(b));
    EXPECT_EQ(storeLines(tab.id).at(0), "Brindle's Bar Gin 25ml x4");
}

TEST_F(BarTabs, ATabOpenedRenamedOrClosedOnOneDeviceAppearsOnTheOthers)
{
    Device& first = device();
    Device& second = device();
    Device& third = device();
    // Both other devices must satisfy the condition at the same moment.
    const auto onOthers = [&](const std::function<bool(const Tabs&)>& test) {
        return processUntil([&] { return test(second.list()) && test(third.list()); }, 10'000);
    };
    store.clearLog();
    const DraftOrder tab = openInStore(first, "Ann", gin);
    EXPECT_TRUE(onOthers([](const Tabs& t) { return t.size() == 1 && t[0].tabName == "Ann"; }));
    // Opening the tab on the device sends no signal; only its creation in the store does, so each
    // other device refreshes once and not twice.
    EXPECT_EQ(store.operations().count("GetBarTabs"), 2) << "one refresh on each other device, none on the first";

    // The markup characters must reach the other devices exactly as typed, neither stripped nor
    // escaped.
    await(first.tabs().renameTab(tab.localId, "<b>Ann</b> & Bob"));
    EXPECT_TRUE(onOthers([](const Tabs& t) { return t.size() == 1 && t[0].tabName == "<b>Ann</b> & Bob"; }));

    // Local ids belong to a device, so the third device uses the one from its own list.
    await(third.tabs().deleteTab(third.list().at(0).localId));
    EXPECT_TRUE(processUntil([&] { return first.list().isEmpty() && second.list().isEmpty(); }, 10'000));
    EXPECT_EQ(first.container->read(openBarTabsCountProvider), 0);
}

TEST_F(BarTabs, APaidTabBecomesAnOrderFromTheBarAndLeavesEveryDevicesList)
{
    Device& till = device();
    Device& other = device();
    till.container->notifier(barLocationIdProvider).set(bar);
    const DraftOrder tab = openInStore(till, "Ann", gin);
    await(till.tabs().addItem(tab.localId, rum));
    // The other device must have shown the tab first; otherwise its empty list at the end would
    // prove nothing.
    ASSERT_TRUE(processUntil([&] { return other.list().size() == 1; }, 10'000));

    const QString name = await(till.tabs().completeWithPayment(tab.localId));
    const auto& order = store.data().orders[store.data().draftOrders[tab.id].orderId];
    EXPECT_EQ(name, order.name);
    EXPECT_EQ(order.financialStatus, "PAID");
    EXPECT_EQ(store.data().fulfillmentStatus(order), "FULFILLED");
    EXPECT_TRUE(till.list().isEmpty());
    till.tabs().waitForSaves();
    // The saved list has to be empty as well, or the paid tab could come back from the box at a
    // later start.
    EXPECT_TRUE(QJsonDocument::fromJson(till.box().get(BarTabsNotifier::kDataKey).toString().toUtf8()).array().isEmpty());
    EXPECT_TRUE(processUntil([&] { return other.list().isEmpty(); }, 10'000)) << "the signal makes the other device refresh";

    // A tab the store has not created is refused either way, and stays.
    const DraftOrder local = await(till.tabs().openTab(QString("Bob")));
    EXPECT_EQ(failureOf(till.tabs().completeWithPayment(local.localId)), BarTabsNotifier::kLocalOnlyMessage);
    EXPECT_EQ(failureOf(till.tabs().finaliseTab(local.localId)), BarTabsNotifier::kLocalOnlyMessage);
    EXPECT_EQ(names(till.list()), QStringList{"Bob"});
}

TEST_F(BarTabs, APaidTabIsFulfilledFromTheBarAsStoredWhileTheSettingsReload)
{
    // The gin is stocked at both; the store puts the line at its first location, the shop.
    const QString shop = store.addLocation("Shop");
    store.data().locations.move(store.data().locations.size() - 1, 0);
    // Either location could serve the line, so the fulfilment ends up at the bar only if the
    // completion asks for it.
    for (const QString& location : {shop, bar})
        store.stock(store.variant(gin).itemId, location, 10);
    Device& till = device();
    till.container->notifier(barLocationIdProvider).set(bar);
    const DraftOrder tab = openInStore(till, "Ann", gin);
    // A shared-settings apply reloads the holder: it shows its default until its stored
    // value is read a moment later.
    till.container->invalidate(barLocationIdProvider);

    // Runs while the location holder may still show its default. The completion has to use the
    // stored value, not whatever the holder shows at that moment.
    await(till.tabs().completeWithPayment(tab.localId));
    const auto& order = store.data().orders[store.data().draftOrders[tab.id].orderId];
    EXPECT_EQ(store.data().fulfillmentStatus(order), "FULFILLED");
    ASSERT_EQ(order.fulfillments.size(), 1);
    EXPECT_EQ(order.fulfillments[0].locationId, bar) << "not the shop, where the store first put it";
}

// The order already exists when fulfilment fails, so a second attempt must go on from there and
// not close the tab again.
TEST_F(BarTabs, ATabWhoseFulfilmentFailedStaysAndIsOnlyFulfilledWhenTriedAgain)
{
    Device& till = device();
    till.container->notifier(barLocationIdProvider).set(bar);
    const DraftOrder tab = openInStore(till, "Staff", gin);
    store.inject(Fault{Fault::Kind::UserErrors, "FulfillOrder", 500, {"Location is inactive"}});
    const QString failure = failureOf(till.tabs().finaliseTab(tab.localId));
    // Held by reference, so the checks after the second attempt see the order as that attempt left
    // it.
    const auto& order = store.data().orders[store.data().draftOrders[tab.id].orderId];
    EXPECT_EQ(failure, "Order " + order.name + " is paid but not fulfilled: Fulfilment failed: Location is inactive");
    EXPECT_EQ(names(till.list()), QStringList{"Staff"}) << "the tab stays until its order is done";

    store.clearLog();
    // Returns the name of the same order, which shows that no second one was made.
    EXPECT_EQ(await(till.tabs().finaliseTab(tab.localId)), order.name);
    EXPECT_EQ(store.operations().count("FinaliseBarTab"), 0) << "the order is not closed twice";
    // finaliseTab() closes the tab at no value, unlike completeWithPayment(), although both report
    // a failed fulfilment with the order called paid.
    EXPECT_EQ(order.totalPrice, "0.00");
    EXPECT_EQ(store.data().fulfillmentStatus(order), "FULFILLED");
    EXPECT_TRUE(till.list().isEmpty());
}

TEST_F(BarTabs, ATillSaleIsAnOrderWithTheStaffUserAndNeverATab)
{
    Device& till = device();
    Device& other = device();
    const QString shop = store.addLocation("Shop");
    store.stock(store.variant(gin).itemId, shop, 5);
    till.container->notifier(shopLocationIdProvider).set(shop);
    till.container->notifier(currentAppUserProvider).select(AppUser{.id = "u-1", .name = "Ann"});
    ShopSale sale;
    sale.saleKey = "sale-1";
    // The line brings its own price and location, since a till sale has no tab in the store to
    // take them from.
    sale.lines = {DraftOrderLineItem{"pending", "Brindle's Bar Gin 25ml", 2, gin, 4.5, "GBP", shop}};
    store.clearLog();
    const ShopSaleOrder sold = await(till.tillSales().completeShopSale(sale));
    const auto& order = store.data().orders[sold.orderId];
    EXPECT_EQ(sold.orderName, order.name);
    // Two tags can be compared exactly; the third has a part that varies, so only its prefix is
    // checked.
    ASSERT_EQ(order.tags.size(), 3) << order.tags.join(", ").toStdString();
    EXPECT_EQ(order.tags.mid(0, 2), (QStringList{"pos-sale", "staff:Ann"}));
    EXPECT_TRUE(order.tags[2].startsWith(SaleCompletion::kCompletionMarkPrefix)) << "the mark of the completion that made it";
    EXPECT_EQ(store.data().fulfillmentStatus(order), "FULFILLED");
    // The sale takes 2 of the 5 in stock at the shop, leaving 3.
    EXPECT_EQ(store.item(store.variant(gin).itemId).levels.value(shop).onHand, 3);
    EXPECT_TRUE(till.list().isEmpty());
    EXPECT_TRUE(processUntil([&] { return store.operations().count("GetBarTabs") >= 1; }, 10'000))
        << "the other device refreshes on the signal";
    EXPECT_TRUE(other.list().isEmpty());

    Device& unconfigured = device(false);
    store.clearLog();
    // Even a sale that has just gone through elsewhere fails on a device without a connection,
    // before any request is sent.
    EXPECT_FALSE(failureOf(unconfigured.tillSales().completeShopSale(sale)).isEmpty());
    EXPECT_TRUE(store.operations().isEmpty()) << "nothing is sent without a client";
}

} // namespace
