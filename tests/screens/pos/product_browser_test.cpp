/*
 * Tests the till's product browser: its filtered list, row painting, taps and barcode entry that
 * fill the cart, the compact panel, thumbnails and the catalogue notice. A test puts a catalogue
 * in with sell, opens a browser in the fixture's window and then works its fields and buttons or
 * changes providers. Search text, scanning state and location ids live in providers that browser
 * and test share, so a change made on one side shows on the other. What was added to the cart is
 * read back through cartState.
 */
#include "fakes/raw_http_server.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/online_store/catalogue_download_status.h"
#include "screens/pos/barcode_entry_dialog.h"
#include "screens/online_store/catalogue_notice.h"
#include "screens/pos/product_browser.h"
#include "screens/pos/product_row_delegate.h"
#include "providers/pos/pos_search_providers.h"
#include "screens/pos/till_screen_fixture.h"
#include "screens/pos/variant_picker_dialog.h"
#include "services/product_thumbnails.h"
#include "support/painted_region.h"
#include "support/png_bytes.h"
#include "support/wait.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processFor;
using ravelin::test::processUntil;
using ravelin::test::product;

namespace {

const QString kShop = QStringLiteral("gid://shopify/Location/shop");
const QString kBar = QStringLiteral("gid://shopify/Location/bar");

// Fills both text fields with the location id and both counts with the same number, so a test
// gives just one figure per location.
InventoryLevel at(const QString& location, qint64 available) { return {location, location, available, available}; }

// Types the text as a keyboard would, one character at a time, accents included.
void type(QWidget* field, const QString& text)
{
    for (const QChar ch : text) {
        // The character travels as the event's text with no key code, and sendEvent delivers it at
        // once, so the field has taken it in before the next one. Typing adds at the cursor: "g"
        // and then "i" in two calls leave "gi".
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &release);
    }
}

