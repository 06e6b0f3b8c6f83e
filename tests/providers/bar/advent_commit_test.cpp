/*
 * Commits advent sets against a fake shop and checks what leaves stock, what is recorded and what
 * a second attempt does. A test stocks variants, builds lines from them, saves the set through a
 * device and commits it with a costing. Shop bottles leave through one order and bar shots through
 * one inventory adjustment; a mixed set makes the order first and records its name in the stored
 * commitProgress, from which a later attempt resumes. The devices share the fake shop, the stored
 * sets and the clock `now`, so claims and results of one are seen by the others.
 */
#include "providers/accounts/accounts_logic.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/advent_commit.h"
#include "providers/bar/bar_logic.h"
#include "providers/device_providers.h"
#include "providers/pricing/advent_costing_providers.h"
#include "providers/pricing/advent_devices.h"
#include "providers/pricing/pricing_logic.h"
#include "providers/pricing/pricing_repositories.h"
#include "repositories/pricing/firestore_advent_repository.h"
#include "services/online_store/shopify_inventory_api.h"

#include <QJsonArray>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// A shop and a bar location, shop bottles and bar products with stock, and the shop's
// devices on one document store.
struct AdventCommits : test::AdventDevices {
    AdventCommits() : AdventDevices([](AreaRegistry& registry) {
        registerAccountsLogic(registry);
        registerPricingLogic(registry);
        registerBarLogic(registry);
    })
    {
    }

    // These initialisers call into store, a member of the base fixture, so they rely on the base
    // being constructed first. Both locations exist before a test creates a device.
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Brindle's Bar");

    // A commit needs to know where shop and bar stock live, so devices that commit come from here.
    // A plain signedInDevice() has neither location set by this fixture and serves as an onlooker.
    Device& till()
    {
        Device& d = signedInDevice();
        d.container->notifier(shopLocationIdProvider).set(shop);
        d.container->notifier(barLocationIdProvider).set(bar);
        return d;
    }

    // A product of one variant stocked at the location; gives the variant id.
    QString stocked(const QString& title, const QString& price, const QString& location, qint64 available,
        const QStringList& tags = {})
    {
        // One price makes one variant, which is why index 0 below is the variant wanted. Stock is
        // kept by inventory item, not by variant, hence the lookup through itemId.
        const QString product = store.addProduct(title, {price}, "ACTIVE", tags);
        const QString variant = store.product(product).variantIds[0];
        store.stock(store.variant(variant).itemId, location, available);
        return variant;
    }

    // Fills in what the commit reads from a line besides its variant: the title, which appears in
    // refusals and in the list of other sets, and the inventory item, without which a bar line is
    // refused.
    AdventSetLine lineOf(const QString& variantId, AdventSource source = AdventSource::shopBottle)
    {
        AdventSetLine line = AdventDevices::line(variantId, source);
        line.productTitle = store.product(productOf(variantId)).title;
        line.inventoryItemId = store.variant(variantId).itemId;
        return line;
    }

    // Searches the products one by one, and gives a null string when none holds the variant.
    QString productOf(const QString& variantId)
    {
        for (const QString& id : store.productIds()) {
            if (store.product(id).variantIds.contains(variantId))
                return id;
        }
        return {};
    }

    qint64 availableAt(const QString& variantId, const QString& location)
    {
        // A location the item has no level for reads as a default level instead of failing.
        return store.item(store.variant(variantId).itemId).levels.value(location).available;
    }

    // A set of the shop bottle and the bar shot, saved.
    AdventSet mixed(Device& d, const QString& bottle, const QString& shot)
    {
        AdventSet set = newSet("Mixed");
        set.lines = {lineOf(bottle), lineOf(shot, AdventSource::barShot)};
        // The number of sets that can be built from a bar line follows from stockAtAdd, so it is
        // kept equal to the 10 shots the tests put in stock.
        set.lines[1].stockAtAdd = 10;
        return saved(d, set);
    }

    // Waits until the device's own list shows the set, because planning compares it with the other
    // sets there. The set returned is the one passed in, not a copy read back, so it never carries
    // commit progress recorded later.
    AdventSet saved(Device& d, AdventSet set)
    {
        await(d.sets().save(set));
        EXPECT_TRUE(processUntil([&] { return d.set(set.id).has_value(); }));
        return set;
    }

    // Uses the costing of a fresh plan, so a mixed set with 10 shots takes all 10. Tests that pass
    // a default AdventCosting instead take one shot per bar line.
    QString commit(Device& d, const AdventSet& set)
    {
        const AdventCommitPlan plan = planAdventCommit(*d.container, set);
        return await(commitAdventSetToStock(*d.container, set, plan.costing));
    }

