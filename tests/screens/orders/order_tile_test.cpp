/*
 * Drives a single order tile against a fake online store and checks both what the tile shows and
 * what it sends. An order is seeded in the store, read back through the orders API and handed to a
 * tile; a button is pressed, the action is waited out, and the store's request log, its changed
 * data and the tile's messages are compared with what is expected. The tile is built from the
 * order as it was read, so tests open it again to see the effect of an earlier action. The log is
 * cleared at each opening, so checks on it count only what came afterwards.
 */
#include "screens/orders/order_tile.h"

#include "fakes/fake_shopify_store.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "screens/orders/vat_receipt_dialog.h"
#include "services/online_store/shopify_client.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "widgets/add_to_restock_button.h"
#include "widgets/busy_button.h"
#include "widgets/clamped_label.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using orders::OrderTile;
using ravelin::fakes::FakeShopifyStore;
using test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// Tiles over a container whose online-store client talks to the fake store; each
// order is read back from the store whole, as the screen gives it.
class OrderTileTest : public ::testing::Test {
protected:
    // Points the transport at the fake store's own base URL. It runs while the members below are
    // being initialised, for the container's override, so it may use only members declared before
    // the container. Seeding and reading make further clients here, apart from the one the tile
    // uses.
    std::shared_ptr<ShopifyClient> makeClient()
    {
        ShopifyTransport transport;
        transport.baseUrl = store.baseUrl();
        return std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    }
    QString addOrder(QStringList tags = {}, const QString& method = QStringLiteral("SHIPPING"))
    {
        FakeShopifyStore::Order order;
        // Half past eleven at night in UTC is already 2 June on a clock one hour ahead. The
        // summary is expected to say 01/06/2025, so the late hour shows which day is displayed.
        order.createdAt = QStringLiteral("2025-06-01T23:30:00Z");
        order.email = QStringLiteral("ann@example.com");
        order.totalPrice = QStringLiteral("45.00");
        // The quantity of 2 is what the restock button is later expected to offer.
        order.lines = {{{}, "Kestrel Gin", ginVariant, 2, "30.00"}};
        order.tags = std::move(tags);
        const QString id = store.addOrder(order, shop);
        // The delivery method belongs to the fulfilment order, whose id can be looked up only once
        // the store has taken the order in, so it is written afterwards.
        store.fulfillmentOrder(firstFulfillmentOrder(id)).methodType = method;
        return id;
    }
    // Splits the order's one fulfilment order, its last line going to the location.
    QString splitTo(const QString& orderId, const QString& locationId)
    {
        // The first fulfilment order keeps its lines: the last one is copied, so a one-line order
        // has the same line at both places. It must have at least one line for last() to be valid.
        // Everything needed from this reference is read before the insert below, so nothing
        // depends on it surviving that insert.
        FakeShopifyStore::FulfillmentOrder& first = store.fulfillmentOrder(firstFulfillmentOrder(orderId));
        FakeShopifyStore::FulfillmentOrder second{first.id + "-2", orderId, locationId, "OPEN", {first.lines.last()}};
        store.data().fulfillmentOrders.insert(second.id, second);
        // The new fulfilment order has to be both in the store's table and in the order's own id
        // list. Its id is the first one's with "-2" added, so splitting the same order twice would
        // reuse the id.
        store.order(orderId).fulfillmentOrderIds.append(second.id);
        return second.id;
    }
    // Gives an empty id, not an out-of-range access, when the order has no fulfilment order.
    QString firstFulfillmentOrder(const QString& orderId) { return store.order(orderId).fulfillmentOrderIds.value(0); }
    ShopifyOrder read(const QString& id)
    {
        // Goes through the real API code, so the tile gets an order parsed from a response and not
        // the seeded structure. These requests land in the store's log as well.
        for (const ShopifyOrder& order : test::await(ShopifyOrdersApi(makeClient()).getOrders(50))) {
            if (order.id == id)
                return order;
        }
        // Marks the test failed without stopping it; the caller goes on with a default order.
        ADD_FAILURE() << "no order " << id.toStdString();
        return {};
    }
    OrderTile* open(const QString& id, bool expanded = true)
    {
        // Each call reads the order afresh and replaces the tile, which is how a test sees tags or
        // statuses that an action has just changed. The new tile is built before the old one is
        // destroyed.
        tile = std::make_unique<OrderTile>(*container, read(id), expanded);
        tile->resize(700, 600);
        tile->show();
        // Drops the requests made by the read above, so that mutations() and reloaded() speak only
        // of what the tile did after opening.
        store.clearLog();
        return tile.get();
    }
    bool idle()
    {
        // Waits until none of the actions numbered from 0 to kActions - 1 is busy, and gives false
        // if that does not happen in time. It holds at once when nothing is busy, so it is useful
        // after a click only because the click itself marks the action busy, as the shelf test
        // checks.
        return processUntil([&] {
            for (int a = 0; a < OrderTile::kActions; ++a) {
                if (tile->isBusy(OrderTile::Action(a)))
                    return false;
            }
            return true;
        });
    }
    // Presses the dialog's confirming button and waits for the action.
    void confirm(const QString& title)
    {
        // The cast gives null both when no dialog is open and when it is of another kind, so the
        // assertion covers both. A failed ASSERT leaves only this helper; the calling test carries
        // on.
        auto* box = qobject_cast<QMessageBox*>(tile->openDialog());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), title);
        box->findChild<QPushButton*>("confirmButton")->click();
        ASSERT_TRUE(idle());
    }
    QStringList messages() const
    {
        QStringList out;
        // Searches from the tile's window and not from the tile itself, so a message placed
        // elsewhere in that window is found too.
        for (const QLabel* label : tile->window()->findChildren<QLabel*>("transientMessage"))
            out.append(label->text());
        return out;
    }
    // The order's mutations, and whether the order was read again after them.
    QStringList mutations() const
    {
        QStringList out;
        for (const QString& operation : store.operations()) {
            // Works by exclusion: whatever is not one of these named reads counts as a mutation. A
            // new read operation must be added here, or it will turn up in the expected lists. A
            // refused mutation is listed too, since the log holds requests and not successes.
            if (operation != u"GetOrders" && operation != u"GetListOrders" && operation != u"GetOrder"
                && operation != u"CountOrders" && operation != u"GetLocations")
                out.append(operation);
        }
        return out;
    }
    // Matches the whole operation name, so a "GetOrders" or "GetListOrders" request does not count
    // as a reload of the order.
    bool reloaded() const { return store.operations().contains("GetOrder"); }
    QStringList labels() const
    {
        QStringList out;
        for (const QLabel* pill : tile->findChildren<QLabel*>("statusPill"))
            out.append(pill->text());
        return out;
    }

    // The order of these members matters. The seeding below needs the store, and the container
    // needs a client made from it. Destruction runs backwards, so the tile goes before the
    // container it was given, and the container before the store.
    FakeShopifyStore store;
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Bar");
    QString gin = store.addProduct("Kestrel Gin", {"30.00"});
    QString ginVariant = store.product(gin).variantIds[0];
    std::unique_ptr<state::ProviderContainer> container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{state::overrideWithValue(shopifyClientProvider, makeClient())});
    std::unique_ptr<OrderTile> tile;
};