class Browser : public test::TillScreenFixture {
protected:
    void SetUp() override
    {
        TillScreenFixture::SetUp();
        startTill();
        container->notifier(shopLocationIdProvider).set(kShop);
        container->notifier(barLocationIdProvider).set(kBar);
    }
    ProductBrowser* open(ProductBrowser::Placement placement = {})
    {
        // The window owns the browser, so a test never deletes it; the pointer is good for as long
        // as the window is.
        auto* browser = new ProductBrowser(*container, placement, &window);
        window.resize(700, 700);
        browser->resize(700, 700);
        window.show();
        return browser;
    }
    static QStringList titles(const ProductBrowser* browser)
    {
        QStringList out;
        for (const ProductRecord& p : browser->rows())
            out.append(p->title);
        return out;
    }
    static QString text(const ProductBrowser* browser, int row, int role)
    {
        // Values go through toString, so a true flag comes back as "true" and an absent value as
        // "".
        return browser->model()->index(row).data(role).toString();
    }
    // One row as the delegate draws it at the width, with the highlight colour.
    static QImage drawn(const QAbstractItemDelegate& delegate, const QModelIndex& index, int width, QColor highlight)
    {
        QImage image(width, ProductRowDelegate::kRowHeight, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without the fill, two images of the same row could
        // differ where the delegate paints nothing.
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.font = QApplication::font();
        option.palette.setColor(QPalette::Highlight, highlight);
        delegate.paint(&painter, option, index);
        return image;
    }
    VariantPickerDialog* picker() { return window.findChild<VariantPickerDialog*>(); }
    void setShop(std::optional<QString> id)
    {
        // A new shop location has the stock indexed again, and reading before that is done could
        // give the old counts.
        container->notifier(shopLocationIdProvider).set(std::move(id));
        ASSERT_TRUE(processUntil([&] { return indexed(); }));
    }

    QWidget window;
};

TEST_F(Browser, TheListIsTheCatalogueInItsOrderFilteredByTitleAndStock)
{
    // Rum has none in the shop and 9 in the bar, and Vodka has 0 but is untracked: the stock
    // filter must hide the first and keep the second.
    sell({
        product("Gift Card", {{.id = "v-card", .tracked = false}}),
        product("Gin", {{.id = "v-gin", .sku = "GIN-70", .levels = {at(kShop, 4)}}}),
        product("Rum", {{.id = "v-rum", .levels = {at(kShop, 0), at(kBar, 9)}}}),
        product("Vodka", {{.id = "v-vodka", .levels = {at(kShop, 0)}, .tracked = false}}),
        product("Crème de Cassis", {{.id = "v-cassis", .levels = {at(kShop, 2)}}}),
    });
    ProductBrowser* browser = open();
    EXPECT_EQ(titles(browser), QStringList({"Gift Card", "Gin", "Rum", "Vodka", "Crème de Cassis"}));

    struct Row {
        const char* search;
        bool inStockOnly;
        QStringList shown;
    };
    // Search looks at the title alone, so the SKU "gin-70" finds nothing. It ignores case but
    // keeps spaces, so "gin " does not match "Gin". A letter is found inside a word as well, as
    // "r" in "Gift Card".
    const Row rows[] = {
        {"gift card", false, {"Gift Card"}},
        {"GIN", false, {"Gin"}},
        {"gin-70", false, {}},
        {"crème", false, {"Crème de Cassis"}},
        {"r", false, {"Gift Card", "Rum", "Crème de Cassis"}},
        {"gin ", false, {}},
        {"", true, {"Gift Card", "Gin", "Vodka", "Crème de Cassis"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.search);
        // A click flips the toggle, and its state carries over between rows, so it is clicked just
        // when it differs from what the row needs.
        if (browser->stockToggle()->isChecked() != row.inStockOnly)
            browser->stockToggle()->click();
        if (browser->clearButton()->isVisible())
            browser->clearButton()->click();
        EXPECT_EQ(browser->searchField()->text(), "");
        type(browser->searchField(), QString::fromUtf8(row.search));
        EXPECT_EQ(titles(browser), row.shown);
        EXPECT_EQ(browser->emptyLabel()->isVisibleTo(browser), row.shown.isEmpty());
    }
    EXPECT_EQ(browser->stockToggle()->toolTip(), "Showing in-stock only — tap to show out of stock");

    // Without a shop location every count is unknown, so nothing is hidden as out of stock.
    setShop(std::nullopt);
    EXPECT_EQ(titles(browser).size(), 5);
}

TEST_F(Browser, RowsShowTheirPriceStockAndChevron)
{
    sell({
        product("Gin", {{.id = "a", .title = "70cl", .price = "30.00", .levels = {at(kShop, 3)}},
                           {.id = "b", .title = "35cl", .price = "18.5", .levels = {at(kShop, 2)}}}),
        product("Rum", {{.id = "c", .price = "oops", .levels = {at(kShop, 0)}}}),
        product("Brindle's Bar Negroni", {{.id = "d", .price = "9.00", .levels = {at(kShop, 5), at(kBar, 1)}}}),
        product("Empty", {}),
        product("Pair", {{.id = "e", .price = "5"}, {.id = "f", .title = "Large", .price = "5.00"}}),
    });
    ProductBrowser* browser = open();
    struct Row {
        const char* title;
        const char* price;
        const char* stock;
        bool chevron;
    };
    // Gin spans its lowest to highest price whatever the variants' order, and 3 + 2 make 5 in
    // stock. An unreadable price counts as 0. Pair's "5" and "5.00" are equal amounts, so one
    // price is shown, yet two variants still give a chevron.
    const Row rows[] = {
        {"Gin", "£18.50 – £30.00", "5 available", true},
        {"Rum", "£0.00", "Not stocked", false},
        {"Brindle's Bar Negroni", "£9.00", "1 available", false},
        {"Empty", "£0.00", "", false},
        {"Pair", "£5.00", "", true},
    };
    ASSERT_EQ(browser->rows().size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(text(browser, i, Qt::DisplayRole), rows[i].title);
        EXPECT_EQ(text(browser, i, ProductListModel::PriceLineRole), rows[i].price);
        EXPECT_EQ(text(browser, i, ProductListModel::ChevronRole) == "true", rows[i].chevron);
    }
    EXPECT_EQ(text(browser, 0, ProductListModel::StockTextRole), "5 available");
    EXPECT_EQ(text(browser, 1, ProductListModel::StockTextRole), "Not stocked");
    EXPECT_TRUE(browser->model()->index(1).data(ProductListModel::NotStockedRole).toBool());
    EXPECT_EQ(text(browser, 2, ProductListModel::StockTextRole), "1 available") << "a bar product counts the bar";
    EXPECT_EQ(text(browser, 3, ProductListModel::StockTextRole), "") << "no tracked variant";
}

TEST_F(Browser, ATapAddsTheProductOrAsksForItsVariant)
{
    sell({
        product("Gin", {{.id = "gin", .price = "30.00", .levels = {at(kShop, 3)}}}, "https://cdn.example/gin.png"),
        product("Rum", {{.id = "rum-70", .title = "70cl", .price = "25.00"}, {.id = "rum-35", .title = "35cl", .price = "15"}}),
        product("Port", {{.id = "port", .price = "bad"}, {.id = "port-l", .title = "Large", .price = "20"}}),
        product("Negroni at Brindle's Bar", {{.id = "neg", .price = "9.00"}}),
        product("Nothing", {}),
    });
    ProductBrowser* browser = open();
    browser->tapRow(0);
    browser->tapRow(0);
    ASSERT_EQ(cartState().items.size(), 1);
    EXPECT_EQ(cartState().items[0].quantity, 2);
    EXPECT_EQ(cartState().items[0].sourceLocationId, kShop);
    EXPECT_EQ(cartState().items[0].imageUrl, "https://cdn.example/gin.png");
    EXPECT_EQ(cartState().items[0].unitPrice, 30.0);

    // One titled variant beside "Default Title": the first variant, at once, at 0.
    browser->tapRow(2);
    EXPECT_EQ(picker(), nullptr);
    ASSERT_EQ(cartState().items.size(), 2);
    EXPECT_EQ(cartState().items[1].variantId, "port");
    // The price "bad" cannot be read and becomes 0; the variant titled Large at 20 is not used in
    // its place.
    EXPECT_EQ(cartState().items[1].unitPrice, 0.0);

    browser->tapRow(3);
    EXPECT_EQ(cartState().items.last().sourceLocationId, kBar) << "a bar product is sold from the bar";
    browser->tapRow(4);
    EXPECT_EQ(cartState().items.size(), 3) << "a product without variants adds nothing";

    // Two titled variants: the picker, titled with the product, offers both.
    browser->tapRow(1);
    ASSERT_NE(picker(), nullptr);
    QListWidget* list = picker()->list();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "70cl");
    EXPECT_EQ(list->item(1)->text(), "35cl");
    // Emitting the list's own signal stands in for a tap on the second entry, with no need for the
    // item's position on screen.
    emit list->itemClicked(list->item(1));
    ASSERT_EQ(cartState().items.size(), 4);
    EXPECT_EQ(cartState().items.last().variantId, "rum-35");
    EXPECT_EQ(cartState().items.last().variantTitle, "35cl");
}

TEST_F(Browser, AWedgeScanCompletesTheBarcodeEntryAndAddsWhatTheCodeStandsFor)
{
    // "5020" is the SKU of Rum and the barcode of Port, so a lookup covers both fields and this
    // code matches two variants.
    sell({
        product("Gin", {{.id = "gin", .barcode = "5010", .sku = "GIN"}}),
        product("Rum", {{.id = "rum", .sku = "5020"}}),
        product("Port", {{.id = "port", .barcode = "5020"}}),
    });
    ProductBrowser* browser = open();
    browser->scanButton()->click();
    BarcodeEntryDialog* dialog = browser->barcodeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->placeholderText(), "Scan or type barcode…");
    QTest::keyClicks(dialog->field(), "   ");
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    dialog->lookUpButton()->click();
    EXPECT_TRUE(dialog->isVisible()) << "blanks cannot be looked up";

