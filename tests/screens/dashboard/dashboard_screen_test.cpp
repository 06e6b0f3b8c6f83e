/*
 * Runs the dashboard and its tiles on the stock take fixture's device, with a fake online store, a
 * document store and a clock that the tests set. Data is put into the boxes and the document
 * store, the device is started with a cached catalogue, and then either the whole dashboard or a
 * single card is opened in the fixture's window. Providers load asynchronously, so the tests wait
 * for a label or provider state before checking figures. The cached catalogue's age against the
 * clock decides whether opening the dashboard starts a download, so each test states that age when
 * it starts the device.
 */
#include "providers/config_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/online_store_settings.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/sales/dashboard_tile_order_provider.h"
#include "providers/sales/sales_comparison_provider.h"
#include "providers/sales/today_sales_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/dashboard/dashboard_sales_tiles.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/dashboard_tiles.h"
#include "screens/dashboard/sales_comparison_chart.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "services/online_store/catalogue_cache.h"
#include "support/manual_timers.h"
#include "support/wait.h"
#include "models/payables/bank_statement.h"
#include "models/payables/invoice.h"
#include "models/purchasing/supplier_order.h"
#include "models/stock/stock_take_session.h"
#include "models/suppliers/supplier.h"
#include "platform/document_store/write_batch.h"
#include "providers/payables/bank_providers.h"
#include "widgets/drag_reorder_list.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using namespace sales;

// A connected device of the shop, its clock the test's, with the dashboard's box open.
class DashboardScreenTest : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        // The base set-up has to come first, as it provides the boxes. This one must be open
        // before prefs() is used or the tile order is read.
        await(boxes.open(DashboardTileOrderNotifier::kBox));
    }
    platform::Box prefs() { return boxes.box(DashboardTileOrderNotifier::kBox); }
    // Starts the device with one product cached as downloaded at that time.
    void startCachedAt(const QDateTime& downloaded, std::vector<state::ProviderOverride> extra = {})
    {
        const Catalogue catalogue{product("1", "Kestrel Gin", {3}, shop)};
        await(CatalogueCache(boxes.box(QStringLiteral("products_cache"))).write(catalogue));
        // Put after the catalogue is written, so that the wanted time is the last one stored. It
        // has to be there before the device starts and reads the cache.
        boxes.box(QStringLiteral("products_cache")).put(CatalogueCache::kCachedAtKey, CatalogueCache::formatCachedAt(downloaded));
        startWith(catalogue, std::move(extra));
    }
    DashboardScreen* open()
    {
        // The window owns the screen, so callers hold a plain pointer and need not delete it.
        auto* screen = new DashboardScreen(*container, &window);
        screen->resize(800, 1600);
        screen->show();
        return screen;
    }
    DashboardBody* dashboardOf(DashboardScreen* screen)
    {
        DashboardBody* body = nullptr;
        // The screen swaps its body as the configuration arrives, so the cast is repeated until
        // the body is a dashboard. On a timeout this records a failure and returns null, which is
        // why callers assert on the result.
        EXPECT_TRUE(processUntil([&] { return (body = qobject_cast<DashboardBody*>(screen->body())) != nullptr; }));
        return body;
    }
    static QStringList tileNames(const DashboardBody* body)
    {
        QStringList names;
        // Tiles are told apart by their dynamic "tile" property, the same name that is saved in
        // the stored order.
        for (const QWidget* tile : body->tiles())
            names.append(tile->property("tile").toString());
        return names;
    }
    static bool showsText(const QWidget* under, const QString& text)
    {
        for (const QLabel* label : under->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(under))
                return true;
        return false;
    }
    void put(const QString& path, const QVariantMap& data)
    {
        // Waits for the commit, so the document is stored by the time this returns.
        platform::WriteBatch batch;
        batch.set(collection(path), data);
        await(store->commit(std::move(batch)));
    }
    static QString adminValue(const QWidget* card, const QString& label)
    {
        for (const QWidget* row : card->findChildren<QWidget*>("adminRow"))
            if (row->property("label").toString() == label)
                return row->findChild<QLabel*>("value")->text();
        // A text no real row shows, so a check for an expected value fails with a readable reason
        // instead of following a null row.
        return QStringLiteral("(no row)");
    }
    // Counts the catalogue requests that reached the fake online store, which catches a second
    // download even when the status looks the same.
    int downloads() const { return int(online.operations().count(QStringLiteral("GetProducts"))); }

    // For a test that moves the clock on by hand; the others keep the event loop's timers.
    ManualTimers timers{now};
};