// Takes the fulfil button through both answers to its question: rejecting sends nothing,
// confirming sends one mutation that asks for the customer to be notified and then reads the order
// again.
TEST_F(OrderTileTest, AShippedOrderIsFulfilledWithTheCustomerToldAfterItsConfirmation)
{
    const QString id = addOrder();
    open(id, false);
    // A closed tile has no body widget at all, as opposed to a hidden one; pressing the header
    // makes it.
    EXPECT_EQ(tile->findChild<QWidget*>("orderBody"), nullptr);
    EXPECT_EQ(labels(), (QStringList{"PAID", "UNFULFILLED"}));
    EXPECT_EQ(tile->findChild<ui::ClampedLabel*>("orderSummary")->fullText(), "01/06/2025  ·  ann@example.com  ·  GBP 45.00  ·  Shop");
    tile->findChild<QPushButton*>("orderHeader")->click();
    EXPECT_TRUE(tile->findChild<QWidget*>("orderBody")->isVisible());
    auto* restock = tile->findChild<ui::AddToRestockButton*>();
    ASSERT_NE(restock, nullptr);
    EXPECT_EQ(restock->variantId(), ginVariant);
    EXPECT_EQ(restock->source(), RestockSource::orders);
    EXPECT_EQ(restock->reason(), RestockReason::picking);
    EXPECT_EQ(restock->quantity(), 2);
    EXPECT_EQ(tile->button(OrderTile::markingReady), nullptr) << "not a pick-up";
    EXPECT_EQ(tile->button(OrderTile::releasing), nullptr) << "nothing on hold";

    tile->button(OrderTile::fulfilling)->click();
    auto* box = qobject_cast<QMessageBox*>(tile->openDialog());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "This will mark the order as fulfilled in Shopify and notify the customer.");
    box->reject();
    // Something that should not happen cannot be waited for, so events run for a moment to give a
    // stray request the chance to show up in the log.
    QTest::qWait(20);
    EXPECT_TRUE(store.operations().isEmpty()) << "cancelled: nothing sent";

    tile->button(OrderTile::fulfilling)->click();
    confirm("Fulfil #1001?");
    EXPECT_EQ(mutations(), QStringList{"FulfillOrder"});
    // The cancelled press sent nothing and the log was cleared on opening, so the first body is
    // the fulfilment request itself.
    EXPECT_TRUE(store.graphqlBodies().first().value("variables").toObject().value("fulfillment").toObject().value("notifyCustomer").toBool());
    EXPECT_TRUE(reloaded());
    EXPECT_EQ(store.fulfillmentOrder(firstFulfillmentOrder(id)).status, "CLOSED");
    EXPECT_TRUE(messages().isEmpty()) << "no message on success";
}

