/*
 * Runs the whole orders screen over a fake store, a fixed clock and a launcher that records what
 * it is asked to open. Orders are seeded first, then the container and screen are made and the
 * first load is waited out; after that the tests press chips, buttons and rows. They compare the
 * queries sent to the store with the orders shown, because the screen filters what it has loaded
 * as well as what it asks for. The filter lives in the container and outlasts a screen. Closed
 * rows are only drawn, and a row has a tile only while it is open.
 */
#include "screens/orders/orders_screen.h"

#include "fakes/fake_shopify_store.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/orders/orders_providers.h"
#include "providers/platform_providers.h"
#include "screens/orders/order_list_model.h"
#include "screens/orders/order_list_view.h"
#include "screens/orders/order_tile.h"
#include "screens/orders/schedule_dialog.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/desktop_stand_ins.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/clamped_label.h"

#include <QCalendarWidget>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using orders::OrdersScreen;
using orders::OrderTile;
using ravelin::fakes::FakeShopifyStore;
using test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// The screen over a container whose online-store client talks to the fake store, on a
// clock that stands at 1 June 2025.
class OrdersScreenTest : public ::testing::Test {
protected:
    // Runs after the members below have seeded the store and before a test sends its first
    // request.
    OrdersScreenTest() { store.setBudget(20'000, 1'000); }

    std::shared_ptr<ShopifyClient> makeClient()
    {
        ShopifyTransport transport;
        transport.baseUrl = store.baseUrl();
        return std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    }
    QString addOrder(const QString& createdAt, const QString& variant, std::optional<QString> fulfilment = {})
    {
        FakeShopifyStore::Order order;
        order.createdAt = createdAt;
        order.email = QStringLiteral("ann@example.com");
        order.totalPrice = QStringLiteral("45.00");
        order.lines = {{{}, "Ticket", variant, 1, "45.00"}};
        // Left empty, the status is for the store to settle, and the tests find such an order
        // listed as unfulfilled.
        order.displayFulfillmentStatus = std::move(fulfilment);
        return store.addOrder(order, shop);
    }
    // A second fulfilment order at the bar, so the order stands at two locations.
    void splitToBar(const QString& orderId)
    {
        // The order must already have a fulfilment order with at least one line. That line is
        // copied, so the order stands at the shop and at the bar with the same goods.
        FakeShopifyStore::FulfillmentOrder& first = store.fulfillmentOrder(store.order(orderId).fulfillmentOrderIds[0]);
        FakeShopifyStore::FulfillmentOrder second{first.id + "-2", orderId, bar, "OPEN", {first.lines.last()}};
        store.data().fulfillmentOrders.insert(second.id, second);
        store.order(orderId).fulfillmentOrderIds.append(second.id);
    }
    void open()
    {
        // Meant to be called once in a test, after seeding: assigning a new container destroys the
        // old one while an old screen would still be using it. The launcher's type is spelled out
        // because the provider holds the base class and the member is the recording one.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
            state::overrideWithValue(shopifyClientProvider, makeClient()),
            state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(desktopLauncherProvider, launcher),
            state::overrideWithValue(clockProvider, std::function<QDateTime()>([] {
                // Dates that depend on today are counted from here, such as the week-ahead
                // proposal of 8 June and the picker's opening day.
                return QDateTime(QDate(2025, 6, 1), QTime(10, 0));
            }))});
        screen = std::make_unique<OrdersScreen>(*container);
        screen->resize(900, 900);
        screen->show();
        ASSERT_TRUE(settled());
    }
    bool settled()
    {
        // Waits for loading to end, whether in orders or in an error. It holds at once if nothing
        // is loading, so after a click it relies on the click having started the load already.
        return processUntil([&] { return !container->read(ordersProvider).isLoading(); }, 30'000);
    }
    // The query variables of the order listings since the log was cleared.
    QList<QJsonValue> queries() const
    {
        QList<QJsonValue> out;
        for (const QJsonObject& body : store.graphqlBodies()) {
            // Two different things are called "query" here: in the body it is the text of the
            // GraphQL request, and among the variables it is the search filter. The values stay as
            // JSON so that a null filter can be told from an empty string.
            if (body.value("query").toString().contains("query GetListOrders"))
                out.append(body.value("variables").toObject().value("query"));
        }
        return out;
    }
    QStringList shownNames() const
    {
        QStringList out;
        // These are the orders left after the screen's own filtering, each one once, even when
        // grouping lists it under two locations.
        for (const ShopifyOrder& order : screen->shownOrders())
            out.append(order.name);
        return out;
    }
    QPushButton* chip(const QString& name, const QString& text) const
    {
        // Chips of one row share an object name, so the text picks out the right one.
        for (QPushButton* button : screen->findChildren<QPushButton*>(name)) {
            if (button->text() == text)
                return button;
        }
        ADD_FAILURE() << "no chip " << text.toStdString();
        return nullptr;
    }
    // The last test shows which page is which: 1 is the error and 2 the empty list.
    int page() const { return screen->findChild<QStackedWidget*>("ordersBody")->currentIndex(); }
    OrderTile* tile(int row)
    {
        // Has the list make its tiles before looking, so that null means the row has none, being
        // closed or a header. A tile can be replaced or dropped, so tests ask for it again after
        // each change.
        screen->list()->makeTilesNow();
        return screen->list()->tileAt(row);
    }
    // Opens the row and waits for its tile's opened part, made once the order is read whole.
    OrderTile* openedTile(int row)
    {
        screen->list()->openRow(row);
        // The listing brings only part of each order, so a row's body and action buttons appear
        // once its own read has finished. The tile is looked up on every pass in case it is not
        // there yet. On failure the result is null, which callers assert against.
        if (!processUntil([&] { return tile(row) && tile(row)->findChild<QWidget*>("orderBody"); })) {
            ADD_FAILURE() << "row " << row << " did not open";
            return nullptr;
        }
        return tile(row);
    }
    QStringList messages() const
    {
        QStringList out;
        // Searches the whole screen, so messages from an action in a tile are found as well as the
        // screen's own.
        for (const QLabel* label : screen->findChildren<QLabel*>("transientMessage"))
            out.append(label->text());
        return out;
    }

    FakeShopifyStore store;
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Bar");
    QString gin = store.addProduct("Kestrel Gin", {"30.00"});
    QString ginVariant = store.product(gin).variantIds[0];
    // Shared with the container, so a test can look at the addresses the screen asked to have
    // opened.
    std::shared_ptr<test::RecordingLauncher> launcher = std::make_shared<test::RecordingLauncher>();
    // Declared before the screen so that it is destroyed after it.
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<OrdersScreen> screen;
};