    // Waits for the live figures to hold the variant's cost.
    bool catalogueCost(Device& d, const QString& variantId, double cost)
    {
        // Exact comparison of doubles is fine here, as the costs waited for are whole numbers.
        // Until the figures hold the variant, value() gives default figures and the polling goes
        // on.
        return processUntil(
            [&] { return adventFiguresIn(d.container->read(adventLiveFiguresProvider)).value(variantId).costExVat == cost; });
    }

    qsizetype count(const QString& operation) const { return store.operations().count(operation); }

    // Lists one reference per adjustment request sent, so the length of the result also shows how
    // many were sent. A request without a reference would add an empty string and not be skipped.
    QStringList adjustmentReferences() const
    {
        QStringList references;
        for (const QJsonObject& body : store.graphqlBodies()) {
            if (body.value("query").toString().contains("inventoryAdjustQuantities"))
                references.append(body.value("variables").toObject().value("input").toObject().value("referenceDocumentUri").toString());
        }
        return references;
    }
};

TEST_F(AdventCommits, ShopBottlesLeaveAsOneZeroValueOrderFulfilledFromTheShop)
{
    Device& a = till();
    // This device never commits; it shows that the result reaches others through the shared
    // documents.
    Device& b = signedInDevice();
    const QString glen = stocked("Glen Example 70cl", "45.00", shop, 4);
    const QString dram = stocked("Dram Example 50cl", "38.00", shop, 2);
    const QString big = stocked("Big Example 1L", "52.00", shop, 3);
    // Only this variant has a cost in the shop. The other two have to be estimated from their
    // prices, which is the 2 expected in estimatedLineCount.
    store.item(store.variant(glen).itemId).cost = "26.00";
    AdventSet set = newSet("Whisky Advent 2026");
    set.lines = {lineOf(glen), lineOf(dram), lineOf(big)};
    set.lines[0].sizeCl = 70;
    set.lines[1].sizeCl = 50;
    set.lines[2].sizeCl = 100;
    AdventSet other = newSet("Gift box", AdventPreset::advent25, 1);
    other.lines = {lineOf(glen)};
    AdventSet third = newSet("Office box", AdventPreset::advent25, 2);
    third.lines = {lineOf(glen)};
    saved(a, other);
    saved(a, third);
    saved(a, set);

    // The costing follows the catalogue's cost.
    await(a.container->notifier(productsProvider).downloadAll());
    ASSERT_TRUE(catalogueCost(a, glen, 26));
    AdventCommitPlan plan = planAdventCommit(*a.container, set);
    // The bottle with a known cost gives 26.00 / 26 = 1.0 per set. The estimated ones start from
    // the price: 38.00 / 1.44 / 18 is about 1.47 and 52.00 / 1.44 / 37 about 0.98, so the sum is
    // about 3.44.
    EXPECT_DOUBLE_EQ(plan.costing.spiritCostExVat, 1.0 + 38.0 / 1.44 / 18 + 52.0 / 1.44 / 37);
    EXPECT_EQ(plan.costing.estimatedLineCount, 2);
    store.item(store.variant(glen).itemId).cost = "52.00";
    // The fake shop's new cost reaches the figures only through another catalogue download, and
    // the plan has to be made again to pick it up: the first term becomes 52.00 / 26 = 2.0 while
    // the estimates stay as they were.
    await(a.container->notifier(productsProvider).downloadAll());
    ASSERT_TRUE(catalogueCost(a, glen, 52));
    plan = planAdventCommit(*a.container, set);
    EXPECT_DOUBLE_EQ(plan.costing.spiritCostExVat, 2.0 + 38.0 / 1.44 / 18 + 52.0 / 1.44 / 37);
    // The line that runs out first sets the limit: of 26, 18 and 37 the smallest is 18, from the
    // 50cl bottle.
    EXPECT_EQ(plan.costing.buildableSets, 18);
    ASSERT_EQ(plan.alsoUsedElsewhere.size(), 1);
    EXPECT_EQ(plan.alsoUsedElsewhere[0].first, "Glen Example 70cl");
    // The order of the names matters: Office box comes before Gift box although it was saved after
    // it.
    EXPECT_EQ(plan.alsoUsedElsewhere[0].second, (QStringList{"Office box", "Gift box"}));

    EXPECT_EQ(await(commitAdventSetToStock(*a.container, set, plan.costing)), "3 bottles off shop stock");
    ASSERT_EQ(store.data().orderOrder.size(), 1);
    const auto& order = store.data().orders[store.data().orderOrder[0]];
    EXPECT_EQ(order.tags, QStringList{"advent"});
    EXPECT_EQ(order.totalPrice, "0.00");
    EXPECT_EQ(order.lines.size(), 3);
    for (const auto& line : order.lines)
        EXPECT_EQ(line.quantity, 1);
    ASSERT_EQ(order.fulfillments.size(), 1);
    EXPECT_EQ(order.fulfillments[0].locationId, shop);
    // One bottle leaves per line however many sets it fills, so 4 becomes 3.
    EXPECT_EQ(availableAt(glen, shop), 3);
    // The bottles left through the fulfilled order alone; an adjustment on top would take them
    // twice.
    EXPECT_EQ(count("inventoryAdjustQuantities"), 0);

    ASSERT_TRUE(processUntil([&] { return b.set(set.id)->status == AdventSetStatus::committed; }));
    const AdventSet committed = *b.set(set.id);
    EXPECT_EQ(committed.costing, plan.costing);
    EXPECT_EQ(committed.committedAt, now);
    EXPECT_EQ(committed.commitProgress->orderName, order.name);
    // A committed set is left alone.
    EXPECT_EQ(commit(a, committed), "");
    EXPECT_EQ(store.data().orderOrder.size(), 1);
}