// Follows a pick-up through its two steps. Marking it ready notifies the customer and adds a tag;
// collecting fulfils the order without a notification and removes the tag. Each later step needs a
// newly opened tile, because labels and buttons follow the tags that were read.
TEST_F(OrderTileTest, APickupIsMarkedReadyThenCollectedWithoutAnotherEmail)
{
    const QString id = addOrder({}, "PICK_UP");
    open(id);
    EXPECT_EQ(labels(), (QStringList{"PAID", "UNFULFILLED", "Collect in shop"}));
    EXPECT_EQ(tile->button(OrderTile::fulfilling)->text(), "Mark Collected");
    EXPECT_EQ(tile->button(OrderTile::markingReady)->text(), "Mark Ready to Collect");
    tile->button(OrderTile::markingReady)->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(mutations(), (QStringList{"ReadyForPickup", "AddTag"}));
    EXPECT_TRUE(reloaded());
    EXPECT_EQ(messages(), QStringList{"Marked ready to collect — customer notified."});

    open(id);
    EXPECT_EQ(labels().last(), "Ready to collect");
    EXPECT_EQ(tile->button(OrderTile::markingReady)->text(), "Ready to Collect ✓");
    EXPECT_FALSE(tile->button(OrderTile::markingReady)->isEnabled());
    tile->button(OrderTile::fulfilling)->click();
    confirm("Mark #1001 collected?");
    EXPECT_EQ(mutations(), (QStringList{"FulfillOrder", "RemoveTag"}));
    // A missing field also reads as false, so this holds whether the flag is sent as false or left
    // out.
    EXPECT_FALSE(store.graphqlBodies().first().value("variables").toObject().value("fulfillment").toObject().value("notifyCustomer").toBool());
    EXPECT_FALSE(store.order(id).tags.contains("ready-to-collect"));
    open(id);
    EXPECT_EQ(labels(), (QStringList{"PAID", "FULFILLED"})) << "collected: no collect label";
}

