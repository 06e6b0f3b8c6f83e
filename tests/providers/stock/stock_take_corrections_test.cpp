/*
 * Runs stock corrections from one device's stock take session against a fake Shopify store and
 * checks three places after each apply: the store's quantities, the device's held items and the
 * stored records. A test counts items, turns the counts into corrections, either by reconciling
 * them with sales or by writing them out, and hands them to applyCorrections. Refused requests,
 * lost records and sales made in between are staged on the fake store. An apply reports failure
 * through the held applyError, so each test reads that after awaiting.
 */
#include "platform/detached_task.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/stock/stock_take_fixture.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/online_store/catalogue_cache.h"
#include "services/stock/stock_take_reconciliation.h"

using namespace ravelin;
using namespace ravelin::test;
using FakeShopifyStore = ravelin::fakes::FakeShopifyStore;

namespace {

struct StockTakeCorrectionsTest : StockTakeShop {
    QString gin = addVariant("Kestrel Gin", 10, "20.00");
    QString rum = addVariant("Harbour Rum", 4, "5.00");
    QString vodka = addVariant("Estuary Vodka", 3, "12.00");
    // Must stay declared after the three variants: device() reads the catalogue when it builds the
    // device, and members are initialised in declaration order. Declared earlier, the device would
    // start with a catalogue lacking them.
    std::unique_ptr<StockTakeDevice> a = device("device-a");
    QString id;

    StockTakeCorrectionsTest()
    {
        // The clock is set before the session is made. It then stands still unless a test moves
        // it, so times written by the engine can be compared with now exactly.
        now = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        id = await(a->engine().createSession({}, shop, "Shop Floor", StockTakeType::full, 20, false));
    }
    FirestoreStockTakeRepository records() { return FirestoreStockTakeRepository(a->store, kStoreId); }
    // Reads the stored record afresh, not the engine's copy. A missing record becomes a default
    // session, so a test compares against default values and not an empty optional.
    StockTakeSession stored() { return await(records().getSession(id)).value_or(StockTakeSession()); }
    StockTakeReconciliation reconcile(const QStringList& variants)
    {
        QList<StockTakeItem> items;
        for (const QString& v : variants)
            items.append(a->item(v));
        return await(reconcileWithSales(a->container->read(shopifyInventoryApiProvider),
            a->container->read(shopifyOrdersApiProvider), items, shop));
    }
    void sell(const QString& variantId, qint64 quantity, const QDateTime& when)
    {
        // A sale has two halves: addOrder records an order for the reconciliation to find, and
        // createOrder takes the quantity off the shop's level. With only the first, the stock
        // would not move; with only the second, as the zeroing test does, the stock drops with no
        // dated order behind it.
        FakeShopifyStore::Order order;
        // The Z in the format is copied as plain text and converts nothing, so the time has to be
        // in UTC before it is formatted.
        order.createdAt = when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        order.lines = {{{}, "Sold", variantId, quantity}};
        store.addOrder(order, shop);
        store.createOrder(itemOf(variantId), shop, quantity);
    }
    qint64 cachedAvailable(const QString& variantId)
    {
        for (const ProductRecord& p : await(CatalogueCache(a->boxes.box("products_cache")).read()).all) {
            for (const ProductVariant& v : p->variants) {
                if (v.id == variantId)
                    return v.availableAt(shop);
            }
        }
        // No real level in these tests is -1, so a variant absent from the cache cannot pass for
        // one with a stock of 0.
        return -1;
    }
    // An empty string stands for no error, so checks for success look at held().applyError itself.
    QString applyError() { return a->held().applyError.value_or(QString()); }
};

} // namespace

// Each correction carries the stock it was worked out from. Gin is counted at 9 against 10;
// selling 2 leaves 8, so the request no longer fits and is refused as a whole, which keeps rum at
// 4 too. The second reconciliation takes the 2 sold after the count off the 9 and gives 7, while
// rum, with no sale, stays at 6.
TEST_P(StockTakeCorrectionsTest, ASaleBetweenReconcilingAndApplyingFailsTheApplyWhole)
{
    await(a->engine().updateCount(gin, 9));
    await(a->engine().updateCount(rum, 6));
    const StockTakeReconciliation first = reconcile({gin, rum});
    EXPECT_EQ(first.finalQuantities(), (QMap<QString, qint64>{{gin, 9}, {rum, 6}}));

    // The held catalogue follows the corrections.
    a->container->read(productsProvider);
    ASSERT_TRUE(processUntil([&] { return a->container->read(productsProvider).hasValue(); }));

    sell(gin, 2, now.addSecs(600));
    await(a->engine().applyCorrections(first.corrections()));
    EXPECT_FALSE(a->held().isApplying);
    EXPECT_TRUE(applyError().startsWith("ShopifyException: Stock correction failed: ")) << applyError().toStdString();
    EXPECT_EQ(availableAtShop(gin), 8);
    EXPECT_EQ(availableAtShop(rum), 4);
    EXPECT_FALSE(a->item(gin).correctionApplied || a->item(rum).correctionApplied);
    EXPECT_EQ(stored().status, StockTakeStatus::inProgress);

    // Reconciled again, the sale comes off the count.
    const StockTakeReconciliation second = reconcile({gin, rum});
    EXPECT_EQ(second.finalQuantities(), (QMap<QString, qint64>{{gin, 7}, {rum, 6}}));
    await(a->engine().applyCorrections(second.corrections()));
    EXPECT_FALSE(a->held().applyError);
    EXPECT_EQ(availableAtShop(gin), 7);
    EXPECT_EQ(availableAtShop(rum), 6);
    EXPECT_TRUE(a->item(gin).correctionApplied && a->item(rum).correctionApplied);
    EXPECT_EQ(a->item(gin).correctionAppliedAt, now);
    // The cache is awaited, not read once, because it may be updated after applyCorrections has
    // finished.
    EXPECT_TRUE(processUntil([&] { return cachedAvailable(gin) == 7 && cachedAvailable(rum) == 6; }));
    // The vodka is still pending: the session stays open.
    const StockTakeSession session = stored();
    EXPECT_EQ(session.status, StockTakeStatus::partiallyApplied);
    EXPECT_EQ(session.appliedItemCount, 2);
    EXPECT_EQ(session.summary->variantsUpdated, 2);
}

