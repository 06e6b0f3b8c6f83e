/*
 * Drives the product browser against a fake online store and a scripted picture server, and
 * compares three things: what the store holds, what the cached catalogue holds and what the screen
 * shows. The stock tests start a store edit as a coroutine, answer its dialog and then read both
 * sides, since a refused write must leave them as they were. The filter tests work through the
 * screen's own chips and search field and poll for the list, because it can follow a change late.
 * The picture tests hold the thumbnail queue back until the first tiles have asked, then let it
 * run and compare the repainted region and pixels.
 */
#include "screens/products/products_screen.h"

#include "design/widgets/material_icon.h"
#include "fakes/raw_http_server.h"
#include "providers/platform_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "screens/products/product_tiles.h"
#include "screens/products/stock_edit_dialog.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/product_thumbnails.h"
#include "support/painted_region.h"
#include "support/png_bytes.h"
#include "support/wait.h"
#include "widgets/price_range_filter.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QPainter>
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
    // The store is stocked before onlineCatalogue() is asked for, so the edits start from levels
    // the fake store really has. Extra overrides join the network one, which is how a test swaps a
    // provider before the container starts. It returns only when the one title is listed.
    void open(std::vector<state::ProviderOverride> extra = {})
    {
        const QString product = online.addProduct(QStringLiteral("Kestrel Gin"), {QStringLiteral("30.00")});
        gin = online.product(product).variantIds[0];
        item = online.variant(gin).itemId;
        online.stock(item, shop, 3);
        online.stock(item, bar, 5);
        extra.push_back(state::overrideWithValue(networkAccessProvider, &network));
        startWith(onlineCatalogue(), std::move(extra));
        screen = new ProductsScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
        ASSERT_TRUE(processUntil([&] { return screen->ready() && screen->listedTitles() == QStringList{"Kestrel Gin"}; }));
    }
    qint64 atStore(const QString& location) { return online.item(item).levels.value(location).available; }
    qint64 cached(const QString& location)
    {
        // An empty catalogue gives -100, a level no test here expects, so a missing product fails
        // the comparison and first() is not called on an empty list.
        const Catalogue products = container->read(productsProvider).valueOr({});
        return products.isEmpty() ? -100 : products.first()->variants.first().availableAt(location);
    }
    // Runs the stock edit from the badge's figure and answers its dialog with the text.
    void edit(qint64 shown, const QString& typed)
    {
        bool done = false;
        // The lambda is kept in a named variable because a coroutine reaches its captures through
        // the closure object, which has to outlive the suspended coroutine.
        auto run = [&]() -> QCoro::Task<> {
            co_await screen->editStock(gin, item, shop, shown, QStringLiteral("Kestrel Gin @ Shop"));
            done = true;
        };
        // Started but not awaited: the edit cannot finish until its dialog is answered, and that
        // happens further down in this same function.
        auto task = run();
        StockEditDialog* dialog = this->dialog<StockEditDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->field()->setText(typed);
        dialog->saveButton()->click();
        // The flag is set after the co_await, so once it is true the whole edit has ended, refusal
        // included, and the caller can check messages and levels at once.
        ASSERT_TRUE(processUntil([&] { return done; }));
    }

    // The override is given this object's address, so it is a member and not a local of open().
    QNetworkAccessManager network;
    ProductsScreen* screen = nullptr;
    QString gin, item;
};

// Three edits in a row on one level, each building on the one before: 3 becomes 7, a correction to
// 4 is refused by an injected error, and a correction to 2 is refused because the store has moved
// to 6 meanwhile.
TEST_F(ProductsScreenTest, ASetLevelIsWrittenAndARefusalLeavesTheCacheAsItWas)
{
    open();
    edit(3, "7");
    EXPECT_TRUE(messageShown("Stock updated to 7"));
    EXPECT_EQ(atStore(shop), 7);
    EXPECT_EQ(cached(shop), 7);

    // The shown figure of the next edit, 7, agrees with the store, so this injected error is the
    // only reason for the refusal.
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
    // Still passes 7 as the shown figure while the store holds 6. That mismatch is what gets
    // refused, so the 2 is never written. The message also differs from the injected one, which
    // shows that the fault is used up.
    edit(7, "2");
    EXPECT_TRUE(messageShown("Failed to update stock: Stock correction failed: The compare quantity no longer "
                             "matches the quantity in stock. The stock there changed since it was shown: the store "
                             "now holds 6."));
    EXPECT_EQ(atStore(shop), 6);
    // The cache stays at 7 although the message names 6: a refusal reports the store's figure but
    // does not write it into the catalogue.
    EXPECT_EQ(cached(shop), 7);
}