    dialog->field()->clear();
    // Gin's barcode is 5010, so this match comes without it, in spite of the blanks and the lower
    // case.
    QTest::keyClicks(dialog->field(), " gin ");
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    ASSERT_EQ(cartState().items.size(), 1);
    EXPECT_EQ(cartState().items[0].variantId, "gin");

    // An unknown code says so and adds nothing.
    browser->scanButton()->click();
    QTest::keyClicks(browser->barcodeDialog()->field(), "999");
    QTest::keyClick(browser->barcodeDialog()->field(), Qt::Key_Return);
    EXPECT_EQ(cartState().items.size(), 1);
    const auto messages = window.findChildren<QLabel*>("transientMessage");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]->text(), "No product found for barcode: 999");

    // A code of two variants asks "Select variant"; Cancel adds nothing.
    browser->scanButton()->click();
    QTest::keyClicks(browser->barcodeDialog()->field(), "5020");
    QTest::keyClick(browser->barcodeDialog()->field(), Qt::Key_Return);
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->list()->count(), 2);
    picker()->cancelButton()->click();
    // Runs events still pending, so that an add coming late from the cancelled picker would show
    // in the count.
    processFor(0);
    EXPECT_EQ(cartState().items.size(), 1);
}

TEST_F(Browser, ThePhonePanelOpensForASearchOrTheScannerWithinItsHeight)
{
    sell({product("Gin", {{.id = "gin"}})});
    ProductBrowser* browser = open({.compact = true, .panelHeight = 500});
    EXPECT_TRUE(browser->results()->isHidden()) << "nothing under the search row";
    type(browser->searchField(), "g");
    EXPECT_FALSE(browser->results()->isHidden());
    // Of a panel height of 500 the results take 360 here and 320 once the scanner is open, so the
    // scanner costs them 40.
    EXPECT_EQ(browser->results()->height(), 360);

    container->notifier(posScanningProvider).set(true);
    ASSERT_NE(browser->scanner(), nullptr);
    EXPECT_TRUE(browser->scanner()->isVisibleTo(browser));
    EXPECT_EQ(browser->results()->height(), 320);
    // One key press updates three things: the field goes on from "g" to "gi", the shared search
    // follows, and scanning is turned off, which removes the scanner view at once.
    type(browser->searchField(), "i");
    EXPECT_FALSE(container->read(posScanningProvider)) << "typing turns the camera off";
    EXPECT_EQ(container->read(posProductSearchProvider), "gi");
    EXPECT_EQ(browser->scanner(), nullptr);

    // A negative height is held at 0 instead of being passed on to the widget.
    browser->setPanelHeight(-20);
    EXPECT_EQ(browser->results()->height(), 0);
    browser->clearButton()->click();
    EXPECT_TRUE(browser->results()->isHidden());
}