TEST_F(AdventCommits, BarShotsLeaveAsOneAdjustmentOfTheSetsBuiltAndNoOrder)
{
    Device& a = till();
    struct Case {
        QList<qint64> stock;
        qint64 shots;
    };
    // The scarcest shot decides: stocks of 40, 12 and 3 allow 3 sets and end at 37, 9 and 0. With
    // a stock of 0 no set can be built, yet one shot is still taken and the level ends at -1.
    for (const Case& c : {Case{{40, 12, 3}, 3}, Case{{0}, 1}}) {
        AdventSet flight = newSet(QStringLiteral("Flight %1").arg(c.shots), AdventPreset::flight);
        QStringList variants;
        for (qint64 stock : c.stock) {
            const QString variant = stocked(QStringLiteral("Brindle's Bar - Shot %1").arg(variants.size()), "5.20", bar,
                stock, {"Bar"});
            variants.append(variant);
            AdventSetLine line = lineOf(variant, AdventSource::barShot);
            line.stockAtAdd = stock;
            flight.lines.append(line);
        }
        saved(a, flight);
        // Clears the requests of the case before, so the references and counts below belong to
        // this flight alone.
        store.clearLog();
        const AdventCommitPlan plan = planAdventCommit(*a.container, flight);
        EXPECT_EQ(plan.costing.buildableSets, c.stock.size() == 1 ? 0 : 3);
        const QString message = await(commitAdventSetToStock(*a.container, flight, plan.costing));
        EXPECT_EQ(message, QStringLiteral("%1 bar line%2 adjusted").arg(c.stock.size()).arg(c.stock.size() == 1 ? "" : "s"));
        for (qsizetype i = 0; i < variants.size(); ++i)
            EXPECT_EQ(availableAt(variants[i], bar), c.stock[i] - c.shots);
        // A list of exactly one reference proves that all lines went in a single adjustment. Its
        // text is encoded as a URI component and carries the set's name and the number of sets,
        // for example 3 for the first flight.
        EXPECT_EQ(adjustmentReferences(),
            QStringList{"logistics://transfer/"
                + ShopifyInventoryApi::encodeUriComponent(
                    QStringLiteral("Advent set: %1 (%2 set(s))").arg(flight.name).arg(c.shots))});
        EXPECT_EQ(count("CreateBarTab"), 0);
    }
    EXPECT_TRUE(store.data().orderOrder.isEmpty());
}