// Checks which choices go to the store as a query and which are applied to the orders already
// loaded, then that the filter is kept by the container and the search text by the screen alone.
TEST_F(OrdersScreenTest, ChipsRefreshAndSearchReloadTheSharedListAndTheStatusRuleStillHolds)
{
    const QString open = addOrder("2025-05-30T10:00:00Z", ginVariant);
    addOrder("2025-05-29T10:00:00Z", ginVariant, "FULFILLED");
    // The local variable hides the method of the same name, hence the explicit this.
    this->open();
    EXPECT_EQ(shownNames(), QStringList{store.order(open).name});

    store.clearLog();
    chip("statusChip", "Fulfilled")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(queries(), QList<QJsonValue>{"fulfillment_status:shipped"});
    EXPECT_EQ(shownNames().size(), 1);
    EXPECT_EQ(container->read(ordersFilterProvider).status, OrderFilter::fulfilled);

    store.clearLog();
    chip("statusChip", "Unfulfilled")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(queries(), QList<QJsonValue>{"fulfillment_status:unshipped"});

    store.clearLog();
    screen->findChild<QToolButton*>("refreshOrders")->click();
    ASSERT_TRUE(settled());
    QList<QJsonValue> refreshed = queries();
    // A refresh sends two listings, which may reach the store in either order, so they are sorted
    // before comparing. The null one turns into an empty string and comes first.
    std::sort(refreshed.begin(), refreshed.end(), [](const QJsonValue& a, const QJsonValue& b) { return a.toString() < b.toString(); });
    // The null must really have been sent: a variable left out would read as undefined, which is
    // not equal to null.
    EXPECT_EQ(refreshed, (QList<QJsonValue>{QJsonValue(QJsonValue::Null), "fulfillment_status:on_hold"}));

    // A search finds any order; under "Unfulfilled" the fulfilled one is not shown.
    store.clearLog();
    auto* search = screen->findChild<QLineEdit*>("orderSearch");
    QTest::keyClicks(search, "ann@example.com");
    EXPECT_TRUE(queries().isEmpty()); // typing alone asks nothing
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(settled());
    // The search text goes alone, without the status. Two orders therefore come back, and the
    // status is applied afterwards: the list holds 2 and the screen shows 1.
    EXPECT_EQ(queries(), QList<QJsonValue>{"ann@example.com"});
    EXPECT_EQ(container->read(ordersProvider).valueOrNull()->size(), 2);
    EXPECT_EQ(shownNames(), QStringList{store.order(open).name});

    // The filter outlives the screen; the search text does not.
    chip("activeOnly", "Active only")->click();
    // The new screen is built over the same container, so whatever it still knows comes from the
    // providers and not from the old widgets.
    screen = std::make_unique<OrdersScreen>(*container);
    EXPECT_TRUE(container->read(ordersFilterProvider).hideSettled);
    EXPECT_TRUE(screen->findChild<QLineEdit*>("orderSearch")->text().isEmpty());
    EXPECT_TRUE(chip("activeOnly", "Active only")->isChecked());
    store.clearLog();
    screen->findChild<QPushButton*>("clearAllFilters")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(container->read(ordersFilterProvider), OrdersFilter{});
    // The default filter is not an empty one: clearing everything goes back to asking for
    // unfulfilled orders.
    EXPECT_EQ(queries(), QList<QJsonValue>{"fulfillment_status:unshipped"});
}