TEST_F(ProductsScreenTest, WithoutTheOnlineStoreNoDialogOpens)
{
    // A null API pointer is how the provider says that there is no connection.
    open({state::overrideWithValue(shopifyInventoryApiProvider, std::shared_ptr<ShopifyInventoryApi>())});
    // Can be awaited directly, unlike in edit(), because no dialog opens that would need an answer
    // before the coroutine ends.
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
    // The basis buttons are found by their text.
    for (QToolButton* b : screen->priceFilter()->findChildren<QToolButton*>())
        if (b->text() == "Cost")
            cost = b;
    ASSERT_NE(cost, nullptr);
    cost->click();
    EXPECT_FALSE(screen->clearFiltersButton()->isVisible()) << "the basis alone is no filter";
    // Kestrel Gin does not pass this chip's filter, so the list has to run empty.
    screen->chip(QStringLiteral("Z"))->click();
    EXPECT_TRUE(screen->clearFiltersButton()->isVisible());
    // A reload of the catalogue may still be under way (the setting it watches arriving):
    // the list follows the filters once it is back.
    EXPECT_TRUE(processUntil([&] {
        return screen->listedTitles().isEmpty()
            && screen->bodyMessage()->text() == QStringLiteral("No products match the current filters");
    })) << screen->listedTitles().join(u',').toStdString();
    screen->clearFiltersButton()->click();
    // Clearing removes the chip's filter but leaves the basis on cost, and the button hides all
    // the same, in line with the check made before the chip was pressed.
    EXPECT_EQ(screen->filters().basis, PriceBasis::cost);
    EXPECT_FALSE(screen->clearFiltersButton()->isVisible());
    EXPECT_TRUE(processUntil([&] { return screen->listedTitles() == QStringList{"Kestrel Gin"}; }));
}