TEST_F(OrderTileTest, TheShelfTagIsAddedAndTakenOffAgain)
{
    const QString id = addOrder();
    open(id);
    EXPECT_EQ(tile->button(OrderTile::shelf)->text(), "Taken Off Shelf");
    tile->button(OrderTile::shelf)->click();
    // Has to be checked straight after the click, before any events run and the action can finish.
    EXPECT_TRUE(tile->isBusy(OrderTile::shelf));
    ASSERT_TRUE(idle());
    EXPECT_EQ(mutations(), QStringList{"AddTag"});
    EXPECT_EQ(store.order(id).tags, QStringList{"shelf-picked"});
    open(id);
    EXPECT_EQ(tile->button(OrderTile::shelf)->text(), "Off Shelf ✓");
    // The same button now does the opposite, because this tile was built from an order that
    // already carries the tag.
    tile->button(OrderTile::shelf)->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(mutations(), QStringList{"RemoveTag"});
    EXPECT_TRUE(store.order(id).tags.isEmpty());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(OrderTileTest, MovesGoOneAtATimeAndAFailedSecondLeavesTheFirstMoved)
{
    const QString id = addOrder();
    // The first fulfilment order stays at the shop and the second stands at the bar, which gives
    // the two locations in the label.
    const QString second = splitTo(id, bar);
    store.stock(store.variant(ginVariant).itemId, bar, 5);
    open(id);
    EXPECT_EQ(labels().last(), "SPLIT · 2 locations");

    tile->button(OrderTile::changingLocation)->click();
    EXPECT_EQ(messages(), QStringList{"No locations available."}) << "the first press starts loading them";
    EXPECT_EQ(tile->openDialog(), nullptr);
    // The failed press above has set the locations loading; pressing again before they arrive
    // would not open the dialog.
    ASSERT_TRUE(processUntil([&] { return container->notifier(locationsProvider).state().hasValue(); }));

    tile->button(OrderTile::changingLocation)->click();
    auto* dialog = tile->openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Change Location — #1001");
    auto* choice = dialog->findChild<QComboBox*>("newLocation");
    auto* move = dialog->findChild<QPushButton*>("moveButton");
    EXPECT_FALSE(move->isEnabled()) << "nothing chosen yet";
    EXPECT_EQ(choice->count(), 2) << "the order's own location is offered too";
    // Skipping one match lets the first move through and refuses the second. The first fulfilment
    // order therefore goes from the shop to the bar, while the second is refused and stays at the
    // bar, where the split had put it.
    store.inject({.kind = Fault::Kind::UserErrors, .match = "MoveFulfillmentOrder", .messages = {"Location is inactive"}, .skip = 1});
    // The second entry is the bar, as the location checks below show. A choice has to be made
    // before the click, since the button is disabled until then.
    choice->setCurrentIndex(1);
    move->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(mutations(), (QStringList{"MoveFulfillmentOrder", "MoveFulfillmentOrder"}));
    EXPECT_EQ(store.fulfillmentOrder(firstFulfillmentOrder(id)).locationId, bar) << "the first stays moved";
    EXPECT_EQ(store.fulfillmentOrder(second).locationId, bar);
    EXPECT_EQ(messages().last(), "Move failed: Move failed: Location is inactive");
    EXPECT_FALSE(reloaded()) << "a failure stops before the reload";
}

TEST_F(OrderTileTest, AHoldIsReleasedAfterItsConfirmation)
{
    const QString id = addOrder();
    const QString fo = firstFulfillmentOrder(id);
    // Places the hold through the API directly, so that the tile opens on an order already held.
    // The note and the date come back joined as "Tasting event — 14/06/2025".
    test::await(ShopifyOrdersApi(makeClient()).holdFulfillmentOrder(fo, QString("Tasting event"), QDate(2025, 6, 14)));
    open(id);
    EXPECT_EQ(tile->findChild<QLabel*>("holdNotes")->text(), "On hold: Tasting event — 14/06/2025");
    EXPECT_EQ(tile->button(OrderTile::fulfilling), nullptr) << "nothing open: no action row";
    tile->button(OrderTile::releasing)->click();
    confirm("Release hold on #1001?");
    EXPECT_EQ(mutations(), QStringList{"ReleaseFulfillmentOrderHold"});
    EXPECT_EQ(store.fulfillmentOrder(fo).status, "OPEN");
    EXPECT_EQ(messages(), QStringList{"Hold released on #1001"});

    // A refusal is shown after the action's words.
    open(id);
    // The tile was opened again first because a held order offers no action row; with the hold
    // released, the shelf button is there to press.
    store.inject({.kind = Fault::Kind::UserErrors, .match = "AddTag", .messages = {"Order is closed"}});
    tile->button(OrderTile::shelf)->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(messages().last(), "Tag update failed: Tag add failed: Order is closed");
}

TEST_F(OrderTileTest, AListedOrderIsReadWholeWhenOpenedAndAFailedReadIsTriedAgain)
{
    const QString id = addOrder();
    store.order(id).shippingAddress = QJsonObject{{"name", "Ann Lee"}, {"address1", "1 High St"}};
    // Taken from the list query and not from read(), because only a list-only order makes the tile
    // fetch the rest. An empty result would give a default order, which the next assertion is
    // there to catch.
    const ShopifyOrder listed = test::await(ShopifyOrdersApi(makeClient()).getListOrders(1)).value(0);
    ASSERT_TRUE(listed.listOnly);
    tile = std::make_unique<OrderTile>(*container, listed, false);
    tile->show();
    EXPECT_EQ(tile->findChild<ui::ClampedLabel*>("orderSummary")->fullText(), "01/06/2025  ·  Ann Lee  ·  GBP 45.00  ·  Shop");

    // Set after the listing, so that the failure falls on the tile's own read of the whole order.
    // The later attempt succeeds, so it is spent by one request.
    store.inject({Fault::Kind::GraphqlErrors, "GetOrder", 500, {"Internal error"}});
    tile->findChild<QPushButton*>("orderHeader")->click();
    auto* waiting = tile->findChild<QLabel*>("orderBodyLoading");
    ASSERT_NE(waiting, nullptr);
    // The loading label is reused for the error, so the pointer found above is watched until its
    // text changes.
    ASSERT_TRUE(processUntil([&] { return waiting->text() == "The order could not be read: Internal error"; }))
        << waiting->text().toStdString();
    EXPECT_EQ(tile->findChild<QWidget*>("orderBody"), nullptr);

    // The first press closes the tile and the second opens it again, which starts another read.
    tile->findChild<QPushButton*>("orderHeader")->click();
    tile->findChild<QPushButton*>("orderHeader")->click();
    ASSERT_TRUE(processUntil([&] { return tile->findChild<QWidget*>("orderBody") != nullptr; }));
    EXPECT_TRUE(tile->findChild<QWidget*>("orderBody")->isVisible());
    EXPECT_EQ(tile->findChild<QLabel*>("orderBodyLoading"), nullptr);
    EXPECT_FALSE(tile->order().listOnly);
    ASSERT_NE(tile->findChild<ui::AddToRestockButton*>(), nullptr);
    EXPECT_EQ(tile->findChild<ui::AddToRestockButton*>()->variantId(), ginVariant);
    QStringList values;
    for (const QLabel* value : tile->findChildren<QLabel*>("infoValue"))
        values.append(value->text());
    // The address is shown as one value with its parts on separate lines, and it is on the tile
    // only after the whole order has been read.
    EXPECT_TRUE(values.contains("Ann Lee\n1 High St")) << values.join(" | ").toStdString();
}

TEST_F(OrderTileTest, WithoutAStoreConnectionNoActionStarts)
{
    const QString id = addOrder();
    // read() makes its own client, so the order is a real one even though the tile's container
    // will have none.
    const ShopifyOrder order = read(id);
    // Replaced before the tile is built, because a tile works with the container it was given.
    container = std::make_unique<state::ProviderContainer>(
        std::vector<state::ProviderOverride>{state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    tile = std::make_unique<OrderTile>(*container, order, true);
    tile->show();
    store.clearLog();
    tile->button(OrderTile::shelf)->click();
    tile->button(OrderTile::changingLocation)->click();
    EXPECT_EQ(tile->openDialog(), nullptr);
    tile->button(OrderTile::fulfilling)->click();
    // The question is still asked without a connection; it is the confirmed action that goes no
    // further.
    tile->findChild<QMessageBox*>("orderConfirm")->findChild<QPushButton*>("confirmButton")->click();
    QTest::qWait(50);
    EXPECT_TRUE(store.operations().isEmpty());
    // Pressing for the locations is silent here, unlike the first press with a connection, which
    // reports that none are available.
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