// An order standing at two locations is one order with two rows. Grouping repeats it under each
// location, while the list of shown orders, which the name ties to printing, has it once.
TEST_F(OrdersScreenTest, ASplitOrderIsListedInEachLocationsGroupAndOnceForPrinting)
{
    const QString split = addOrder("2025-05-30T10:00:00Z", ginVariant);
    splitToBar(split);
    const QString shopOnly = addOrder("2025-05-31T10:00:00Z", ginVariant);
    open();
    EXPECT_TRUE(screen->findChild<QWidget*>("locationRow")->isVisible());
    QStringList locationChips;
    for (const QPushButton* button : screen->findChildren<QPushButton*>("locationChip"))
        locationChips.append(button->text());
    EXPECT_EQ(locationChips, (QStringList{"All", "Bar", "Shop"}));

    chip("groupByLocation", "Group by location")->click();
    const orders::OrderListModel* model = screen->list()->listModel();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->isHeader(row) ? model->headerName(row) + " / " + model->headerCount(row) : model->orderAt(row).name);
    const QString s = store.order(split).name;
    const QString o = store.order(shopOnly).name;
    // Five rows come from two orders: the bar's header and the split order, then the shop's header
    // with the order of 31 May ahead of the split one of 30 May.
    EXPECT_EQ(rows, (QStringList{"Bar / 1 order", s, "Shop / 2 orders", o, s}));
    EXPECT_EQ(shownNames(), (QStringList{o, s}));
    // Headers and closed orders are drawn; an opened order is a tile.
    EXPECT_EQ(tile(0), nullptr);
    // Row 1 is the split order under the bar; it is closed, so it has no tile any more than the
    // header above it.
    EXPECT_EQ(tile(1), nullptr);
    screen->list()->openRow(1);
    ASSERT_NE(tile(1), nullptr);
    EXPECT_EQ(tile(1)->order().name, s);
    EXPECT_FALSE(screen->findChild<QWidget*>("activeFilters")->isVisible()); // grouping is not a filter

    chip("locationChip", "Bar")->click();
    EXPECT_EQ(shownNames(), QStringList{s});
    QStringList active;
    for (const QLabel* label : screen->findChildren<QLabel*>("activeFilter"))
        active.append(label->text());
    EXPECT_EQ(active, QStringList{"Location: Bar"});
}

TEST_F(OrdersScreenTest, TilesOpenOneByOneOrAllAtOnceAndKeepTheirStateAcrossAReload)
{
    const QString first = addOrder("2025-05-31T10:00:00Z", ginVariant);
    addOrder("2025-05-30T10:00:00Z", ginVariant);
    open();
    EXPECT_EQ(tile(0), nullptr);
    orders::OrderListView* list = screen->list();
    // A closed row has no widget to press, so the click goes to the list's viewport at the middle
    // of the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->listModel()->index(0)).center());
    ASSERT_NE(tile(0), nullptr);
    EXPECT_TRUE(tile(0)->isExpanded());
    // Both rows start closed, so the greater height comes from the open tile.
    EXPECT_GT(list->rowHeight(0), list->rowHeight(1));

    screen->findChild<QToolButton*>("refreshOrders")->click();
    ASSERT_TRUE(settled());
    ASSERT_NE(tile(0), nullptr);
    // The reload replaces the orders, yet the opened row must still be open and show the same
    // order, and the closed one must not have opened.
    EXPECT_EQ(tile(0)->order().id, first);
    EXPECT_TRUE(tile(0)->isExpanded());
    EXPECT_EQ(tile(1), nullptr);

    auto* expand = screen->findChild<QToolButton*>("expandAll");
    EXPECT_EQ(expand->toolTip(), "Expand all");
    expand->click();
    EXPECT_EQ(expand->toolTip(), "Collapse all");
    EXPECT_TRUE(tile(0)->isExpanded());
    EXPECT_TRUE(tile(1)->isExpanded());
    // Closing one tile hands its row back to the drawing.
    tile(1)->findChild<QPushButton*>("orderHeader")->click();
    // The tile's own header was used, and the list has to learn of it: the row counts as closed
    // and loses its tile, while the other stays open.
    EXPECT_FALSE(screen->list()->isRowOpen(1));
    EXPECT_EQ(tile(1), nullptr);
    EXPECT_TRUE(screen->list()->isRowOpen(0));
    // The button still collapses although one row was closed by hand, so the remaining open row
    // closes instead of both opening.
    expand->click();
    EXPECT_EQ(tile(0), nullptr);
    EXPECT_FALSE(screen->list()->isRowOpen(0));
}