// Typing narrows the list and counts as a filter, leaves the other controls as they were,
// and each row is as tall as its tile's layout, also after a search has reordered the
// rows and taken some out.
TEST_F(ProductsScreenTest, TypingNarrowsTheListAndKeepsEveryOtherControl)
{
    // The catalogue is given directly here, without the online store. The products have three, one
    // and two entries in their lists, so their tiles are not built from equal content.
    startWith({product("gin", "Amber Gin", {1, 2, 3}, shop), product("rum", "Bay Rum", {1}, shop),
        product("vodka", "Cold Gin", {4, std::nullopt}, shop)},
        {state::overrideWithValue(networkAccessProvider, &network)});
    screen = new ProductsScreen(*container, &window);
    screen->resize(window.size());
    screen->show();
    ASSERT_TRUE(processUntil([&] { return screen->ready() && screen->listedTitles().size() == 3; }));
    screen->chip(QStringLiteral("Z\u2013A"))->click();
    ASSERT_EQ(screen->listedTitles(), (QStringList{"Cold Gin", "Bay Rum", "Amber Gin"}));
    // Compares the height the view gives each row with the height the tile layout asks for at that
    // row's rectangle and font. It returns false at the first mismatch instead of failing, so that
    // processUntil can poll it while the view is still settling.
    const auto rowsAsLaidOut = [&] {
        const lookup::ProductListModel* model = screen->model();
        const QFontMetrics text(screen->list()->font());
        for (int row = 0; row < model->rowCount(); ++row) {
            const QRect rect = screen->list()->visualRect(model->index(row));
            const int laidOut =
                lookup::layoutProductTile(model->productAt(row), *model->catalogue(), model->places()[row], rect, text, text)
                    .height;
            if (rect.height() != laidOut)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(processUntil(rowsAsLaidOut));

    // Drops Bay Rum from the middle: Amber Gin moves from row 2 to row 1, so a height remembered
    // for the row and not for the product would show up in the check below. The remaining two keep
    // the Z–A order.
    screen->searchField()->setText(QStringLiteral("gin"));
    EXPECT_TRUE(processUntil([&] { return screen->listedTitles() == QStringList{"Cold Gin", "Amber Gin"}; }))
        << screen->listedTitles().join(u',').toStdString();
    EXPECT_TRUE(screen->clearFiltersButton()->isVisible()) << "a search is a filter";
    EXPECT_TRUE(screen->chip(QStringLiteral("Z\u2013A"))->isChecked());
    EXPECT_FALSE(screen->chip(QStringLiteral("A\u2013Z"))->isChecked());
    EXPECT_TRUE(processUntil(rowsAsLaidOut));

    // One more letter matches no title, which has to bring up the same message as a chip that
    // filters everything out.
    screen->searchField()->setText(QStringLiteral("ginx"));
    EXPECT_TRUE(processUntil([&] {
        return screen->listedTitles().isEmpty()
            && screen->bodyMessage()->text() == QStringLiteral("No products match the current filters");
    }));
    screen->searchField()->clear();
    EXPECT_TRUE(processUntil([&] { return screen->listedTitles().size() == 3; }));
    EXPECT_TRUE(screen->clearFiltersButton()->isVisible()) << "the sort is still set";
    EXPECT_TRUE(processUntil(rowsAsLaidOut));
}

// A product with a picture, one whose address fails and one without any, ahead of more
// than the list shows, each of those with an address of its own.
class TilePictures : public ProductsScreenTest {
protected:
    // Builds 43 rows: Amber Gin, Bay Rum and Cold Vodka in rows 0 to 2, then 40 fillers. It
    // returns with the thumbnail queue paused and requests waiting, so the caller decides when
    // fetching starts.
    void openTiles()
    {
        const QString base = server.baseUrl().toString();
        // Changes a copy of the record's product and wraps it in a new record. An empty path
        // leaves the picture address as product() made it.
        const auto withImage = [&](ProductRecord record, const QString& path) {
            ShopifyProduct p = *record;
            if (!path.isEmpty())
                p.imageUrl = base + path;
            return makeProductRecord(std::move(p));
        };
        Catalogue catalogue{withImage(product("gin", "Amber Gin", {1}, shop), "/gin.png"),
            withImage(product("rum", "Bay Rum", {1}, shop), "/rum.png"), withImage(product("vodka", "Cold Vodka", {1}, shop), {})};
        // The number in the title is padded to two digits, as in "Zest 03", so that sorting by
        // title keeps the fillers in numeric order. The path is not padded: the same product asks
        // for /more3.png.
        for (int n = 0; n < 40; ++n)
            catalogue.append(withImage(
                product(QStringLiteral("more%1").arg(n), QStringLiteral("Zest %1").arg(n, 2, 10, QChar('0')), {1}, shop),
                QStringLiteral("/more%1.png").arg(n)));
        startWith(catalogue, {state::overrideWithValue(networkAccessProvider, &network)});
        screen = new ProductsScreen(*container, &window);
        screen->resize(window.size());
        screen->show();
        // Held until the first tiles have asked, so that what each fetch repaints is seen.
        screen->thumbnails()->setPaused(true);
        ASSERT_TRUE(processUntil([&] { return screen->ready() && screen->listedTitles().size() == 43; }));
        ASSERT_EQ(screen->listedTitles().first(), QStringLiteral("Amber Gin"));
        // Cold Vodka has no address, so more than two waiting means that fillers have asked as
        // well as the gin and the rum.
        ASSERT_TRUE(processUntil([&] { return screen->thumbnails()->waiting() > 2; }));
    }
    // Works out the box with the same layout function as the tiles, from the row's current
    // rectangle. The result is in viewport coordinates and fits a grab of the viewport.
    QRect pictureBox(int row) const
    {
        const lookup::ProductListModel* model = screen->model();
        const QFontMetrics metrics(screen->list()->font());
        return lookup::layoutProductTile(model->productAt(row), *model->catalogue(), model->places()[row],
            screen->list()->visualRect(model->index(row)), metrics, metrics)
            .image;
    }
    // The box as a placeholder draws it: the tinted square with the icon, if any, centred.
    QImage placeholder(const QString& icon, int side) const
    {
        // Colours come from the list's own palette, so the comparison does not depend on the
        // theme. A 24 pixel icon is painted at (48 - 24) / 2 = 12 from each edge, a 28 pixel one
        // at 10. With no icon name the side is not used.
        const QPalette palette = screen->list()->palette();
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(palette.color(QPalette::AlternateBase));
        QPainter painter(&image);
        if (!icon.isEmpty())
            ui::materialIcon(icon, palette.color(QPalette::PlaceholderText), side)
                .paint(&painter, QRect((48 - side) / 2, (48 - side) / 2, side, side));
        return image;
    }
    // The inside of the box, clear of its rounded corners.
    static QImage inside(const QImage& box) { return box.copy(8, 8, 32, 32).convertToFormat(QImage::Format_RGB32); }

    // Declared before the server, whose handler reads it: members are destroyed in reverse order,
    // so the bytes outlive the server.
    const QByteArray png = pngBytes(QSize(60, 40), Qt::red);
    // Only the gin's path gets a picture. The rum and the fillers get 404, which makes them failed
    // fetches and not products without an address.
    fakes::RawHttpServer server{[this](const fakes::ReceivedRequest& request) {
        fakes::ScriptedReply reply;
        if (request.path() == "/gin.png")
            reply.body = png;
        else
            reply.status = 404;
        return reply;
    }};
};

TEST_F(TilePictures, OnlyTilesOnScreenAskAndEachFetchRepaintsItsOwnTile)
{
    openTiles();
    // Taken while the queue is paused, so no picture can have arrived yet.
    const QImage before = screen->list()->viewport()->grab().toImage();
    EXPECT_EQ(inside(before.copy(pictureBox(0))), inside(placeholder({}, 0))) << "an empty box while it loads";

    // The first tiles can ask before the screen's own layout requests have been handled; those
    // would repaint the whole list, so they are let through before counting what is painted.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    test::PaintedRegion painted(screen->list()->viewport());
    screen->thumbnails()->setPaused(false);
    // Both counts have to be zero: a request that has left the queue may still be in flight, and
    // one that has landed may leave others waiting.
    ASSERT_TRUE(processUntil([&] {
        return screen->thumbnails()->waiting() == 0 && screen->thumbnails()->inFlight() == 0;
    }));
    // Gives the repaints asked for by the last replies a chance to be delivered before the region
    // is read.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // The expected region is every row on screen except row 2, which has nothing to fetch. It is
    // cut to the viewport because the last tile may reach below its edge.
    QRegion tiles;
    for (int row = 0; row < 43; ++row)
        if (row != 2 && screen->list()->viewport()->rect().intersects(screen->list()->visualRect(screen->model()->index(row))))
            tiles += screen->list()->visualRect(screen->model()->index(row));
    EXPECT_EQ(painted.region, tiles & screen->list()->viewport()->rect())
        << "the tile without a picture is not repainted";
    EXPECT_GT(server.received().size(), 2);
    EXPECT_LT(server.received().size(), 20) << "only the tiles on screen ask";

    // Grabbed after the painted region has been compared, so the painting that this grab causes
    // plays no part in that check.
    const QImage after = screen->list()->viewport()->grab().toImage();
    const QImage gin = inside(after.copy(pictureBox(0)));
    // inside() starts 8 pixels into the box, so (16, 16) is the box's middle at (24, 24) and (0,
    // 0) is its point (8, 8).
    EXPECT_EQ(gin.pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(gin.pixelColor(0, 0), QColor(Qt::red));
    // A failed fetch and a missing address have different icons and sizes, so a mix-up of the two
    // cases would be seen.
    EXPECT_EQ(inside(after.copy(pictureBox(1))), inside(placeholder(QStringLiteral("broken_image"), 24)));
    EXPECT_EQ(inside(after.copy(pictureBox(2))), inside(placeholder(QStringLiteral("inventory_2"), 28)));
}

} // namespace
} // namespace ravelin::test