TEST_F(Browser, AHiddenTillRebuildsNothingAndCatchesUpWhenShown)
{
    sell({product("Gin", {{.id = "gin"}})});
    ProductBrowser* browser = open();
    const int before = browser->rebuilds();
    browser->setShown(false);
    EXPECT_TRUE(browser->thumbnails()->isPaused());
    // Three kinds of change arrive while hidden: catalogue, shop location and search. None may
    // rebuild the list, and showing it again makes up for them in a single rebuild.
    sell({product("Gin", {{.id = "gin"}}), product("Rum", {{.id = "rum"}})});
    setShop(kBar);
    container->notifier(posProductSearchProvider).set("r");
    EXPECT_EQ(browser->rebuilds(), before);
    EXPECT_EQ(browser->rows().size(), 1);
    browser->setShown(true);
    EXPECT_EQ(browser->rebuilds(), before + 1);
    EXPECT_EQ(titles(browser), QStringList{"Rum"});
    EXPECT_EQ(browser->searchField()->text(), "r") << "the shared search shows in the field";
    // The cursor goes to the end of the text put in, here position 1 after "r", so that typing
    // goes on from there.
    EXPECT_EQ(browser->searchField()->cursorPosition(), 1);
}

TEST_F(Browser, AChangedRecordRedrawsItsRowAndOtherRowsStartTheListAgain)
{
    Catalogue products{product("Gin", {{.id = "gin", .levels = {at(kShop, 3)}}}),
        product("Rum", {{.id = "rum", .levels = {at(kShop, 1)}}}), product("Vodka", {{.id = "vodka"}})};
    sell(products);
    ProductBrowser* browser = open();
    QSignalSpy resets(browser->model(), &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(browser->model(), &QAbstractItemModel::dataChanged);

    // The same products in the same order with one new record: dataChanged is sent for row 1
    // alone, as first and last index alike, and no reset is sent.
    products[1] = product("Rum", {{.id = "rum", .levels = {at(kShop, 7)}}});
    sell(products);
    EXPECT_EQ(text(browser, 1, ProductListModel::StockTextRole), "7 available");
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(redrawn.count(), 1);
    EXPECT_EQ(redrawn[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(redrawn[0][1].value<QModelIndex>().row(), 1);

    // Drawn where it lies: the list is not laid out again, which would draw every row.
    test::PaintedRegion painted(browser->list()->viewport());
    // Forces a first paint and lets further ones drain, then empties the record, so that what
    // follows is the paint for the changed row alone.
    browser->list()->viewport()->update();
    ASSERT_TRUE(processUntil([&] { return !painted.region.isEmpty(); }));
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    painted.region = QRegion();
    products[1] = product("Rum", {{.id = "rum", .levels = {at(kShop, 2)}}});
    sell(products);
    ASSERT_TRUE(processUntil([&] { return !painted.region.isEmpty(); }));
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // The region must be equal, not just contain the row: a repaint of any other row would make it
    // larger.
    EXPECT_EQ(painted.region, QRegion(browser->list()->visualRect(browser->model()->index(1))));

    products.removeAt(0);
    sell(products);
    EXPECT_EQ(titles(browser), QStringList({"Rum", "Vodka"}));
    // Still 1 after both stock changes and the removal: just the removal, which alters which rows
    // there are, resets the model.
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(Browser, ThumbnailsAreFetchedOnceForTheRowsOnScreenAndNotWhilePaused)
{
    const QByteArray png = test::pngBytes(QSize(60, 40), Qt::red);
    // Serves one picture and answers 404 for other paths, so one row succeeds and the other fails.
    // The handler refers to png, which is declared before the server and so outlives it.
    fakes::RawHttpServer server([&](const fakes::ReceivedRequest& request) {
        fakes::ScriptedReply reply;
        if (request.path() == "/gin.png")
            reply.body = png;
        else
            reply.status = 404;
        return reply;
    });
    const QString base = server.baseUrl().toString();
    sell({product("Gin", {{.id = "gin"}}, base + "/gin.png"), product("Rum", {{.id = "rum"}}, base + "/rum.png")});
    ProductBrowser* browser = open();
    ProductThumbnails* thumbnails = browser->thumbnails();
    // Waiting on the requests alone would be too early: the replies may still be under way.
    ASSERT_TRUE(processUntil([&] { return server.received().size() == 2 && thumbnails->inFlight() == 0; }));
    const QImage* gin = thumbnails->image(base + "/gin.png");
    ASSERT_NE(gin, nullptr);
    // The picture sent is 60 by 40 but the stored one is square, scaled to the screen's pixel
    // ratio.
    EXPECT_EQ(gin->size(), QSize(ProductRowDelegate::kThumb, ProductRowDelegate::kThumb) * browser->devicePixelRatioF());
    EXPECT_TRUE(thumbnails->hasFailed(base + "/rum.png"));
    EXPECT_EQ(thumbnails->image(base + "/rum.png"), nullptr);
    // Painting the rows again asks for both images again; the kept picture and the remembered
    // failure must answer without a request.
    browser->list()->viewport()->repaint();
    processFor(50);
    EXPECT_EQ(server.received().size(), 2) << "neither is asked again";

    thumbnails->setPaused(true);
    // Asking for an unknown address queues it even while paused, so waiting() is 1 and nothing is
    // sent until the pause ends.
    EXPECT_EQ(thumbnails->image(base + "/new.png"), nullptr);
    processFor(50);
    EXPECT_EQ(server.received().size(), 2);
    EXPECT_EQ(thumbnails->waiting(), 1);
    thumbnails->setPaused(false);
    EXPECT_TRUE(processUntil([&] { return server.received().size() == 3; }));
}

// The delegate keeps what rows draw alike and the titles' lines: after drawing at other
// widths and in other colours it must draw each row as a fresh delegate does.
TEST_F(Browser, ARowDrawsTheSameWhateverWasDrawnBefore)
{
    sell({product("Kestrel Navy Strength Gin of the Western Isles, Cask No. 7",
        {{.id = "a", .title = "70cl", .price = "30.00"}, {.id = "b", .title = "35cl", .price = "18.50"}})});
    ProductBrowser* browser = open();
    ASSERT_EQ(browser->rows().size(), 1);
    const QModelIndex row = browser->model()->index(0);
    const QAbstractItemDelegate& kept = *browser->list()->itemDelegate();
    struct Look {
        int width;
        QColor highlight;
    };
    // Each step changes one thing, width or colour. The last returns to a width drawn before in
    // another colour, so lines or colours kept from then and not renewed would show.
    for (const Look& look : {Look{420, Qt::red}, Look{220, Qt::red}, Look{220, Qt::blue}, Look{420, Qt::blue}}) {
        SCOPED_TRACE(look.width);
        const ProductRowDelegate fresh(nullptr);
        EXPECT_EQ(drawn(kept, row, look.width, look.highlight), drawn(fresh, row, look.width, look.highlight));
    }
}

TEST_F(Browser, SaysWhyThereIsNoCatalogueOrAnOldOne)
{
    ProductBrowser* browser = open();
    online_store::CatalogueNotice* notice = browser->catalogueNotice();
    CatalogueDownloadNotifier& status = container->notifier(catalogueDownloadProvider);
    // This and the next helper give "" for something hidden, so one comparison covers text and
    // visibility.
    const auto shown = [&] { return notice->isVisibleTo(browser) ? notice->text()->text() : QString(); };
    const auto action = [&] { return notice->action()->isVisibleTo(browser) ? notice->action()->text() : QString(); };

    EXPECT_EQ(shown(), "The catalogue has not been downloaded yet.");
    EXPECT_EQ(action(), "Download now");
    EXPECT_TRUE(notice->connectionButton()->isVisibleTo(browser)) << "the way to where the store is set";
    // begin hands out a ticket that fail and finish must bring back, so that a result can be told
    // from that of an older download.
    int ticket = status.begin();
    EXPECT_EQ(shown(), "Downloading the catalogue from the online store…");
    EXPECT_EQ(action(), "");
    EXPECT_FALSE(notice->connectionButton()->isVisibleTo(browser));
    status.fail(ticket, CatalogueDownloadStatus::kFailedPrefix + "Invalid API key or access token");
    EXPECT_EQ(shown(), "The catalogue could not be downloaded: Invalid API key or access token");
    EXPECT_EQ(action(), "Retry");

    // A failure stays in view over a catalogue kept from before; a download does not.
    sell({product("Gin", {{.id = "v-gin", .levels = {at(kShop, 4)}}})});
    EXPECT_EQ(action(), "Retry");
    ticket = status.begin();
    EXPECT_EQ(shown(), "") << "the products are there meanwhile";
    status.finish(ticket, 1);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(titles(browser), QStringList{"Gin"});

    // Only the last download started tells.
    const int first = status.begin();
    const int second = status.begin();
    // The first ticket is out of date once the second download has begun, so its failure is
    // ignored and the phase stays running; the second failure then counts.
    status.fail(first, CatalogueDownloadStatus::kNotConnected);
    EXPECT_EQ(status.state().phase, CatalogueDownloadStatus::Phase::running);
    status.fail(second, CatalogueDownloadStatus::kNotConnected);
    EXPECT_EQ(shown(), CatalogueDownloadStatus::kNotConnected);
}

} // namespace
