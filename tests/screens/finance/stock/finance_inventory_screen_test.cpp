/*
 * Tests the inventory screen over a catalogue held in the fixture, while the sales velocity is
 * read from an in-process online store through the real client. A test fills the catalogue, and
 * any orders, before opening the screen; later changes go through a helper that invalidates the
 * provider and waits for the analytics to be worked out again. Results are read from the list
 * model, the summary's labels and the product sheets. The AbcBar is also tested alone at fixed
 * widths, where shares can be compared with pixels.
 */
#include "providers/online_store/products_provider.h"
#include "providers/sales/shopify_sales_api_provider.h"
#include "providers/stock/inventory_analytics_provider.h"
#include "registry/application_areas.h"
#include "screens/finance/stock/finance_inventory_analytics_screen.h"
#include "screens/finance/stock/inventory_bars.h"
#include "screens/finance/stock/inventory_product_list.h"
#include "screens/finance/stock/inventory_product_sheet.h"
#include "fakes/fake_shopify_store.h"
#include "providers/area_registry.h"
#include "services/online_store/shopify_client.h"
#include "services/sales/shopify_sales_api.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace ravelin::finance_stock;
using Fault = fakes::FakeShopifyStore::Fault;

namespace {

// Makes a product with one variant stocked in one place. Leaving out the cost is how a test asks
// for an estimated one.
ProductRecord stockedProduct(const QString& title, const QString& variantId, qint64 units, const QString& price,
    std::optional<double> cost = {}, std::optional<QString> vendor = {})
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + title;
    product.title = title;
    product.vendor = std::move(vendor);
    ProductVariant variant;
    // Takes a full id as the online store hands it out, or a short one such as "1" where no sales
    // need to be matched.
    variant.id = variantId.startsWith("gid://") ? variantId : "gid://shopify/ProductVariant/" + variantId;
    variant.price = price;
    variant.unitCost = cost;
    variant.inventoryLevels.append({"shop", "Shop", units, units});
    product.variants.append(variant);
    return makeProductRecord(std::move(product));
}

// The screen over a catalogue the test sets, reading velocity from the fake online store.
class FinanceInventoryScreenTest : public SignedInStore {
protected:
    // Starts the container but not the screen, so each test can still set its catalogue and
    // orders.
    void SetUp() override
    {
        SignedInStore::SetUp();
        online.setBudget(1e7, 1e6);
        ShopifyTransport transport;
        transport.baseUrl = online.baseUrl();
        // Waits asked for by the client return at once, so a retry does not slow the tests down.
        transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        api = std::make_shared<ShopifySalesApi>(
            std::make_shared<ShopifyClient>(online.domain(), online.accessToken(), ShopifyClient::kApiVersion, transport));
        using CatalogueFactory = std::function<state::AsyncValue<Catalogue>(state::Ref&)>;
        using SalesFactory = std::function<std::shared_ptr<ShopifySalesApi>(state::Ref&)>;
        // The factories read the members when they are called, not now. That is why a catalogue
        // set after SetUp is seen on the first read, and a later one once the provider is
        // invalidated.
        start({state::overrideProvider(allProductsCachedProvider,
                   CatalogueFactory([this](state::Ref&) { return state::AsyncValue<Catalogue>::data(catalogue); })),
            state::overrideProvider(shopifySalesApiProvider, SalesFactory([this](state::Ref&) { return api; })),
            state::overrideWithValue(areaRegistryProvider, applicationLogic())});
    }
    void TearDown() override
    {
        // The screen has no parent, so the fixture owns it, and it must go while the container it
        // refers to still exists. Deleting null does no harm if a test never opened it.
        delete screen;
        SignedInStore::TearDown();
    }

