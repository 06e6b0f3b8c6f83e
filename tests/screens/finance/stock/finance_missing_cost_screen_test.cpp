// The missing-cost screen over the fake online store: costs saved one at a time and from
// the supplier prices, what a typed cost must look like, the chips as filters and the
// slow-report lines on the test's timers.
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/stock/overstock_providers.h"
#include "providers/store_id_provider.h"
#include "screens/finance/stock/finance_missing_cost_screen.h"
#include "screens/finance/stock/missing_cost_rows.h"
#include "support/core/shop_devices.h"
#include "support/manual_timers.h"
#include "support/wait.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::finance_stock;
using Fault = fakes::FakeShopifyStore::Fault;
using test::await;
using test::processUntil;

namespace {

// Fixture of one device over the fake shop, with a clock that moves only when a test advances it.
// Members are destroyed in reverse order, so devices, whose container holds the timer factory,
// goes before timers. The clock must therefore stay declared above it.
class MissingCostScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ShopDevices::Options options;
        options.devices = 1;
        options.boxes = {QStringLiteral("products_cache"), QStringLiteral("overstock_sales"), QStringLiteral("supplier_catalogue")};
        // The timer override routes timers made through timerFactoryProvider to the manual clock,
        // so the four-second wait can be stepped exactly instead of slept through.
        options.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId),
            state::overrideWithValue(timerFactoryProvider, timers.factory())};
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        location = devices->shop().addLocation(QStringLiteral("Shop"));
    }
    // The screen was built on a container that devices owns, so it has to go here, before the
    // fixture's members are destroyed. Deleting null is harmless when a test fails before making a
    // screen.
    void TearDown() override { delete screen; }

    // Adds a product of one variant without a cost and returns the variant's id. Stock and cost
    // belong to the variant's inventory item, which is why both go through itemId.
    QString seed(const QString& title, const QString& price, qint64 stock)
    {
        fakes::FakeShopifyStore& shop = devices->shop();
        const QString variant = shop.product(shop.addProduct(title, {price})).variantIds[0];
        shop.stock(shop.variant(variant).itemId, location, stock);
        shop.item(shop.variant(variant).itemId).cost = std::nullopt;
        return variant;
    }
    // Fills the device's catalogue from the fake shop. The tests seed first, so that the products
    // are there to be downloaded.
    void download() { await(devices->device(0).notifier(productsProvider).downloadAll()); }
    // Waits until the report page is up with the given number of rows. That is the number shown
    // under the starting chips, which can be lower than the number seeded. The log is cleared
    // last, so calls() counts only what the test itself sets off.
    void open(qsizetype rows)
    {
        screen = new FinanceMissingCostScreen(devices->device(0));
        screen->resize(1000, 700);
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->body()->currentIndex() == 2 && screen->rowModel()->rowCount() == rows; }, 20'000));
        devices->shop().clearLog();
    }
    // Reads the cost from the fake shop rather than from the screen, so it proves what was really
    // written. No cost comes back as nullopt, which stays distinct from a cost of 0.
    std::optional<double> storedCost(const QString& variant)
    {
        const std::optional<QString> cost = devices->shop().item(devices->shop().variant(variant).itemId).cost;
        return cost ? std::optional(cost->toDouble()) : std::nullopt;
    }
    // Counts whole names, so "UpdateItemCost" (one item) does not also count "UpdateItemCosts"
    // (many items).
    qsizetype calls(const char* operation) { return devices->shop().operations().count(QString::fromLatin1(operation)); }
    // Gives a negative row once the variant is no longer listed.
    int rowOf(const QString& variant) { return screen->rowModel()->rowOf(variant); }
    state::ProviderContainer* container() { return &devices->device(0); }

    QDateTime now = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    test::ManualTimers timers{now};
    std::unique_ptr<test::ShopDevices> devices;
    QString location;
    FinanceMissingCostScreen* screen = nullptr;
};

} // namespace

