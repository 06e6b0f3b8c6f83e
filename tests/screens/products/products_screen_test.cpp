#include "screens/products/products_screen.h"

#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "screens/products/product_tiles.h"
#include "screens/products/stock_edit_dialog.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "services/online_store/shopify_inventory_api.h"
#include "support/wait.h"
#include "widgets/price_range_filter.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using lookup::ProductsScreen;
using lookup::StockEditDialog;

// A gin stocked at the shop (3) and the bar (5) of the fake online store, shown in the
// product browser.
class ProductsScreenTest : public StockTakeScreenFixture {
protected:
    void open(std::vector<state::ProviderOverride> extra = {})
    {
        const QString product = online.addProduct(QStringLiteral("Kestrel Gin"), {QStringLiteral("30.00")});
        gin = online.product(product).variantIds[0];
        item = online.variant(gin).itemId;
        online.stock(item, shop, 3);
        online.stock(item, bar, 5);
        startWith(onlineCatalogue(), std::move(extra));
        screen = new ProductsScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->ready() && screen->listedTitles() == QStringList{"Kestrel Gin"}; }));
    }
    qint64 atStore(const QString& location) { return online.item(item).levels.value(location).available; }
    qint64 cached(const QString& location)
    {
        const Catalogue products = container->read(productsProvider).valueOr({});
        return products.isEmpty() ? -100 : products.first()->variants.first().availableAt(location);
    }
    // Runs the stock edit from the badge's figure and answers its dialog with the text.
    void edit(qint64 shown, const QString& typed)
    {
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            co_await screen->editStock(gin, item, shop, shown, QStringLiteral("Kestrel Gin @ Shop"));
            done = true;
        };
        auto task = run();
        StockEditDialog* dialog = this->dialog<StockEditDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(typed);
        dialog->saveButton()->click();
        ASSERT_TRUE(processUntil([&] { return done; }));
    }

    ProductsScreen* screen = nullptr;
    QString gin, item;
};

TEST_F(ProductsScreenTest, ASetLevelIsWrittenAndARefusalLeavesTheCacheAsItWas)
{
    open();
    edit(3, "7");
    EXPECT_TRUE(messageShown("Stock updated to 7"));
    EXPECT_EQ(atStore(shop), 7);
    EXPECT_EQ(cached(shop), 7);

    fakes::FakeShopifyStore::Fault fault;
    fault.kind = fakes::FakeShopifyStore::Fault::Kind::UserErrors;
    fault.match = QStringLiteral("SetInventory");
    fault.messages = {QStringLiteral("Not now.")};
    online.inject(fault);
    edit(7, "4");
    EXPECT_TRUE(messageShown("Failed to update stock: Stock correction failed: Not now."));
    EXPECT_EQ(atStore(shop), 7);
    EXPECT_EQ(cached(shop), 7);

    // A sale at the till after the badge was drawn: the store refuses to overwrite it and
    // the message gives the store's figure.
    online.stock(item, shop, 6);
    edit(7, "2");
    EXPECT_TRUE(messageShown("Failed to update stock: Stock correction failed: The compare quantity no longer "
                             "matches the quantity in stock. The stock there changed since it was shown: the store "
                             "now holds 6."));
    EXPECT_EQ(atStore(shop), 6);
    EXPECT_EQ(cached(shop), 7);
}

TEST_F(ProductsScreenTest, WithoutTheOnlineStoreNoDialogOpens)
{
    open({state::overrideWithValue(shopifyInventoryApiProvider, std::shared_ptr<ShopifyInventoryApi>())});
    await(screen->editStock(gin, item, shop, 3, QStringLiteral("Kestrel Gin @ Shop")));
    EXPECT_TRUE(messageShown("Not connected to Shopify"));
    EXPECT_EQ(window.findChild<StockEditDialog*>(), nullptr);
    EXPECT_EQ(atStore(shop), 3);
}

TEST_F(ProductsScreenTest, ClearFiltersKeepsTheCostBasisAndThenHides)
{
    open();
    EXPECT_FALSE(screen->clearFiltersButton()->isVisible());
    QToolButton* cost = nullptr;
    for (QToolButton* b : screen->priceFilter()->findChildren<QToolButton*>())
        if (b->text() == "Cost")
            cost = b;
    ASSERT_NE(cost, nullptr);
    cost->click();
    EXPECT_FALSE(screen->clearFiltersButton()->isVisible()) << "the basis alone is no filter";
    screen->chip(QStringLiteral("Z"))->click();
    EXPECT_TRUE(screen->clearFiltersButton()->isVisible());
    // A reload of the catalogue may still be under way (the setting it watches arriving):
    // the list follows the filters once it is back.
    EXPECT_TRUE(processUntil([&] {
        return screen->listedTitles().isEmpty()
            && screen->bodyMessage()->text() == QStringLiteral("No products match the current filters");
    })) << screen->listedTitles().join(u',').toStdString();
    screen->clearFiltersButton()->click();
    EXPECT_EQ(screen->filters().basis, PriceBasis::cost);
    EXPECT_FALSE(screen->clearFiltersButton()->isVisible());
    EXPECT_TRUE(processUntil([&] { return screen->listedTitles() == QStringList{"Kestrel Gin"}; }));
}

} // namespace
} // namespace ravelin::test