    // Set the catalogue before calling this, as the first read takes it as it stands.
    FinanceInventoryAnalyticsScreen* open()
    {
        screen = new FinanceInventoryAnalyticsScreen(*container);
        screen->resize(900, 700);
        screen->show();
        EXPECT_TRUE(processUntil([&] { return container->read(inventoryAnalyticsProvider).isData(); }, 30'000));
        // The condition is never true, so this just runs events for a short while and lets the
        // screen take in the data that has arrived.
        processUntil([] { return false; }, 20);
        return screen;
    }
    // The wait recognises the new analytics by the number of products, so the next catalogue
    // should differ in size from the one before, as 3 to 2 and 3 to 1 do in these tests.
    void changeCatalogue(Catalogue next)
    {
        catalogue = std::move(next);
        container->invalidate(allProductsCachedProvider);
        ASSERT_TRUE(processUntil([&] {
            const auto& value = container->read(inventoryAnalyticsProvider);
            return value.isData() && value.value()->analytics.products.size() == catalogue.size();
        }, 30'000));
    }
    // Puts the whole quantity into one order. The variant id must be the one in the catalogue for
    // the sale to count towards that product.
    void sell(const QString& variantId, qint64 quantity)
    {
        fakes::FakeShopifyStore::Order order;
        order.createdAt = "2025-05-20T10:00:00Z";
        fakes::FakeShopifyStore::OrderLine line;
        line.title = "Bottle";
        line.variantId = variantId;
        line.quantity = quantity;
        order.lines.append(line);
        online.addOrder(order, QString());
    }
    // Values and captions alternate, in the order the labels were added to the strip.
    QStringList summaryTexts() const
    {
        QStringList texts;
        for (QLabel* label : screen->summaryStrip()->findChildren<QLabel*>())
            texts.append(label->text());
        return texts;
    }
    QStringList shownFigures() const
    {
        QStringList figures;
        InventoryProductModel* model = screen->productModel();
        for (int row = 0; row < model->rowCount(); ++row)
            figures.append(model->index(row).data(InventoryProductModel::FiguresRole).toString());
        return figures;
    }
    // In the order displayed, after search and sort, so the index of a title is also its row.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int row = 0; row < screen->productModel()->rowCount(); ++row)
            titles.append(screen->productModel()->productAt(row).title());
        return titles;
    }
    InventoryProductSheet* openSheetOf(const QString& title)
    {
        const int row = int(shownTitles().indexOf(title));
        EXPECT_GE(row, 0) << title.toStdString();
        // Earlier sheets may still be children of the screen after closing. Deleting them makes
        // sure that findChild returns the new one; pointers to older sheets are invalid from here
        // on.
        qDeleteAll(screen->findChildren<InventoryProductSheet*>());
        screen->openProduct(row);
        auto* sheet = screen->findChild<InventoryProductSheet*>();
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }
    // Asks whether the widget itself or a parent below the screen is hidden, whatever the state of
    // the screen's own window.
    bool actionShows(QWidget* widget) const { return widget->isVisibleTo(screen); }

    Catalogue catalogue;
    fakes::FakeShopifyStore online;
    std::shared_ptr<ShopifySalesApi> api;
    FinanceInventoryAnalyticsScreen* screen = nullptr;
};

TEST_F(FinanceInventoryScreenTest, WithNoProductsTheFiguresAreZeroAndNothingMatches)
{
    open();
    // With no recorded cost at all, the summary is marked as an estimate even at zero.
    EXPECT_EQ(summaryTexts(), (QStringList{"0", "Products", "0", "Units", "£0", "Retail Value", "£0", "Est. Cost", "(est.)"}));
    EXPECT_FALSE(screen->abcStrip()->isVisibleTo(screen));
    EXPECT_TRUE(screen->findChild<QLabel*>("noProductsMatch")->isVisibleTo(screen));
}

// Row 2 has a recorded cost and the other two do not, which is the mix that makes the mark on
// estimated rows useful.
TEST_F(FinanceInventoryScreenTest, RowsMarkEstimatedCostsOnlyBesideRecordedOnesAndASearchFindsAVendor)
{
    catalogue = {stockedProduct("Old Tom Gin", "1", 10, "28.80", std::nullopt, QString("Kestrel Distillers")),
        stockedProduct("Navy Rum", "2", 4, "36.00", 20.0, QString("Harbour")),
        stockedProduct("Sloe Liqueur", "3", 2, "14.40", std::nullopt, QString("Kestrel Distillers"))};
    open();
    // The estimates come to the price divided by 1.44: 28.80 gives £20 a unit and 14.40 gives £10.
    // The recorded cost gives 4 × 20 = £80.
    EXPECT_EQ(shownFigures(), (QStringList{"10 units  ·  £288 retail  ·  £200 (est.) cost",
                                  "4 units  ·  £144 retail  ·  £80 cost", "2 units  ·  £29 retail  ·  £20 (est.) cost"}));
    QStringList summary = summaryTexts();
    // Retail is 288 + 144 + 28.80 = 460.80, shown as £461, so the sum is rounded and not its
    // parts. One recorded cost is enough for the caption "Cost Value" without the mark.
    EXPECT_EQ(summary.mid(0, 8), (QStringList{"3", "Products", "16", "Units", "£461", "Retail Value", "£300", "Cost Value"}));
    EXPECT_EQ(summary.size(), 8);

    // The word is in no title, and the vendor is written with a capital, so this match needs the
    // vendor and ignores case.
    screen->searchField()->setText("kestrel");
    EXPECT_EQ(shownTitles(), (QStringList{"Old Tom Gin", "Sloe Liqueur"}));
    // The summary stays over every product.
    EXPECT_EQ(summaryTexts().first(), "3");
    screen->sortBox()->setCurrentIndex(3); // By Name
    EXPECT_EQ(shownTitles(), (QStringList{"Old Tom Gin", "Sloe Liqueur"}));
    screen->searchField()->setText("absinthe");
    EXPECT_TRUE(screen->findChild<QLabel*>("noProductsMatch")->isVisibleTo(screen));
    // With the search gone, the sort by name chosen meanwhile shows: the rum moves ahead of the
    // gin.
    screen->searchField()->clear();
    EXPECT_EQ(shownTitles(), (QStringList{"Navy Rum", "Old Tom Gin", "Sloe Liqueur"}));

    // Without any recorded cost, no row is marked.
    changeCatalogue({stockedProduct("Old Tom Gin", "1", 10, "28.80"), stockedProduct("Sloe Liqueur", "3", 2, "14.40")});
    EXPECT_EQ(shownFigures(), (QStringList{"10 units  ·  £288 retail  ·  £200 cost", "2 units  ·  £29 retail  ·  £20 cost"}));
    // When all the costs are estimates, the mark moves from the rows to the summary: 200 + 20 =
    // £220.
    EXPECT_EQ(summaryTexts().mid(6), (QStringList{"£220", "Est. Cost", "(est.)"}));
    // The sort and search chosen stay over the change.
    EXPECT_EQ(screen->sortBox()->currentIndex(), 3);
}

TEST_F(FinanceInventoryScreenTest, VelocityLoadsOnceAtATimeAndShowsWeeksOfStock)
{
    // The products are created in the online store as well, so that the velocity read finds their
    // variants under the ids used in the catalogue.
    const auto variantOf = [&](const QString& title) { return online.product(online.addProduct(title)).variantIds.first(); };
    const QString ten = variantOf("Ten left");
    const QString forty = variantOf("Forty left");
    const QString soldOut = variantOf("Sold out");
    catalogue = {stockedProduct("Ten left", ten, 10, "20.00"), stockedProduct("Forty left", forty, 40, "20.00"),
        stockedProduct("Sold out", soldOut, 0, "20.00")};
    // The quantities give each product a different case: steady sales, hardly any, and sales with
    // no stock left.
    sell(ten, 13);
    sell(forty, 1);
    sell(soldOut, 7);
    open();
    InventoryProductSheet* before = openSheetOf("Ten left");
    EXPECT_NE(before->findChild<QWidget*>("velocityHint"), nullptr);
    EXPECT_EQ(before->weeksBar(), nullptr);
    before->close();

    // While the store reads the orders, the action shows the spinner and a press does nothing.
    bool buttonHiddenWhileReading = false;
    // Runs inside the store just before it answers, the one moment at which the read is sure to be
    // under way. The second press here must not start another read, which the count of 1 below
    // confirms.
    online.onOperation("GetVariantVelocity", fakes::FakeShopifyStore::Phase::Before, [&] {
        buttonHiddenWhileReading = !actionShows(screen->loadVelocityButton());
        screen->loadVelocityButton()->click();
    });
    screen->loadVelocityButton()->click();
    ASSERT_TRUE(processUntil(
        [&] { return container->read(inventoryAnalyticsProvider).value()->analytics.velocityLoaded; }, 30'000));
    EXPECT_TRUE(buttonHiddenWhileReading);
    EXPECT_EQ(online.operations().count("GetVariantVelocity"), 1);
    QLabel* check = screen->findChild<QLabel*>("velocityLoaded");
    EXPECT_TRUE(actionShows(check));
    EXPECT_EQ(check->toolTip(), "Velocity loaded from Shopify");
    screen->sortBox()->setCurrentIndex(1); // By Velocity
    // Sorted by units sold, 13, 7 and 1, so a product without stock can still rank above one with
    // plenty.
    EXPECT_EQ(shownTitles(), (QStringList{"Ten left", "Sold out", "Forty left"}));
    EXPECT_EQ(screen->productModel()->index(0).data(InventoryProductModel::BadgeRole).toString(), "Fast");
    EXPECT_EQ(screen->productModel()->index(2).data(InventoryProductModel::BadgeRole).toString(), "Slow");

    InventoryProductSheet* tenSheet = openSheetOf("Ten left");
    ASSERT_NE(tenSheet->weeksBar(), nullptr);
    // 13 sold comes to one a week over 13 weeks, so 10 units last 10 weeks.
    EXPECT_EQ(tenSheet->weeksLabel()->text(), "Weeks of stock: 10.0 weeks");
    EXPECT_EQ(tenSheet->weeksBar()->colour(), QColor(0x2E, 0x7D, 0x32));
    // The bar is full at 12 weeks: 10 / 12 is 0.833.
    EXPECT_NEAR(tenSheet->weeksBar()->fill(), 0.83, 0.005);
    // Gives the bar a known, wide enough size before pixels are sampled from it.
    tenSheet->resize(400, tenSheet->height());
    const QImage bar = tenSheet->weeksBar()->grab().toImage();
    ASSERT_FALSE(bar.isNull());
    // The middle lies inside the 83% that is filled, and the point at 95% lies beyond it.
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() / 2).rgb(), QColor(0x2E, 0x7D, 0x32).rgb());
    EXPECT_NE(bar.pixelColor(bar.width() * 95 / 100, bar.height() / 2).rgb(), QColor(0x2E, 0x7D, 0x32).rgb());
    tenSheet->close();
    // One sold in 13 weeks makes 40 units last 520 weeks, which is shown as a capped figure.
    EXPECT_EQ(openSheetOf("Forty left")->weeksLabel()->text(), "Weeks of stock: 52+ weeks");
    screen->findChild<InventoryProductSheet*>()->close();
    // With no stock there are no weeks to show, even though the product has sales.
    EXPECT_EQ(openSheetOf("Sold out")->weeksBar(), nullptr);
    screen->findChild<InventoryProductSheet*>()->close();

    // A change of the catalogue drops the velocity.
    changeCatalogue({stockedProduct("Ten left", ten, 9, "20.00")});
    EXPECT_TRUE(actionShows(screen->loadVelocityButton()));
    EXPECT_FALSE(screen->productModel()->index(0).data(InventoryProductModel::BadgeRole).isValid());
}

TEST_F(FinanceInventoryScreenTest, AFailedVelocityReadIsShownAndTheButtonOffersItAgain)
{
    catalogue = {stockedProduct("Gin", "1", 3, "20.00")};
    // The fault is spent on the first velocity read, so the second press gets a real answer.
    online.inject({.kind = Fault::Kind::GraphqlErrors, .match = "GetVariantVelocity", .messages = {"Throttled out"}});
    open();
    screen->loadVelocityButton()->click();
    ASSERT_TRUE(processUntil([&] { return screen->velocityError()->isVisibleTo(screen); }));
    EXPECT_TRUE(screen->velocityError()->text().startsWith("Could not load velocity: ")) << screen->velocityError()->text().toStdString();
    EXPECT_TRUE(screen->velocityError()->text().contains("Throttled out"));
    EXPECT_TRUE(actionShows(screen->loadVelocityButton()));

    // A successful read must also take the earlier error away.
    screen->loadVelocityButton()->click();
    ASSERT_TRUE(processUntil(
        [&] { return container->read(inventoryAnalyticsProvider).value()->analytics.velocityLoaded; }, 30'000));
    EXPECT_FALSE(screen->velocityError()->isVisibleTo(screen));
}

// Checks the strip's labels, the painted bar and the width calculation against the same shares.
TEST_F(FinanceInventoryScreenTest, TheAbcBarSplitsItsWidthByShareOfValue)
{
    // 80, 10 and 10 pounds of stock: A the first, B the second, C the last.
    catalogue = {stockedProduct("A", "1", 1, "80.00"), stockedProduct("B", "2", 1, "10.00"),
        stockedProduct("C", "3", 1, "10.00")};
    open();
    ASSERT_TRUE(screen->abcStrip()->isVisibleTo(screen));
    EXPECT_EQ(screen->findChild<QLabel*>("abcLineA1")->text(), "1 products · 80% of value");
    EXPECT_EQ(screen->findChild<QLabel*>("abcLineA2")->text(), "33% of catalogue");
    EXPECT_EQ(screen->findChild<QLabel*>("abcLineB1")->text(), "1 products · 10% of value");
    // A separate bar, 1000 pixels wide, turns shares into round positions: A covers 0 to 800, B
    // 800 to 900 and C 900 to 1000. The samples at 400, 850 and 950 lie well inside them.
    AbcBar bar;
    bar.setSummary(screen->abcBar()->summary());
    bar.resize(1000, 10);
    const QImage image = bar.grab().toImage();
    const auto& colours = abcTierColours();
    EXPECT_EQ(image.pixelColor(400, 5).rgb(), colours[0].rgb());
    EXPECT_EQ(image.pixelColor(850, 5).rgb(), colours[1].rgb());
    EXPECT_EQ(image.pixelColor(950, 5).rgb(), colours[2].rgb());
    EXPECT_EQ(abcSegmentWidths(bar.summary(), 1000), (std::array<int, 3>{800, 100, 100}));
    // A tier with no products takes no room.
    AbcSummary twoTiers;
    // The shares of value, 0.95 and 0.05, set the widths: 190 and 10 of 200. The last figure, 0.5
    // for both, has no influence on them.
    twoTiers.a = {1, 9500, 0.95, 0.5};
    twoTiers.c = {1, 500, 0.05, 0.5};
    EXPECT_EQ(abcSegmentWidths(twoTiers, 200), (std::array<int, 3>{190, 0, 10}));
    // An empty summary gives three zero widths, not a bar filled by the last tier.
    EXPECT_EQ(abcSegmentWidths(AbcSummary(), 200), (std::array<int, 3>{0, 0, 0}));
}

} // namespace