// Covers the gap between setting the store's quantities and marking the items. The first apply
// gets gin to 9 but cannot mark it, so the session stays in progress. The retry has to finish the
// marking without a second SetInventory.
TEST_P(StockTakeCorrectionsTest, ApplyingAgainAfterTheItemWritesFailedSetsNothingTwice)
{
    await(a->engine().updateCount(gin, 9));
    await(a->engine().updateCount(rum, 6));
    const StockTakeReconciliation reconciled = reconcile({gin, rum});
    // The online store sets the quantities; then the item's record is gone.
    const QString ginPath = collection("stock_takes/" + id + "/items/" + StockTakeItem::docIdOf(gin));
    // A copy, taken while the item still exists: it is what createItems puts back before the
    // retry.
    const StockTakeItem ginItem = a->item(gin);
    // The flag is shared with the hook and exchanged for false on the first call, so the record is
    // removed once and a later set would leave the restored item alone.
    auto drop = std::make_shared<bool>(true);
    store.onOperation("inventorySetQuantities", FakeShopifyStore::Phase::After, [this, ginPath, drop] {
        if (std::exchange(*drop, false))
            platform::startDetached(a->store->remove(ginPath), "test");
    });
    await(a->engine().applyCorrections(reconciled.corrections()));
    EXPECT_FALSE(applyError().isEmpty());
    EXPECT_EQ(availableAtShop(gin), 9);
    EXPECT_EQ(count("SetInventory"), 1);
    EXPECT_EQ(stored().status, StockTakeStatus::inProgress);

    await(records().createItems(id, {ginItem}));
    // Makes a repeated set visible: gin goes from 9 to 8, and sending the old correction again
    // could not leave it at 8 with one request counted.
    sell(gin, 1, now.addSecs(60)); // nothing the first set needs to see again
    await(a->engine().applyCorrections(reconciled.corrections()));
    EXPECT_FALSE(a->held().applyError);
    EXPECT_EQ(count("SetInventory"), 1);
    EXPECT_EQ(availableAtShop(gin), 8);
    EXPECT_TRUE(a->item(gin).correctionApplied && a->item(rum).correctionApplied);
    // This local hides the stored() method for the rest of the test.
    const QList<StockTakeItem> stored = await(records().getItems(id));
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const StockTakeItem& i) { return i.correctionApplied; }), 2);
}

TEST_P(StockTakeCorrectionsTest, ALongApplyThatFailsPartWaySendsOnlyTheRestAgain)
{
    // 300 corrections go in two requests; the second is refused.
    store.setBudget(1e9, 1e9);
    QStringList variants;
    for (int i = 0; i < 300; ++i)
        variants.append(addVariant(QStringLiteral("Malt %1").arg(i), 5));
    // A second device is needed because the first took its catalogue before the 300 variants
    // existed.
    auto b = device("device-b");
    await(b->engine().createSession({}, shop, "Shop Floor", StockTakeType::full, 20, false));
    QList<StockCorrection> corrections;
    // The values are the variant, the quantity to set and the quantity expected in the store now:
    // 6 in place of 5.
    for (const QString& v : variants)
        corrections.append({v, 6, 5});
    FakeShopifyStore::Fault refused;
    refused.kind = FakeShopifyStore::Fault::Kind::UserErrors;
    refused.match = "SetInventory";
    // Lets the first SetInventory through and refuses the next one, so 250 variants are set and
    // the last 50 are not.
    refused.skip = 1;
    refused.messages = {"Try again later."};
    store.inject(refused);
    await(b->engine().applyCorrections(corrections));
    EXPECT_EQ(b->held().applyError, "ShopifyException: Stock correction failed: Try again later.");
    EXPECT_EQ(availableAtShop(variants.first()), 6);
    EXPECT_EQ(availableAtShop(variants.last()), 5);
    // The first variant already has 6 in the store but is not marked: items stay unmarked while
    // part of the apply has failed.
    EXPECT_FALSE(b->item(variants.first()).correctionApplied);

    // Applying again sends only what was not set, and marks every item.
    store.clearLog();
    await(b->engine().applyCorrections(corrections));
    EXPECT_FALSE(b->held().applyError) << b->held().applyError->toStdString();
    EXPECT_EQ(count("SetInventory"), 1);
    // 300 corrections less the 250 already set leaves 50, which fit in one request.
    EXPECT_EQ(lastVariables("SetInventory").value("input").toObject().value("quantities").toArray().size(), 50);
    EXPECT_EQ(availableAtShop(variants.last()), 6);
    EXPECT_TRUE(b->item(variants.first()).correctionApplied && b->item(variants.last()).correctionApplied);
}