TEST_F(MissingCostScreen, SupplierPricesForFiveWithFourRefusedSetOneAndNameThreeFailures)
{
    QStringList variants;
    // The names are seeded in alphabetical order, so that after the title sort items[i] and
    // variants[i] are the same product.
    for (const char* name : {"Ale", "Bitter", "Cider", "Dram", "Eau"})
        variants.append(seed(name, "20.00", 1));
    download();
    open(5);
    container()->notifier(missingCostSortProvider).set(MissingCostSort::titleAsc);
    QList<MissingCostItem> items = screen->rowModel()->items();
    // Ale gets 5.0, Bitter 6.0 and so on up to Eau at 9.0. The distinct costs show whose cost was
    // stored.
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].supplierCost = 5.0 + double(i);
    // The five go in one request; refused, each is sent alone, and the last four are refused.
    devices->shop().inject({.kind = Fault::Kind::UserErrors, .match = "UpdateItemCosts", .messages = {"Cost is locked"}});
    // The skip lets Ale's own request through; the four refusals then fall on Bitter, Cider, Dram
    // and Eau.
    devices->shop().inject({.kind = Fault::Kind::UserErrors, .match = "UpdateItemCost", .messages = {"Cost is locked"}, .skip = 1, .times = 4});

    await(screen->writeSuggestions(items));
    // Only the first three failures are named; Eau, the fourth, is covered by the ellipsis and the
    // count.
    EXPECT_EQ(screen->lastMessage(), "Set 1 cost price — 4 failed: Bitter, Cider, Dram…");
    EXPECT_EQ(calls("UpdateItemCosts"), 1);
    EXPECT_EQ(calls("UpdateItemCost"), 5);
    EXPECT_EQ(storedCost(variants[0]), 5.0);
    // The row leaves the list some time after the write returns, hence the wait. The four refused
    // items stay listed so they can be tried again.
    ASSERT_TRUE(processUntil([&] { return rowOf(variants[0]) < 0 && screen->rowModel()->rowCount() == 4; }));
    EXPECT_FALSE(screen->applying());
}

TEST_F(MissingCostScreen, SupplierPricesGoManyARequestAndALostAnswerIsReadBackBeforeItIsFinished)
{
    QStringList variants;
    // The number is padded to two digits because titles sort as text: without it "Bottle 10" would
    // come before "Bottle 2" and the index checks below would point at other items.
    for (int i = 0; i < 30; ++i)
        variants.append(seed(QStringLiteral("Bottle %1").arg(i, 2, 10, QLatin1Char('0')), "20.00", 1));
    download();
    open(30);
    container()->notifier(missingCostSortProvider).set(MissingCostSort::titleAsc);
    // The sort reaches the model later, so the items may only be copied once "Bottle 00" leads.
    ASSERT_TRUE(processUntil([&] { return screen->rowModel()->items().first().displayTitle() == "Bottle 00"; }));
    QList<MissingCostItem> items = screen->rowModel()->items();
    for (MissingCostItem& item : items)
        item.supplierCost = 7.5;
    // The second request's answer is lost: its five items may or may not be set, so they
    // stay listed and the batch open.
    devices->shop().inject({.kind = Fault::Kind::Drop, .match = "UpdateItemCosts", .skip = 1});

    await(screen->writeSuggestions(items));
    // Thirty items make two requests, 25 and then 5; the skip above spares the first.
    EXPECT_EQ(calls("UpdateItemCosts"), 2);
    // A lost answer is not followed by single requests as a refusal is, because the items may
    // already have been set.
    EXPECT_EQ(calls("UpdateItemCost"), 0);
    EXPECT_EQ(screen->lastMessage(), "Set 25 cost prices. 5 not confirmed — Shopify's answer was lost; Finish checks them "
                                     "before anything is sent again");
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(storedCost(items[i].variantId()), 7.5);
    // The 25 confirmed items leave the list and the 5 unconfirmed ones remain.
    ASSERT_TRUE(processUntil([&] { return screen->rowModel()->rowCount() == 5; }));
    EXPECT_TRUE(screen->unfinishedBanner()->isVisible());
    EXPECT_TRUE(screen->unfinishedText()->text().startsWith("Supplier cost prices for 30 items did not finish: "));

    // Meanwhile one of the five is costed by hand elsewhere: finishing reads the five back,
    // leaves that one as it is and sends the other four once.
    devices->shop().item(devices->shop().variant(items[27].variantId()).itemId).cost = QStringLiteral("9.99");
    // Clearing the log makes the counts below cover the finishing alone.
    devices->shop().clearLog();
    await(screen->finishUnfinished());
    // At least one read must come before anything is sent again; how many reads it takes is left
    // open.
    EXPECT_GE(calls("GetVariantCosts"), 1);
    EXPECT_EQ(calls("UpdateItemCosts"), 1);
    EXPECT_EQ(screen->lastMessage(), "Set 4 cost prices. 1 already had another cost in Shopify, left as it is");
    EXPECT_EQ(storedCost(items[27].variantId()), 9.99);
    for (int i : {25, 26, 28, 29})
        EXPECT_EQ(storedCost(items[i].variantId()), 7.5);
    // The item costed by hand leaves the list too, since it now has a cost even though this batch
    // did not set it.
    ASSERT_TRUE(processUntil([&] { return screen->rowModel()->rowCount() == 0; }));
    EXPECT_FALSE(screen->unfinishedBanner()->isVisible());
}