// Takes a tasting from its proposed date to the hold and on to the Scheduled list. The date comes
// from the variant's title, and the order is split so that one press has two fulfilment orders to
// hold.
TEST_F(OrdersScreenTest, SchedulingATastingHoldsEachFulfilmentOrderAndListsItUnderScheduled)
{
    const QString tasting = store.addProduct("Rum tasting", {"25.00"});
    store.product(tasting).productType = "Tasting Event";
    const QString id = addOrder("2025-05-30T10:00:00Z", store.product(tasting).variantIds[0]);
    store.order(id).lines.first().variantTitle = "14/06/2025";
    splitToBar(id);
    open();
    // The whole order has to be read before the dialog is opened, because the scheduling button is
    // in the part of the tile made after that read.
    OrderTile* row = openedTile(0);
    ASSERT_NE(row, nullptr);
    row->button(OrderTile::scheduling)->click();
    auto* dialog = qobject_cast<orders::ScheduleDialog*>(row->openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Schedule " + store.order(id).name);
    EXPECT_EQ(dialog->dateButton()->text(), "14/06/2025");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>("scheduleNote")->toPlainText(), "Tasting event");
    EXPECT_NE(dialog->findChild<QLabel*>("scheduleHint"), nullptr);
    store.clearLog();
    dialog->scheduleButton()->click();
    // The message is the sign that the holds are done, so the log is read only after it has
    // appeared.
    ASSERT_TRUE(processUntil([&] { return messages().contains(store.order(id).name + " scheduled for 14/06/2025"); }));
    QStringList notes;
    for (const QJsonObject& body : store.graphqlBodies()) {
        // Picks out the hold requests by the mutation's name in the request text, leaving aside
        // the reads that go with them.
        if (body.value("query").toString().contains("fulfillmentOrderHold("))
            notes.append(body.value("variables").toObject().value("fulfillmentHold").toObject().value("reasonNotes").toString());
    }
    // One hold for each of the two fulfilment orders, both with the same note: the text from the
    // dialog, a dash and the chosen date.
    EXPECT_EQ(notes, (QStringList{"Tasting event — 14/06/2025", "Tasting event — 14/06/2025"}));
    EXPECT_TRUE(shownNames().isEmpty()); // no longer unfulfilled

    chip("statusChip", "Scheduled")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(shownNames(), QStringList{store.order(id).name});
    screen->list()->openRow(0);
    ASSERT_NE(tile(0), nullptr);
    // The summary is there as soon as the tile is, so this does not wait for the body as
    // openedTile() would.
    EXPECT_TRUE(tile(0)->findChild<ui::ClampedLabel*>("orderSummary")->fullText().endsWith("On hold: Tasting event — 14/06/2025"));
}