TEST_P(StockTakeCorrectionsTest, FailuresBeforeAnythingIsSentAndAnEmptyApply)
{
    await(a->engine().updateCount(gin, 10)); // as expected
    await(a->engine().markSkipped(rum));
    await(a->engine().updateCount(vodka, 3));
    // Has no Shopify client, but newStore() reaches the same records, so it can open the session
    // made by the first device.
    auto unconnected = std::make_unique<StockTakeDevice>(newStore(), "device-x", nullptr, catalogue(), clock);
    store.clearLog();

    // The unknown variant stops the whole apply before any request, so the valid gin correction
    // beside it is not sent either.
    await(a->engine().applyCorrections({{"gid://shopify/ProductVariant/404", 1, std::nullopt}, {gin, 1, std::nullopt}}));
    EXPECT_EQ(applyError(), "Exception: Item not found: gid://shopify/ProductVariant/404");
    EXPECT_TRUE(store.operations().isEmpty());

    unconnected->open(id);
    // The missing client is reported even though there is nothing to send.
    await(unconnected->engine().applyCorrections({}));
    EXPECT_EQ(unconnected->held().applyError, "Exception: Shopify service not available");

    // Every counted item matches and the rest is skipped: an empty apply completes it,
    // sends nothing and writes no item.
    const QList<StockTakeItem> before = await(records().getItems(id));
    await(a->engine().applyCorrections({}));
    EXPECT_FALSE(a->held().applyError);
    EXPECT_TRUE(store.operations().isEmpty());
    EXPECT_EQ(await(records().getItems(id)), before);
    EXPECT_EQ(stored().status, StockTakeStatus::completed);
    // Completing through an apply leaves completedAt unset; closeSession is what fills it in the
    // zeroing test.
    EXPECT_FALSE(stored().completedAt);

    // The online store's refusal.
    store.item(itemOf(vodka)).levels.remove(shop);
    await(a->engine().applyCorrections({{vodka, 2, 3}}));
    EXPECT_EQ(applyError(),
        "ShopifyException: Stock correction failed: The specified inventory item is not stocked at the location.");
}

// Gin is counted and corrected, rum is zeroed without a count and vodka is left alone. That is why
// the closing summary has 2 variants updated but only 1 inventoried.
TEST_P(StockTakeCorrectionsTest, ZeroingUncountedItemsReadsTheirStockFirstAndClosingCompletes)
{
    await(a->engine().updateCount(gin, 8));
    await(a->engine().applyCorrections({{gin, 8, 10}}));
    ASSERT_FALSE(a->held().applyError);
    EXPECT_EQ(stored().status, StockTakeStatus::partiallyApplied);

    // Offered for zeroing: the pending items; a rum sold meanwhile is read before sending.
    QStringList offered;
    for (const StockTakeItem& item : a->held().itemsToZero())
        offered.append(item.variantId);
    EXPECT_EQ(offered, (QStringList{rum, vodka}));
    store.createOrder(itemOf(rum), shop, 1);
    // With no expected quantity given, the current stock is read first. The sale took rum from 4
    // to 3, so a request based on the 4 from the session's start would not match.
    await(a->engine().applyCorrections({{rum, 0, std::nullopt}}));
    ASSERT_FALSE(a->held().applyError) << applyError().toStdString();
    EXPECT_EQ(availableAtShop(rum), 0);
    EXPECT_EQ(a->item(rum).status, StockTakeItemStatus::pending);
    EXPECT_TRUE(a->item(rum).correctionApplied);
    // Rum is still pending but already corrected, so it is no longer offered and only vodka
    // remains.
    EXPECT_EQ(a->held().itemsToZero().size(), 1);
    EXPECT_EQ(stored().status, StockTakeStatus::partiallyApplied);

    await(a->engine().closeSession());
    const StockTakeSession closed = stored();
    EXPECT_EQ(closed.status, StockTakeStatus::completed);
    EXPECT_EQ(closed.completedAt, now);
    EXPECT_EQ(closed.summary->variantsUpdated, 2);
    EXPECT_EQ(closed.summary->variantsInventoried, 1);
    EXPECT_FALSE(a->engine().held());
}

INSTANTIATE_TEST_SUITE_P(Backends, StockTakeCorrectionsTest, ::testing::Values(Backend::Local), backendName);