TEST_F(MissingCostScreen, ATypedCostMustBeANumberAboveZero)
{
    const QString ale = seed("Ale", "20.00", 1);
    download();
    open(1);
    // "1e2" is in the list because a plain conversion to double would take it as 100; the screen
    // refuses the exponent form.
    for (const char* typed : {"0", "-3", "abc", "1e2"})
        screen->enterCost(rowOf(ale), typed);
    // The condition never holds, so this simply runs the event loop for its time limit. A request
    // sent by mistake would get its chance to show up in the log before the count is checked.
    processUntil([] { return false; }, 100);
    EXPECT_EQ(calls("UpdateItemCost"), 0);

    screen->enterCost(rowOf(ale), " 12.5 ");
    // The row is first marked as saved while still listed, and only later drops out; the two waits
    // follow those two steps.
    ASSERT_TRUE(processUntil([&] { return screen->rowModel()->saved(ale); }));
    EXPECT_EQ(storedCost(ale), 12.5);
    EXPECT_TRUE(screen->rowModel()->typed(ale).isEmpty());
    ASSERT_TRUE(processUntil([&] { return screen->rowModel()->rowCount() == 0; }));
    EXPECT_FALSE(screen->exportButton()->isEnabled());
    EXPECT_FALSE(screen->useSuggestionsButton()->isVisible());
}

TEST_F(MissingCostScreen, UseSavesTheSupplierCostUnroundedOrTheEstimateToPence)
{
    const QString gin = seed("Gin", "14.45", 1);
    download();
    open(1);
    // No supplier price: the estimate 14.45 / 1.44 = 10.0347…, saved as 10.03.
    EXPECT_EQ(screen->rowModel()->data(screen->rowModel()->index(0), MissingCostRowModel::UseButtonRole).toString(),
        "Use est. £10.03");
    // A copy is taken now because the row goes away once the item has a cost.
    MissingCostItem item = screen->rowModel()->itemAt(0);
    screen->pressUse(rowOf(gin));
    ASSERT_TRUE(processUntil([&] { return storedCost(gin).has_value(); }));
    EXPECT_EQ(storedCost(gin), 10.03);

    // Three decimals tell the two paths apart: a supplier cost rounded to pence could not come
    // back as 8.125.
    item.supplierCost = 8.125;
    ASSERT_EQ(item.variantId(), gin);
    // Called directly with the copied item, this replaces the 10.03 saved a moment ago.
    EXPECT_TRUE(await(screen->setCost(item, *item.supplierCost)));
    EXPECT_TRUE(devices->shop().operations().contains("UpdateItemCost"));
    // Sent unrounded (as "8.1250").
    EXPECT_EQ(storedCost(gin), 8.125);
}

TEST_F(MissingCostScreen, ChipsFilterAndAllOffShowsEveryItem)
{
    seed("In stock", "20.00", 2);
    seed("Dormant", "20.00", 0);
    download();
    // One row for two seeded products: the Dormant chip starts off, while the heading still counts
    // both.
    open(1);
    EXPECT_EQ(screen->heading()->text(), "2 without a cost price");
    EXPECT_EQ(screen->reasonChips()[0]->text(), "✓ In stock: 1");
    EXPECT_EQ(screen->reasonChips()[2]->text(), "Dormant: 1");
    EXPECT_EQ(screen->reasonChips()[2]->toolTip(), "Tap to show these");
    EXPECT_EQ(screen->showingText()->text(), "showing 1");
    // Two bottles at £20.00 are £40.00. Only the first six characters, the amount, are compared.
    EXPECT_EQ(screen->shelfText()->text().left(6), "£40.00");
    // The share follows from the estimate's divisor: 1 / 1.44 = 0.694, or about 69%.
    EXPECT_TRUE(screen->caveat()->text().contains("about 69% of the selling price"));
    // Both of these chips start on, so switching them off leaves the filter empty. An empty filter
    // means no filtering, so both products are listed.
    screen->toggleReason(MissingCostReason::inStock);
    screen->toggleReason(MissingCostReason::soldRecently);
    ASSERT_TRUE(processUntil([&] { return screen->rowModel()->rowCount() == 2; }));
    EXPECT_TRUE(container()->read(missingCostReasonFilterProvider).isEmpty());
}

TEST_F(MissingCostScreen, TheSlowLinesComeAfterFourSecondsOfLoading)
{
    seed("Ale", "20.00", 1);
    download();
    // The delay runs in real time while the manual clock jumps, so the report is still loading
    // when the four seconds have passed on the test's timers.
    devices->shop().inject({.kind = Fault::Kind::Slow, .match = "GetOrderLines", .delayMs = 1500});
    // The screen is made by hand because open() would wait until loading is over.
    screen = new FinanceMissingCostScreen(devices->device(0));
    screen->show();
    ASSERT_EQ(screen->body()->currentIndex(), 0);
    timers.advance(std::chrono::milliseconds(3999));
    // isVisibleTo asks whether the lines would show with the screen, so the answer does not depend
    // on the window itself being on display.
    EXPECT_FALSE(screen->slowLines()->isVisibleTo(screen));
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(screen->slowLines()->isVisibleTo(screen));
    ASSERT_TRUE(processUntil([&] { return screen->body()->currentIndex() == 2; }, 20'000));
    // Once the report is in, no timer may be left that could bring the slow lines up later.
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_FALSE(screen->slowLines()->isVisibleTo(screen));
}