TEST_F(AdventCommits, AFailedStepIsResumedAndNothingIsTakenTwice)
{
    Device& a = till();
    const QString glen = stocked("Glen Example 70cl", "45.00", shop, 4);
    const QString shot = stocked("Brindle's Bar - Glen 2.5cl", "5.20", bar, 10, {"Bar"});
    const AdventSet set = mixed(a, glen, shot);

    // The adjustment comes after the shop order, so failing it leaves the commit half done: the
    // order exists and the shots are still there.
    store.inject({.kind = Fault::Kind::UserErrors, .match = "inventoryAdjustQuantities", .messages = {"Not stocked"}});
    const AdventCommitPlan plan = planAdventCommit(*a.container, set);
    EXPECT_EQ(failureOf(commitAdventSetToStock(*a.container, set, plan.costing)), "Transfer failed: Not stocked");
    ASSERT_EQ(store.data().orderOrder.size(), 1);
    // Read from the repository, so the check sees what was stored and not what the device happens
    // to show.
    const AdventSet failed = *await(a.container->read(adventRepositoryProvider)->getSet(set.id)).set;
    EXPECT_EQ(failed.status, AdventSetStatus::draft);
    EXPECT_TRUE(failed.commitProgress->orderName);

    // The set passed here is the copy from before the failure and knows nothing of the order, so
    // the resume must rest on the stored progress. The message still names both steps, though only
    // the adjustment was left to do.
    EXPECT_EQ(commit(a, set), "1 bottle off shop stock · 1 bar line adjusted");
    EXPECT_EQ(store.data().orderOrder.size(), 1);
    EXPECT_EQ(count("CreateBarTab"), 1);
    EXPECT_EQ(availableAt(glen, shop), 3);
    // The plan's costing allows 10 sets, so 10 - 10 = 0 shots remain.
    EXPECT_EQ(availableAt(shot, bar), 0);
}

TEST_F(AdventCommits, TwoDevicesCommittingAtOnceMakeOneOrder)
{
    Device& a = till();
    Device& b = till();
    const QString glen = stocked("Glen Example 70cl", "45.00", shop, 4);
    AdventSet set = newSet("Whisky Advent 2026");
    set.lines = {lineOf(glen)};
    saved(a, set);
    ASSERT_TRUE(processUntil([&] { return b.set(set.id).has_value(); }));

    QStringList outcomes;
    // The refusal of the losing device is caught and kept as an outcome; thrown out of the task,
    // it would end the test at the await. The lambda and outcomes are used by reference, so both
    // tasks must finish before they go out of scope.
    auto run = [&](Device& d) -> QCoro::Task<> {
        try {
            outcomes.append(co_await commitAdventSetToStock(*d.container, set, AdventCosting()));
        } catch (const std::exception& e) {
            outcomes.append(errorMessage(e));
        }
    };
    // Both tasks are started before either is awaited, which is what lets the two commits overlap.
    // Awaiting the first at once would merely test one commit after another.
    auto first = run(a);
    auto second = run(b);
    await(std::move(first));
    await(std::move(second));
    // Either device may win the claim, so the outcomes are sorted before they are compared.
    outcomes.sort();
    EXPECT_EQ(outcomes, (QStringList{"1 bottle off shop stock", AdventSetsNotifier::kClaimedElsewhereMessage}));
    EXPECT_EQ(store.data().orderOrder.size(), 1);
    EXPECT_EQ(availableAt(glen, shop), 3);
}

TEST_F(AdventCommits, BarLinesThatCannotBeTakenOffAreRefusedBeforeAnythingMoves)
{
    Device& a = till();
    const QString glen = stocked("Glen Example 70cl", "45.00", shop, 4);
    const QString shot = stocked("Brindle's Bar - Glen 2.5cl", "5.20", bar, 10, {"Bar"});
    AdventSet set = newSet("Mixed");
    set.lines = {lineOf(glen), lineOf(shot, AdventSource::barShot)};
    set.lines[1].inventoryItemId.reset();
    saved(a, set);
    // From here on the shop's log must stay empty, through both refusals and the save between
    // them.
    store.clearLog();
    EXPECT_EQ(failureOf(commitAdventSetToStock(*a.container, set, AdventCosting())),
        "These bar lines have no inventory item, so their shots cannot be taken off: Brindle's Bar - Glen 2.5cl. "
        "Nothing has been taken off stock.");
    // The item is put back so that the missing bar location is the one thing left to refuse.
    set.lines[1].inventoryItemId = store.variant(shot).itemId;
    saved(a, set);
    a.container->notifier(barLocationIdProvider).set(std::nullopt);
    EXPECT_TRUE(failureOf(commitAdventSetToStock(*a.container, set, AdventCosting())).startsWith("Set the Bar location"));
    EXPECT_TRUE(store.operations().isEmpty());
    // A refusal at this stage leaves no claim behind either, so the set can be committed as soon
    // as it is put right.
    EXPECT_FALSE(await(a.container->read(adventRepositoryProvider)->getSet(set.id)).set->commitProgress);
}