// Covers the two ways the dialog gets its first date: from a tasting's variant title, even if that
// date is long past, and from the clock when the order has no tasting.
TEST_F(OrdersScreenTest, ADateReadBeforeTodayStaysProposedAndThePickerOpensAtToday)
{
    const QString old = store.addProduct("Gin tasting", {"25.00"});
    store.product(old).productType = "tasting";
    const QString id = addOrder("2025-05-30T10:00:00Z", store.product(old).variantIds[0]);
    store.order(id).lines.first().variantTitle = "14/06/25";
    const QString plain = addOrder("2025-05-29T10:00:00Z", ginVariant);
    open();
    OrderTile* row = openedTile(0);
    ASSERT_NE(row, nullptr);
    row->button(OrderTile::scheduling)->click();
    auto* dialog = qobject_cast<orders::ScheduleDialog*>(row->openDialog());
    ASSERT_NE(dialog, nullptr);
    // The year is taken as written, so "14/06/25" becomes 14 June of the year 25. It lies before
    // today but is still the date the dialog proposes.
    EXPECT_EQ(dialog->date(), QDate(25, 6, 14));
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>("scheduleNote")->toPlainText(), "Tasting event");
    EXPECT_NE(dialog->findChild<QLabel*>("scheduleHint"), nullptr);
    dialog->pickDate();
    ASSERT_NE(dialog->picker(), nullptr);
    // The proposed date is earlier than today, so the picker starts at the clock's day instead.
    // Its last day is 730 days on, which is 1 June 2027.
    EXPECT_EQ(dialog->picker()->selectedDate(), QDate(2025, 6, 1));
    EXPECT_EQ(dialog->picker()->maximumDate(), QDate(2025, 6, 1).addDays(730));
    dialog->reject();
    // Waits until the tile has let go of its dialog before going on to the other row.
    ASSERT_TRUE(processUntil([&] { return row->openDialog() == nullptr; }));

    // Without a tasting date: a week ahead, no note, no hint.
    OrderTile* other = openedTile(1);
    ASSERT_NE(other, nullptr);
    // The plain order is a day older and so is in the second row; checking its id makes sure the
    // right tile is about to be used.
    ASSERT_EQ(other->order().id, plain);
    other->button(OrderTile::scheduling)->click();
    auto* weekAhead = qobject_cast<orders::ScheduleDialog*>(other->openDialog());
    ASSERT_NE(weekAhead, nullptr);
    // Seven days from the clock's 1 June.
    EXPECT_EQ(weekAhead->date(), QDate(2025, 6, 8));
    EXPECT_TRUE(weekAhead->note().isEmpty());
    EXPECT_EQ(weekAhead->findChild<QLabel*>("scheduleHint"), nullptr);
    weekAhead->reject();
}

// The list holds only part of each order, so exporting first reads each shown order whole. The
// shipping address serves as the sign that this happened.
TEST_F(OrdersScreenTest, AnExportedListReadsTheShownOrdersWholeAndAFailedReadSaysSo)
{
    const QString id = addOrder("2025-05-30T10:00:00Z", ginVariant);
    store.order(id).shippingAddress = QJsonObject{{"name", "Ann Lee"}, {"address1", "1 High St"}};
    const QString fulfilled = addOrder("2025-05-29T10:00:00Z", ginVariant, "FULFILLED");
    open();
    QAction* exportCsv = screen->findChild<QAction*>("exportCsv");
    ASSERT_NE(exportCsv, nullptr);

    // Set after the list has loaded, so that it strikes the export's read. Nothing may be opened
    // after a failure, and the second attempt finds the fault used up.
    store.inject({Fault::Kind::GraphqlErrors, "GetOrder", 500, {"Internal error"}});
    exportCsv->trigger();
    ASSERT_TRUE(processUntil([&] { return messages().contains("Error: Internal error"); })) << messages().join('|').toStdString();
    EXPECT_TRUE(launcher->urls.isEmpty());

    store.clearLog();
    exportCsv->trigger();
    ASSERT_TRUE(processUntil([&] { return launcher->urls.size() == 1; }));
    // The fulfilled order is hidden by the default status, so it is neither read nor written to
    // the file.
    EXPECT_EQ(store.operations(), QStringList{"GetOrder"}) << "only the shown order";
    // The launcher only records the address, so the test opens the exported file itself.
    QFile file(launcher->urls.front().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(csv.contains("1 High St")) << csv.toStdString();
    EXPECT_TRUE(csv.contains(store.order(id).name));
    EXPECT_FALSE(csv.contains(store.order(fulfilled).name));
}

TEST_F(OrdersScreenTest, AFailedFirstLoadIsItsErrorAndAnEmptyListSaysSo)
{
    // Has to be in place before the screen is made, because the first load starts with it. The
    // wait inside open() still succeeds, since a failed load is no longer loading.
    store.inject({Fault::Kind::GraphqlErrors, "GetListOrders", 500, {"Internal error"}});
    open();
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(screen->findChild<QLabel*>("ordersError")->text(), "Error: Internal error");

    screen->findChild<QToolButton*>("refreshOrders")->click();
    ASSERT_TRUE(settled());
    // The store was given no orders, so the second load succeeds with nothing and the error page
    // gives way to the empty one.
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(screen->findChild<QLabel*>("noOrders")->text(), "No orders found");
    EXPECT_FALSE(screen->findChild<QToolButton*>("printOrders")->isEnabled());
}

} // namespace