TEST_F(DashboardScreenTest, TheStoredOrderIsShownAndADropInCustomiseModeRewritesItAtOnce)
{
    // A deliberately untidy list: "Products" has the wrong case and is dropped, the repeated
    // "orders" counts once, and the eight tiles not named follow in their default order. That
    // gives 2 + 8 = 10 tiles.
    prefs().put(DashboardTileOrderNotifier::kTileOrderKey, QStringList{"salesVsLastYear", "Products", "orders", "orders"});
    startCachedAt(now);
    DashboardBody* body = dashboardOf(open());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(tileNames(body), (QStringList{"salesVsLastYear", "orders", "products", "supplierOrders", "todaySales",
                                   "customers", "reorderRules", "restockTransfer", "viewReorderList", "spotCheck"}));
    ASSERT_NE(body->adminSummary(), nullptr);
    // The tidied order is for display only; the box still holds the four raw entries until the
    // user moves a tile.
    EXPECT_EQ(prefs().get(DashboardTileOrderNotifier::kTileOrderKey).toStringList().size(), 4) << "nothing written on reading";

    body->customiseButton()->click();
    EXPECT_TRUE(body->isCustomising());
    EXPECT_EQ(body->adminSummary(), nullptr) << "the admin summary is not among the tiles to move";
    EXPECT_TRUE(body->doneButton()->isVisible());
    EXPECT_FALSE(body->refreshButton()->isVisible());
    ASSERT_NE(body->reorderList(), nullptr);
    ASSERT_EQ(body->reorderList()->rowCount(), 10);
    QWidget* moving = body->tiles().first();
    // The target is a gap counted before the tile is taken out. Moving 0 to gap 3 puts it in front
    // of the old fourth tile, which is index 2 once its own place has closed.
    emit body->reorderList()->moved(0, 3);
    EXPECT_EQ(tileNames(body).mid(0, 3), (QStringList{"orders", "products", "salesVsLastYear"}));
    // The tile is kept as built and its row moves with it.
    EXPECT_EQ(body->tiles()[2], moving);
    EXPECT_TRUE(body->reorderList()->row(2)->isAncestorOf(moving));
    // The new order shows at once but is saved in the background, so the box can be read only
    // after the pending writes are done.
    container->notifier(dashboardTileOrderProvider).waitForWrites();
    EXPECT_EQ(prefs().get(DashboardTileOrderNotifier::kTileOrderKey).toStringList(), tileNames(body));
    body->doneButton()->click();
    EXPECT_FALSE(body->isCustomising());
    EXPECT_NE(body->adminSummary(), nullptr);
}

TEST_F(DashboardScreenTest, WithoutAnAccessTokenTheDashboardSaysNotConnected)
{
    startCachedAt(now);
    DashboardScreen* screen = open();
    ASSERT_NE(dashboardOf(screen), nullptr);
    // The token is removed only after the dashboard has come up, so this covers a connection lost
    // while the screen is open. The configuration read earlier is still held, and invalidating it
    // makes the missing token show.
    await(secrets->remove(QStringLiteral("shopify_access_token")));
    container->invalidate(configProvider);
    ASSERT_TRUE(processUntil([&] { return qobject_cast<NotConfiguredBody*>(screen->body()) != nullptr; }));
    EXPECT_TRUE(showsText(screen->body(), "Not connected"));
    EXPECT_TRUE(showsText(screen->body(), "Configure your Shopify API credentials to get started."));
}