// A commit never locks its set: one that moved nothing frees it, one whose device
// stopped is taken over after a few minutes and resumed from its steps, and one that
// moved nothing can be abandoned from any device.
TEST_F(AdventCommits, AClaimIsReleasedTakenOverOrAbandonedButStockLeavesOnce)
{
    Device& a = till();
    Device& b = till();
    const QString glen = stocked("Glen Example 70cl", "45.00", shop, 4);
    const QString shot = stocked("Brindle's Bar - Glen 2.5cl", "5.20", bar, 10, {"Bar"});
    const AdventSet set = mixed(a, glen, shot);
    ASSERT_TRUE(processUntil([&] { return b.set(set.id).has_value(); }));
    // Reads the repository afresh on each call, so every check sees the claim as it is stored at
    // that moment.
    const auto stored = [&] { return *await(a.container->read(adventRepositoryProvider)->getSet(set.id)).set; };

    // Refused before anything moved: the set is free again.
    store.inject({.kind = Fault::Kind::UserErrors, .match = "draftOrderCreate", .messages = {"Refused"}});
    EXPECT_FALSE(failureOf(commitAdventSetToStock(*a.container, set, AdventCosting())).isEmpty());
    EXPECT_FALSE(stored().commitProgress);

    // A claim of a device that stopped before moving anything: abandoned from another.
    await(a.sets().claimCommit(set, a.container->read(deviceIdProvider), now));
    EXPECT_EQ(failureOf(commitAdventSetToStock(*b.container, set, AdventCosting())), AdventSetsNotifier::kClaimedElsewhereMessage);
    await(b.sets().abandonCommit(set.id));
    EXPECT_FALSE(stored().commitProgress);

    // The shop order made, then the bar refused: the claim stays, and cannot be abandoned.
    store.inject({.kind = Fault::Kind::UserErrors, .match = "inventoryAdjustQuantities", .messages = {"Not stocked"}});
    EXPECT_FALSE(failureOf(commitAdventSetToStock(*a.container, set, AdventCosting())).isEmpty());
    ASSERT_TRUE(stored().commitProgress && stored().commitProgress->orderName);
    // The recorded order name is what makes the difference from the claim abandoned above:
    // dropping it now would let the next commit order the bottle again.
    EXPECT_EQ(failureOf(b.sets().abandonCommit(set.id)), AdventSetsNotifier::kStockMovedMessage);
    EXPECT_EQ(failureOf(commitAdventSetToStock(*b.container, set, AdventCosting())), AdventSetsNotifier::kClaimedElsewhereMessage);

    // A few minutes on, the other device takes over and finishes after the shop order.
    now = now.addSecs(6 * 60);
    EXPECT_EQ(await(commitAdventSetToStock(*b.container, set, AdventCosting())), "1 bottle off shop stock · 1 bar line adjusted");
    EXPECT_EQ(stored().status, AdventSetStatus::committed);
    EXPECT_EQ(store.data().orderOrder.size(), 1);
    EXPECT_EQ(availableAt(glen, shop), 3);
    // The default costing takes one shot, so 10 - 1 = 9.
    EXPECT_EQ(availableAt(shot, bar), 9);
}

TEST_F(AdventCommits, ABarAdjustmentWhoseAnswerWasLostIsSentAgainAsFirstMade)
{
    Device& a = till();
    const QString shot = stocked("Brindle's Bar - Glen 2.5cl", "5.20", bar, 10, {"Bar"});
    AdventSet set = newSet("Bar only");
    set.lines = {lineOf(shot, AdventSource::barShot)};
    set.lines[0].stockAtAdd = 10;
    saved(a, set);
    // The shop carries out the adjustment and then drops the connection, so the device sees a
    // failure although the level has already gone from 10 to 9.
    store.hangUpAfter("inventoryAdjustQuantities");
    EXPECT_FALSE(failureOf(commitAdventSetToStock(*a.container, set, AdventCosting())).isEmpty());
    EXPECT_EQ(availableAt(shot, bar), 9);
    EXPECT_EQ(await(commitAdventSetToStock(*a.container, set, AdventCosting())), "1 bar line adjusted");
    // Still 9 and not 8: the repeated request is not applied a second time.
    EXPECT_EQ(availableAt(shot, bar), 9);
    QList<QJsonObject> sent;
    for (const QJsonObject& body : store.graphqlBodies()) {
        if (body.value("query").toString().contains("inventoryAdjustQuantities"))
            sent.append(body.value("variables").toObject());
    }
    ASSERT_EQ(sent.size(), 2);
    // The whole variables are compared, so any value made anew for the second attempt would fail
    // here. Sending them exactly as before is what lets the shop recognise the repeat.
    EXPECT_EQ(sent[0], sent[1]);
}

} // namespace