TEST_F(DashboardScreenTest, OpeningDownloadsACatalogueOfAnEarlierDayButNotAFreshOne)
{
    // The cache is just two minutes old, but midnight lies between: the calendar day decides here,
    // not the number of hours.
    now = QDateTime(QDate(2025, 6, 3), QTime(0, 1));
    startCachedAt(QDateTime(QDate(2025, 6, 2), QTime(23, 59)));
    open();
    const auto downloading = [&] {
        return container->read(catalogueDownloadProvider).phase == CatalogueDownloadStatus::Phase::running;
    };
    ASSERT_TRUE(processUntil(downloading, 30'000)) << "downloaded yesterday at 23:59";
    // A second screen makes the same check while the first download runs and must join it rather
    // than start another; the count of one below proves it.
    open(); // while the catalogue loads: no second download
    QCoreApplication::processEvents();
    ASSERT_TRUE(processUntil([&] { return !downloading(); }, 30'000));
    EXPECT_EQ(downloads(), 1);

    // Three hours old today: none with 4 hours or with auto-refresh off.
    now = QDateTime(QDate(2025, 6, 3), QTime(12, 0));
    // At an age of three hours, a limit of 4 is not reached and 0 switches the hourly refresh off.
    // The age is stored anew in each round.
    for (qint64 hours : {4, 0}) {
        container->notifier(productAutoRefreshHoursProvider).set(hours);
        boxes.box(QStringLiteral("products_cache"))
            .put(CatalogueCache::kCachedAtKey, CatalogueCache::formatCachedAt(now.addSecs(-3 * 3600)));
        // The provider still holds the time of the finished download; without this it would not
        // see the one just put in the box.
        container->invalidate(catalogueCacheProvider);
        ASSERT_EQ(container->read(productsCachedAtProvider), now.addSecs(-3 * 3600));
        // Earlier screens are removed so that only the newly opened one can be the cause of a
        // download.
        qDeleteAll(window.findChildren<DashboardScreen*>());
        open();
        QCoreApplication::processEvents(); // the check after the first frame
        EXPECT_FALSE(downloading()) << hours;
        EXPECT_EQ(downloads(), 1) << hours;
    }
}

TEST_F(DashboardScreenTest, TodaysSalesTileReadsAgainWhenShownOnALaterDay)
{
    startCachedAt(now);
    auto* card = new TodaySalesCard(*container, &window);
    card->show();
    // Settled: the connection arriving after start reads the figures once more.
    ASSERT_TRUE(processUntil([&] {
        return container->read(todaySalesProvider).isData() && showsText(card, "Midnight to now");
    }, 30'000));
    EXPECT_EQ(container->read(todaySalesProvider).valueOrNull()->fetchedAt, now);
    EXPECT_TRUE(showsText(card, "£0.00"));

    // Left on overnight: shown again the next day, the figures are read afresh.
    card->hide();
    // The clock moves while the card is hidden, so it is the showing that has to notice the new
    // day. A figure fetched at the new time proves a fresh read.
    now = now.addDays(1);
    card->show();
    ASSERT_TRUE(processUntil([&] {
        const state::AsyncValue<TodaySalesSummary> read = container->read(todaySalesProvider);
        const TodaySalesSummary* figures = read.valueOrNull();
        return figures && figures->fetchedAt == now;
    }, 30'000));
}

TEST_F(DashboardScreenTest, TodaysSalesAgeFollowsTheClockWhileShownAndRestsWhileHidden)
{
    // The card's timers now fire only when the test advances them, so the ages below do not depend
    // on real time.
    startCachedAt(now, {state::overrideWithValue(timerFactoryProvider, timers.factory())});
    auto* card = new TodaySalesCard(*container, &window);
    card->show();
    // Settled: the figures read through the online store once its connection is in.
    ASSERT_TRUE(processUntil([&] {
        const state::AsyncValue<TodaySalesSummary> read = container->read(todaySalesProvider);
        return container->read(shopifyOrdersApiProvider) && read.isData() && read.valueOrNull()->fetchedAt == now
            && showsText(card, "Just now");
    }, 30'000));

    // Left open, the label ages with the figures it describes, without a read.
    const QDateTime fetched = container->read(todaySalesProvider).valueOrNull()->fetchedAt;
    // Advancing moves the clock and fires the timers that fall due, which lets the label change
    // without the event loop.
    timers.advance(std::chrono::minutes(16));
    EXPECT_TRUE(showsText(card, "16m ago"));
    timers.advance(std::chrono::minutes(50));
    // 16 + 50 = 66 minutes, shown as whole hours rounded down.
    EXPECT_TRUE(showsText(card, "1h ago"));
    // The same fetch time as before shows that only the label was renewed.
    EXPECT_EQ(container->read(todaySalesProvider).valueOrNull()->fetchedAt, fetched);

    // Hidden, it keeps no timer; shown again, it says the age at once.
    card->hide();
    EXPECT_EQ(timers.pending(), 0);
    // The clock is moved directly, as no timer is left to fire. 66 + 60 = 126 minutes, so the
    // label has to be worked out on showing and reads 2h.
    now = now.addSecs(3600);
    card->show();
    EXPECT_TRUE(showsText(card, "2h ago"));
}

// Both cards are tried on their own, without the dashboard around them. The order period belongs
// to the card, while the comparison period is kept in a provider.
TEST_F(DashboardScreenTest, TheOrdersTileFiltersByItsMenuAndTheComparisonTileSharesItsPeriod)
{
    startCachedAt(now);
    auto* orders = new OrdersCard(*container, &window);
    orders->show();
    ASSERT_NE(orders->periodButton(), nullptr);
    // Waiting for this heading lets the orders load first, so the zero count below is a result and
    // not a placeholder.
    ASSERT_TRUE(processUntil([&] { return showsText(orders, "By Status"); }, 30'000));
    EXPECT_FALSE(orders->findChild<QPushButton*>("orderPeriodLine")) << "no orders held: no period line";
    EXPECT_TRUE(showsText(orders, "0"));
    QMenu* menu = orders->periodButton()->menu();
    ASSERT_NE(menu, nullptr);
    QStringList keys;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            keys.append(action->data().toString());
    EXPECT_EQ(keys, (QStringList{"week", "month", "3month", "6month", "ytd", "custom"}));
    menu->actions().first()->trigger();
    EXPECT_EQ(orders->period().label, QString("This week"));
    // 604800 seconds are 7 x 24 hours, so "This week" means the last seven days up to now and not
    // the time since Monday.
    EXPECT_EQ(orders->period().start, now.addSecs(-604800));
    auto* line = orders->findChild<QPushButton*>("orderPeriodLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "This week");
    // The menu is fetched again from the button, because its entries depend on the filter: "clear"
    // is there only once a period is chosen.
    ASSERT_TRUE(orders->periodButton()->menu()->actions().last()->data() == "clear");
    orders->findChild<QToolButton*>("clearOrderPeriod")->click();
    EXPECT_FALSE(orders->period().isFiltered());
    QTest::mouseClick(orders, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(container->read(tabManagerProvider).activePath(), "/orders") << "a tap opens the orders' tab";

    auto* comparison = new SalesVsLastYearCard(*container, &window);
    comparison->show();
    auto* selector = comparison->findChild<SalesPeriodSelector*>();
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->chips().size(), 6);
    EXPECT_EQ(selector->chips()[3]->text(), "3M");
    selector->chips()[3]->click();
    // The choice goes into the provider rather than staying in the selector, so whatever reads
    // that provider follows it.
    EXPECT_EQ(container->read(salesComparisonPeriodProvider), SalesPeriod::months3);
    EXPECT_TRUE(processUntil([&] {
        return comparison->findChild<SalesComparisonChart*>() && showsText(comparison, "same weekdays")
            && showsText(comparison, "No sales recorded in this period.");
    }, 30'000));
}

// Fills the document store before the device starts, then checks the three tiles against the same
// data. Each group holds entries that must be left out as well as those that count.
TEST_F(DashboardScreenTest, TheAdminSpotCheckAndSupplierTilesFollowTheStore)
{
    Invoice overdue = Invoice::create({.invoiceDate = now.addDays(-40), .supplierId = QStringLiteral("sup-1"),
        .supplierName = QStringLiteral("Atlas"), .amount = 120, .invoiceNumber = QStringLiteral("A-1")});
    // The due date is set outright, one day back, so the invoice is overdue whatever date its
    // creation worked out.
    overdue.dueDate = now.addDays(-1);
    Invoice paid = overdue;
    // The copy needs its own id or it would overwrite the first document. Its due date is equally
    // past, so only the paid status keeps it out of the figure.
    paid.id = QStringLiteral("paid-1");
    paid.status = InvoiceStatus::paid;
    put("invoices/" + overdue.id, overdue.toMap());
    put("invoices/" + paid.id, paid.toMap());
    const auto spotCheck = [&](const char* id, StockTakeStatus status, const QDateTime& started) {
        StockTakeSession session = StockTakeSession::create({}, shop, QStringLiteral("Shop Floor"), 4, StockTakeType::spotCheck,
            started, StockTakeSession::kDefaultWarnThresholdPct, false, QString::fromLatin1(id));
        session.status = status;
        put(QStringLiteral("stock_takes/") + id, session.toMap());
    };
    // The first two sessions fall on today only while the fixture's clock is at least an hour past
    // midnight. Of the three, just the completed one of today may count as done.
    spotCheck("done-today", StockTakeStatus::completed, now.addSecs(-3600));
    spotCheck("open-today", StockTakeStatus::inProgress, now.addSecs(-1800));
    spotCheck("open-yesterday", StockTakeStatus::inProgress, now.addDays(-1));
    // Orders go back one day each, so po-0 is the newest. The supplier of po-1 never gets a
    // document, which tests the fallback to the id.
    for (int i = 0; i < 7; ++i) {
        SupplierOrder order = SupplierOrder::create({}, i == 1 ? QStringLiteral("sup-gone") : QStringLiteral("sup-1"),
            now.addDays(-i));
        order.id = QStringLiteral("po-%1").arg(i);
        put("supplier_orders/" + order.id, order.toMap());
    }
    Supplier atlas;
    atlas.id = QStringLiteral("sup-1");
    // Markup in a name has to come through unchanged: an escaped copy would not equal the text
    // looked for below.
    atlas.name = QStringLiteral("Atlas <b>Spirits</b>");
    put("suppliers/sup-1", atlas.toMap());
    startCachedAt(now);
    DashboardBody* body = dashboardOf(open());
    ASSERT_NE(body, nullptr);
    QWidget* admin = body->adminSummary();
    ASSERT_TRUE(processUntil([&] { return adminValue(admin, "Pending supplier orders") == "7"; }, 30'000));
    ASSERT_TRUE(processUntil([&] { return adminValue(admin, "Overdue invoices") != "0"; }, 30'000));
    // The count and the total share one row: one unpaid invoice of 120. Counting the paid one too
    // would give 2 and £240.00.
    EXPECT_EQ(adminValue(admin, "Overdue invoices"), QString::fromUtf8("1  \u00b7  £120.00"));
    EXPECT_EQ(adminValue(admin, "Last bank import"), "Never");

    BankStatement statement;
    statement.id = QStringLiteral("st-1");
    statement.importDate = now;
    statement.startDate = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
    // The row shows this end date, 28 May, and not the import date, which is set to the present.
    statement.endDate = QDateTime(QDate(2025, 5, 28), QTime(0, 0));
    put("bank_statements/st-1", statement.toMap());
    // The statements were already read as none, so they are invalidated to bring the new one in.
    container->invalidate(bankStatementsProvider);
    EXPECT_TRUE(processUntil([&] { return adminValue(admin, "Last bank import") == "28 May 2025"; }, 30'000));

    auto* spot = body->findChild<SpotCheckTile*>();
    ASSERT_NE(spot, nullptr);
    ASSERT_TRUE(processUntil([&] { return showsText(spot, "1 / 3 locations complete"); }, 30'000));
    EXPECT_EQ(spot->findChild<QLabel*>("spotCheckIcon")->property("iconColour").value<QColor>(), tile_colour::kAmber);

    auto* suppliers = body->findChild<SupplierOrdersCard*>();
    ASSERT_NE(suppliers, nullptr);
    ASSERT_TRUE(processUntil([&] { return showsText(suppliers, "Atlas <b>Spirits</b>"); }, 30'000));
    QStringList rows;
    // Rows are collected in the order they were added to the card, so the comparison checks the
    // sorting as well as the content. The admin row counts all seven orders, while this tile stops
    // at five.
    for (const SupplierOrderRow* row : suppliers->findChildren<SupplierOrderRow*>())
        rows.append(row->orderId() + "/" + row->supplierName());
    const QString atlasName = QStringLiteral("Atlas <b>Spirits</b>");
    EXPECT_EQ(rows, (QStringList{"po-0/" + atlasName, "po-1/sup-gone", "po-2/" + atlasName, "po-3/" + atlasName,
                        "po-4/" + atlasName}))
        << "five, newest first; an unknown supplier shows its id";
}

} // namespace
} // namespace ravelin::test
