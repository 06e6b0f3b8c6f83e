/*
 * Runs the tab and sale operations of `drafts` against a fake Shopify store and checks them from
 * two sides: the variables of the requests that went out, and the drafts, orders and stock the
 * store holds afterwards. A tab is a draft order that is created, changed, listed and then closed
 * at no value; a sale is a draft completed as paid, whose fulfilment orders are then moved to the
 * selling location and fulfilled. The request log and the fake's data last for a whole test, so
 * counts add up until clearLog(), and faults are injected just before the call they should hit.
 * Expected stock follows from the fixture's starting levels, 10 at the shop and the bar and 20 at
 * the warehouse.
 */
#include "services/bar/drafts_fixture.h"
#include "services/bar/unfulfilled_order_exception.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyData;
using ravelin::test::DraftsFixture;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using Fault = FakeShopifyStore::Fault;

namespace {

using DraftTuple = std::tuple<QString, QString, qint64>;

// Follows one fully filled-in tab in both directions: the options become the request's input, and
// the store's answer is parsed back into a DraftOrder. The two lines cover both shapes a line can
// take, one with a variant and one known only by its title.
TEST_F(DraftsFixture, ATabIsCreatedWithItsNameStaffCustomerDiscountAndLines)
{
    NewBarTabOptions options;
    // Pence here, but pounds in the request: 250 must arrive as 2.5 with the type FIXED_AMOUNT.
    options.appliedDiscountPence = 250;
    options.customerId = "gid://shopify/Customer/77";
    options.email = "ann@example.com";
    options.staffId = "u-1";
    options.staffName = "Ann";
    const DraftOrder tab = await(drafts->createBarTab("Table 4",
        {line(gin, "Kestrel Gin", 2, 32), DraftOrderLineItem{"pending", "Corkage", 1, std::nullopt, 12.5}}, options));

    const QJsonObject input = lastVariables("CreateBarTab").value("input").toObject();
    // JSON arrays compare in order, so this fixes the sequence of the attributes as well as their
    // content: tab name, staff name, staff id.
    EXPECT_EQ(input.value("customAttributes").toArray(),
        (QJsonArray{QJsonObject{{"key", "tab_name"}, {"value", "Table 4"}}, QJsonObject{{"key", "staff_name"}, {"value", "Ann"}},
            QJsonObject{{"key", "staff_id"}, {"value", "u-1"}}}));
    EXPECT_EQ(input.value("tags").toArray(), (QJsonArray{"bar-tab", "staff:Ann"}));
    EXPECT_EQ(input.value("customerId").toString(), "gid://shopify/Customer/77");
    // Both a customer id and an e-mail were given. A usable customer id wins and the e-mail is
    // left out of the input altogether.
    EXPECT_FALSE(input.contains("email"));
    EXPECT_EQ(input.value("appliedDiscount").toObject(),
        (QJsonObject{{"value", 2.5}, {"valueType", "FIXED_AMOUNT"}, {"title", "Discount"}}));
    // A variant line sends its price as a priceOverride with a currency and no title, while a line
    // without a variant sends its title and an originalUnitPrice. Both amounts are text with two
    // decimals, so 12.5 goes out as "12.50".
    EXPECT_EQ(input.value("lineItems").toArray(),
        (QJsonArray{QJsonObject{{"variantId", gin}, {"quantity", 2},
                        {"priceOverride", QJsonObject{{"amount", "32.00"}, {"currencyCode", "GBP"}}}},
            QJsonObject{{"title", "Corkage"}, {"quantity", 1}, {"originalUnitPrice", "12.50"}}}));

    // The answer is read back as the tab.
    EXPECT_FALSE(tab.id.isEmpty());
    EXPECT_FALSE(tab.isLocal());
    EXPECT_EQ(tab.tabName, "Table 4");
    EXPECT_EQ(tab.status, "OPEN");
    // Fatal on purpose: the checks below index into the list and must not run on a shorter one.
    ASSERT_EQ(tab.lineItems.size(), 2);
    EXPECT_EQ(tab.lineItems[0].variantId, gin);
    EXPECT_EQ(tab.lineItems[0].title, "Kestrel Gin");
    EXPECT_EQ(tab.lineItems[1].price, 12.5);
    // Two gins at 32 make 64, the corkage adds 12.50 and the discount takes off 2.50, which leaves
    // 74.
    EXPECT_DOUBLE_EQ(tab.totalPrice, 64 + 12.5 - 2.5);
}

// Compares the whole input, so a field sent as null or as empty text fails as surely as a wrong
// value. A tab created without lines sends no lineItems key either, unlike an update, where the
// empty list is sent explicitly.
TEST_F(DraftsFixture, ACreatedTabSendsOnlyWhatWasGiven)
{
    struct Row {
        const char* name;
        std::optional<QString> customerId;
        std::optional<QString> email;
        std::optional<QString> staffName;
        QJsonObject expected; // the input less its tab name
    };
    const QList<Row> rows{
        {"nothing given", {}, {}, {}, {{"tags", QJsonArray{"bar-tab"}}}},
        {"a customer id that is not a customer's sends the e-mail", "77", "ann@example.com", {},
            {{"tags", QJsonArray{"bar-tab"}}, {"email", "ann@example.com"}}},
        {"empty texts are not sent", "", "", "", {{"tags", QJsonArray{"bar-tab"}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewBarTabOptions options;
        options.customerId = row.customerId;
        options.email = row.email;
        options.staffName = row.staffName;
        await(drafts->createBarTab("Tab", {}, options));
        QJsonObject input = lastVariables("CreateBarTab").value("input").toObject();
        // take() also removes the attributes from the input, so the next line can compare what
        // remains as a whole. The two checks must stay in this order.
        EXPECT_EQ(input.take("customAttributes").toArray(), (QJsonArray{QJsonObject{{"key", "tab_name"}, {"value", "Tab"}}}));
        EXPECT_EQ(input, row.expected);
    }
}

// Takes tabs through their life after creation: new lines, a new name, emptying, listing and
// deletion. Each change must leave alone the parts of the draft it is not about.
TEST_F(DraftsFixture, ATabsLinesAreReplacedItsNameChangedAndOnlyOpenTabsListed)
{
    NewBarTabOptions options;
    options.staffName = "Ann";
    const DraftOrder tab = await(drafts->createBarTab("Table 4", {line(gin, "Kestrel Gin", 1, 32)}, options));
    const DraftOrder other = await(drafts->createBarTab("Table 9", {}));
    NewBarTabOptions sale;
    // These options carry a tag of their own, which marks the draft as a sale. It stays open in
    // the store, so the list further down has to tell it from the two tabs.
    sale.tags = {"pos-sale"};
    await(drafts->createBarTab("POS Sale", {line(gin, "Kestrel Gin", 1, 32)}, sale));

    // The new list takes the place of the old one and is not added to it: the gin is gone, and the
    // total is 3 × 4.50 plus 28.50, which is 42.
    const DraftOrder updated = await(drafts->updateBarTabItems(tab.id, {line(whisky, "Whisky", 3, 4.5), line(rum, "Rum", 1, 28.5)}));
    ASSERT_EQ(updated.lineItems.size(), 2);
    EXPECT_EQ(updated.lineItems[0].variantId, whisky);
    EXPECT_EQ(updated.lineItems[0].quantity, 3);
    EXPECT_DOUBLE_EQ(updated.totalPrice, 13.5 + 28.5);

    const DraftOrder renamed = await(drafts->renameBarTab(tab.id, "Window seat"));
    EXPECT_EQ(renamed.tabName, "Window seat");
    // Read from the store's data and not from the answer, so that an attribute lost in the store
    // cannot be hidden by what the service returns.
    EXPECT_EQ(store.data().draftOrders[tab.id].customAttributes,
        (QList<QPair<QString, QString>>{{"tab_name", "Window seat"}, {"staff_name", "Ann"}}))
        << "the staff attribute is kept";
    EXPECT_EQ(store.data().draftOrders[tab.id].tags, (QStringList{"bar-tab", "staff:Ann"}));

    // Emptying a tab sends an empty line list.
    EXPECT_TRUE(await(drafts->updateBarTabItems(other.id, {})).lineItems.isEmpty());
    // The comparison covers the entire input: an update of the lines sends nothing about tags or
    // attributes, and the empty array has to be there, since it is what clears the lines.
    EXPECT_EQ(lastVariables("UpdateBarTab").value("input").toObject(), (QJsonObject{{"lineItems", QJsonArray{}}}));

    QStringList listed;
    for (const DraftOrder& open : await(drafts->getOpenBarTabs()))
        listed.append(open.tabName.value_or("?"));
    // The renamed tab keeps its place ahead of the later one, and the open draft tagged pos-sale
    // does not appear.
    EXPECT_EQ(listed, (QStringList{"Window seat", "Table 9"}));

    await(drafts->deleteBarTab(other.id));
    EXPECT_FALSE(store.data().draftOrders.contains(other.id));
    // The store gives the same reason for both calls on the deleted draft; the text before the
    // colon comes from the operation that failed.
    EXPECT_EQ(failureOf(drafts->deleteBarTab(other.id)), "Failed to delete tab: Draft order does not exist");
    EXPECT_EQ(failureOf(drafts->renameBarTab(other.id, "x")), "Failed to rename tab: Draft order does not exist");
}

// Covers the limits of the list of tabs and its strictness: one malformed draft makes the whole
// call fail with a message naming the line, so a tab is not silently missing from the list.
TEST_F(DraftsFixture, AtMostFiftyOpenTabsAreListedWithAllTheirLinesAndAnUnreadableOneFailsTheList)
{
    store.setBudget(50'000, 1000); // sixty tabs written at once
    QList<DraftOrderLineItem> rounds;
    // The quantity doubles as the line's position, so the check on index 29 proves that the last
    // line arrived and that the order was kept.
    for (int i = 1; i <= 30; ++i)
        rounds.append(line(whisky, "Whisky", i, 4.5));
    await(drafts->createBarTab("Long table", rounds));
    for (int i = 0; i < 55; ++i)
        await(drafts->createBarTab(QStringLiteral("Tab %1").arg(i), {}));
    const QList<DraftOrder> tabs = await(drafts->getOpenBarTabs());
    ASSERT_EQ(tabs.size(), 50);
    EXPECT_EQ(tabs[0].lineItems.size(), 30);
    EXPECT_EQ(tabs[0].lineItems[29].quantity, 30);
    // 56 tabs exist and 50 are listed, oldest first. "Long table" is at index 0 and "Tab 0" at
    // index 1, so index 49 holds "Tab 48".
    EXPECT_EQ(tabs[49].tabName, "Tab 48");

    const QByteArray body = R"({"data":{"draftOrders":{"nodes":[{"id":"gid://shopify/DraftOrder/1","lineItems":{"nodes":[{"id":"x","quantity":1.5}]}}]}}})";
    // Replaces the answer to GetBarTabs with the body above, whose single line has a quantity of
    // 1.5. Rounding it would change what the customer owes, so the service has to refuse it.
    store.inject(Fault{Fault::Kind::Body, "GetBarTabs", 500, {}, false, body});
    EXPECT_EQ(failureOf(drafts->getOpenBarTabs()), "The draft order line x has a quantity that is not a whole number.");
}

// An update replaces the lines as a whole, so a tab that was read only in part would lose its
// remaining lines at the next change. The test therefore reads the tab through the list, changes
// one line and writes everything back.
TEST_F(DraftsFixture, ATabOfMoreThanAHundredLinesIsReadWholeSoAChangeKeepsEveryLine)
{
    store.setBudget(50'000, 1000);
    QList<DraftOrderLineItem> lines;
    // The numbered titles make a missing or repeated stretch of lines visible; "Round 150" at
    // index 149 shows that the end was reached.
    for (int i = 1; i <= 150; ++i)
        lines.append(DraftOrderLineItem{"pending", QStringLiteral("Round %1").arg(i), 1, std::nullopt, 4.5, "GBP", std::nullopt});
    const DraftOrder created = await(drafts->createBarTab("Long table", lines));
    ASSERT_EQ(created.lineItems.size(), 150);

    const QList<DraftOrder> listed = await(drafts->getOpenBarTabs());
    ASSERT_EQ(listed.size(), 1);
    ASSERT_EQ(listed[0].lineItems.size(), 150);
    EXPECT_EQ(listed[0].lineItems[149].title, "Round 150");

    // One more round on the first line: the lines are replaced whole, all 150 of them.
    QList<DraftOrderLineItem> changed = listed[0].lineItems;
    // copyWith(2) changes the quantity, as the check on the stored line below shows; the other 149
    // lines go back as they were read.
    changed[0] = changed[0].copyWith(2);
    const DraftOrder updated = await(drafts->updateBarTabItems(created.id, changed));
    EXPECT_EQ(updated.lineItems.size(), 150);
    EXPECT_EQ(store.data().draftOrders[created.id].lines.size(), 150);
    EXPECT_EQ(store.data().draftOrders[created.id].lines[0].quantity, 2);
    EXPECT_EQ(await(drafts->renameBarTab(created.id, "Longer table")).lineItems.size(), 150);
}

// Closing a tab this way still produces an order and takes the goods out of the bar's stock, but a
// discount of 100 percent brings its total to 0.00.
TEST_F(DraftsFixture, ATabClosedAtNoValueLeavesTheBarsStockWithoutRevenue)
{
    const DraftOrder tab = await(drafts->createBarTab("Staff drinks", {line(whisky, "Whisky", 2, 4.5)}));
    // The lines given here replace those on the draft: the rum was not on the tab when it was
    // created, yet one bottle leaves the bar's stock.
    const QString name = await(drafts->finaliseBarTab(tab.id, bar, {line(whisky, "Whisky", 2, 4.5), line(rum, "Rum", 1, 28.5)}));

    const QJsonObject input = lastVariables("ApplyPosDiscount").value("input").toObject();
    EXPECT_EQ(input.value("appliedDiscount").toObject(),
        (QJsonObject{{"value", 100.0}, {"valueType", "PERCENTAGE"}, {"title", "POS Payment"}}));
    EXPECT_EQ(input.value("lineItems").toArray()[0].toObject(),
        (QJsonObject{{"variantId", whisky}, {"quantity", 2}, {"requiresShipping", false},
            {"priceOverride", QJsonObject{{"amount", "4.50"}, {"currencyCode", "GBP"}}}}));
    const FakeShopifyData::Order& closed = order(store.data().draftOrders[tab.id].orderId);
    // The name returned is that of the order the draft turned into, not the name of the tab.
    EXPECT_EQ(name, closed.name);
    EXPECT_EQ(closed.totalPrice, "0.00");
    // Each tuple holds a fulfilment order's location, its status and a number that is 0 once its
    // goods have gone out. An order still waiting shows up as OPEN with a number above 0, as for
    // the gift card sold alone further down.
    EXPECT_EQ(fulfillmentOrders(closed.id), (QList<DraftTuple>{{"Brindle's Bar", "CLOSED", 0}}));
    // Stock at the bar starts at 10, so two whiskies leave 8 and one rum leaves 9. The warehouse
    // keeps its 20, although a fulfilment order can start there.
    EXPECT_EQ(onHand(whisky, bar), 8);
    EXPECT_EQ(onHand(rum, bar), 9);
    EXPECT_EQ(onHand(whisky, warehouse), 20);
    for (const QJsonObject& v : variablesOf("FulfillOrder"))
        EXPECT_FALSE(v.value("fulfillment").toObject().value("notifyCustomer").toBool());

    // Without lines only the discount is sent; without a location nothing is moved.
    const DraftOrder second = await(drafts->createBarTab("Spillage", {line(gin, "Gin", 1, 32)}));
    // Cleared so that the checks below see the second tab's requests alone and not those made for
    // the first.
    store.clearLog();
    await(drafts->finaliseBarTab(second.id));
    EXPECT_EQ(lastVariables("ApplyPosDiscount").value("input").toObject().keys(), QStringList{"appliedDiscount"});
    EXPECT_EQ(count("MoveFulfillmentOrder"), 0);
    // With no location given the goods still leave, but from the warehouse, where the store placed
    // the order.
    EXPECT_EQ(fulfillmentOrders(store.data().draftOrders[second.id].orderId), (QList<DraftTuple>{{"Warehouse", "CLOSED", 0}}));
}

// A sale from a single location needs no splitting: each fulfilment order that started elsewhere
// is moved whole, and then each one is fulfilled by its own request.
TEST_F(DraftsFixture, ASaleFromOneLocationIsCompletedAsPaidAndFulfilledThere)
{
    // The rum is stocked only at the shop, so the store starts one fulfilment order
    // there and one at the warehouse; both end at the shop.
    store.item(itemOf(rum)).levels[warehouse].active = false;
    const CompletedOrder sold = sell({line(gin, "Kestrel Gin", 2, 32), line(rum, "Harbour Rum", 1, 28.5),
                                         DraftOrderLineItem{"pending", "Engraving", 1, std::nullopt, 5}},
        shop);

    const FakeShopifyData::Order& paid = order(sold.id);
    EXPECT_EQ(sold.name, paid.name);
    EXPECT_EQ(paid.financialStatus, "PAID");
    EXPECT_EQ(paid.tags, QStringList{"pos-sale"});
    EXPECT_EQ(store.data().fulfillmentStatus(paid), "FULFILLED");
    EXPECT_EQ(fulfillmentOrders(sold.id), (QList<DraftTuple>{{"Shop", "CLOSED", 0}, {"Shop", "CLOSED", 0}}));
    // Two of the shop's 10 gins are gone. The warehouse keeps its 20 and must have nothing left
    // committed, because the move has to release what the order reserved there.
    EXPECT_EQ(onHand(gin, shop), 8);
    EXPECT_EQ(onHand(rum, shop), 9);
    EXPECT_EQ(onHand(gin, warehouse), 20);
    EXPECT_EQ(committed(gin, warehouse), 0);
    // The order already at the shop is not moved; the warehouse's is, and after the move
    // the orders are read again. The first read came with the completion.
    ASSERT_EQ(variablesOf("MoveFulfillmentOrder").size(), 1);
    EXPECT_EQ(variablesOf("MoveFulfillmentOrder")[0].value("newLocationId").toString(), shop);
    EXPECT_EQ(count("GetFulfillmentOrders"), 1);
    EXPECT_EQ(count("FulfillOrder"), 2);
    // Compares the value itself with false, so the field has to be present: a missing one would be
    // undefined, which does not equal false.
    for (const QJsonObject& v : variablesOf("FulfillOrder"))
        EXPECT_EQ(v.value("fulfillment").toObject().value("notifyCustomer"), false);
    // section('/', -1) takes what follows the last slash of the order's id, which is the part the
    // status page address uses.
    EXPECT_EQ(sold.statusPageUrl, QString("https://%1/orders/%2/authenticate").arg(store.domain(), sold.id.section('/', -1)));

    // A sale the store puts where it is sold is fulfilled without a move or a read.
    store.item(itemOf(gin)).levels[warehouse].active = false;
    store.clearLog();
    const CompletedOrder atShop = sell({line(gin, "Kestrel Gin", 1, 32)}, shop);
    // The exact sequence matters here. The completion already returned the fulfilment order at the
    // shop, so there is no GetFulfillmentOrders between the completion and the fulfilment.
    EXPECT_EQ(store.operations(), (QStringList{"CreateBarTab", "CompleteDraftOrder", "FulfillOrder"}));
    EXPECT_EQ(fulfillmentOrders(atShop.id), (QList<DraftTuple>{{"Shop", "CLOSED", 0}}));
}

// Lines of one sale can name different locations, which calls for a split by items before anything
// is fulfilled. The gin names the shop, the whisky the bar, and the engraving and the rum name
// none and so fall to the shop passed with the sale.
TEST_F(DraftsFixture, ShopAndBarLinesLeaveFromTheirOwnLocations)
{
    // All three lines start in one fulfilment order at the warehouse; a custom line goes
    // to the default location.
    const CompletedOrder sold = sell({line(gin, "Kestrel Gin", 2, 32, shop), line(whisky, "Brindle's Bar Whisky", 3, 4.5, bar),
                                         DraftOrderLineItem{"pending", "Engraving", 1, std::nullopt, 5}, line(rum, "Harbour Rum", 1, 28.5)},
        shop);

    EXPECT_EQ(order(sold.id).financialStatus, "PAID");
    EXPECT_EQ(store.data().fulfillmentStatus(order(sold.id)), "FULFILLED");
    EXPECT_EQ(onHand(gin, shop), 8);
    EXPECT_EQ(onHand(rum, shop), 9);
    EXPECT_EQ(onHand(whisky, bar), 7);
    // Wherever each line ended up, the warehouse where it started must show its full 20 on hand
    // and no reservation left over.
    for (const QString& v : {gin, rum, whisky}) {
        EXPECT_EQ(onHand(v, warehouse), 20);
        EXPECT_EQ(committed(v, warehouse), 0);
    }
    // The opposite check: no whisky was taken from the shop and no gin from the bar, as would
    // happen if the lines' locations were mixed up.
    EXPECT_EQ(onHand(whisky, shop), 10);
    EXPECT_EQ(onHand(gin, bar), 10);
    // The shop's lines move out first, which moves the original fulfilment order; the
    // bar's line stays behind in a new one, found by reading the orders again.
    const QList<QJsonObject> moves = variablesOf("MoveFOItems");
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].value("newLocationId").toString(), shop);
    // Gin, rum and engraving, the three lines for the shop. The whisky is then alone in what
    // remains, so that fulfilment order can be moved whole, without naming items.
    EXPECT_EQ(moves[0].value("items").toArray().size(), 3);
    EXPECT_EQ(count("GetFOsWithItems"), 1) << "the first round on the orders the completion gave";
    ASSERT_EQ(variablesOf("MoveFulfillmentOrder").size(), 1);
    EXPECT_EQ(variablesOf("MoveFulfillmentOrder")[0].value("newLocationId").toString(), bar);
    EXPECT_EQ(fulfillmentOrders(sold.id), (QList<DraftTuple>{{"Shop", "CLOSED", 0}, {"Brindle's Bar", "CLOSED", 0}}));
}

// Three sales show how a gift card is treated: alone it is paid for and left open, beside goods it
// is fulfilled with them, and in a split it is not among the items that are moved out.
TEST_F(DraftsFixture, GiftCardsAreFulfilledOnlyBesideOtherLines)
{
    const CompletedOrder cardOnly = sell({line(giftCard, "Kestrel Gift Card", 1, 25)}, shop);
    EXPECT_EQ(order(cardOnly.id).financialStatus, "PAID");
    EXPECT_EQ(fulfillmentOrders(cardOnly.id), (QList<DraftTuple>{{"Warehouse", "OPEN", 1}}));
    // The sum is 0 only if both counts are. The log is not cleared afterwards, so this check has
    // to come before the other sales.
    EXPECT_EQ(count("MoveFulfillmentOrder") + count("FulfillOrder"), 0);

    // The untracked card starts at the first location beside the warehouse's gin.
    const CompletedOrder mixed = sell({line(giftCard, "Kestrel Gift Card", 1, 25), line(gin, "Kestrel Gin", 1, 32)}, shop);
    EXPECT_EQ(fulfillmentOrders(mixed.id), (QList<DraftTuple>{{"Shop", "CLOSED", 0}}));
    EXPECT_EQ(onHand(gin, shop), 9);

    // In a sale from two locations the card is never split off: it goes with its
    // fulfilment order.
    const CompletedOrder split = sell({line(giftCard, "Kestrel Gift Card", 1, 25), line(gin, "Kestrel Gin", 1, 32, shop),
                                          line(whisky, "Whisky", 1, 4.5, bar)},
        shop);
    for (const QJsonObject& move : variablesOf("MoveFOItems")) {
        for (const QJsonValue& item : move.value("items").toArray())
            EXPECT_EQ(item.toObject().value("quantity"), 1);
        // Each move names a single item although the sale has three lines; had the card been moved
        // by item, one of the lists would be longer.
        EXPECT_EQ(move.value("items").toArray().size(), 1);
    }
    EXPECT_EQ(store.data().fulfillmentStatus(order(split.id)), "FULFILLED");
    EXPECT_EQ(onHand(whisky, bar), 9);
    // The second gin sold from the shop in this test: 10 went to 9 in the mixed sale and to 8
    // here.
    EXPECT_EQ(onHand(gin, shop), 8);
}

// An empty location, on the line or for the sale, means no preference. The goods are fulfilled
// where the store placed them, and no move may go out with an empty destination.
TEST_F(DraftsFixture, AnEmptyLocationMovesNothing)
{
    const CompletedOrder sold = sell({line(gin, "Kestrel Gin", 1, 32, "")}, "");
    EXPECT_EQ(count("MoveFulfillmentOrder") + count("MoveFOItems"), 0);
    EXPECT_EQ(fulfillmentOrders(sold.id), (QList<DraftTuple>{{"Warehouse", "CLOSED", 0}}));

    // A line without a location beside lines from the bar stays where the store put it.
    const CompletedOrder mixed = sell({line(gin, "Kestrel Gin", 1, 32), line(whisky, "Whisky", 1, 4.5, bar)}, "");
    for (const QString operation : {"MoveFulfillmentOrder", "MoveFOItems"}) {
        for (const QJsonObject& move : variablesOf(operation))
            EXPECT_FALSE(move.value("newLocationId").toString().isEmpty());
    }
    // The whisky's move takes the original fulfilment order to the bar, so that one is listed
    // first, and the gin stays at the warehouse in the new one.
    EXPECT_EQ(fulfillmentOrders(mixed.id), (QList<DraftTuple>{{"Brindle's Bar", "CLOSED", 0}, {"Warehouse", "CLOSED", 0}}));
}

// A completion that the store refuses has to stop everything after it: no order, no reservation
// and no fulfilment request, with the draft still open.
TEST_F(DraftsFixture, AFailedCompletionFulfilsNothing)
{
    NewBarTabOptions options;
    options.tags = {"pos-sale"};
    const DraftOrder draft = await(drafts->createBarTab("POS Sale", {line(gin, "Kestrel Gin", 1, 32)}, options));
    store.inject(Fault{Fault::Kind::UserErrors, "CompleteDraftOrder", 500, {"Gin is out of stock", "Payment declined"}});
    // Removes the draft's creation from the log, so that the list of operations below shows the
    // failed completion and nothing after it.
    store.clearLog();
    // Several errors from the store are joined with "; " behind a single prefix, so none of them
    // is lost.
    EXPECT_EQ(failureOf(drafts->completeDraftOrderWithPayment(draft.id, shop, {line(gin, "Kestrel Gin", 1, 32)})),
        "Failed to complete draft order as paid: Gin is out of stock; Payment declined");
    EXPECT_EQ(store.operations(), QStringList{"CompleteDraftOrder"});
    EXPECT_TRUE(store.data().orders.isEmpty());
    EXPECT_EQ(store.data().draftOrders[draft.id].status, "OPEN");
    EXPECT_EQ(committed(gin, warehouse), 0);
}

// Once the payment is taken, a failure can no longer be reported as a failed sale. It arrives as
// an exception of its own type carrying the order's id, its name and the reason, so the caller can
// tell that the money has been received.
TEST_F(DraftsFixture, AFulfilmentFailureAfterPaymentIsReportedAndTheOrderStaysPaid)
{
    struct Row {
        const char* name;
        // A function and not a prepared state, because each fault or stock change must take effect
        // only when its own row runs. Done while the table is built, all three would be in place
        // from the first row.
        std::function<void()> arrange;
        QList<DraftOrderLineItem> lines;
        QString message;
    };
    // The rows fail at different steps: the fulfilment, the move of a whole order, and the split.
    // The third needs two locations to get that far: its gin names the shop, and its whisky falls
    // to the bar.
    const QList<Row> rows{
        {"the fulfilment refused", [&] { store.inject(Fault{Fault::Kind::UserErrors, "FulfillOrder", 500, {"Location is inactive"}}); },
            {line(gin, "Kestrel Gin", 1, 32)}, "Fulfilment failed: Location is inactive"},
        {"the bar does not stock the line", [&] { store.item(itemOf(rum)).levels[bar].active = false; },
            {line(rum, "Harbour Rum", 1, 28.5)},
            "Failed to move fulfillment order: The destination location doesn't stock the requested inventory item."},
        {"the split refused", [&] { store.inject(Fault{Fault::Kind::UserErrors, "MoveFOItems", 500, {"Fulfillment order is locked"}}); },
            {line(gin, "Kestrel Gin", 1, 32, shop), line(whisky, "Whisky", 1, 4.5)}, "Failed to move FO items: Fulfillment order is locked"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        NewBarTabOptions options;
        options.tags = {"pos-sale"};
        const DraftOrder draft = await(drafts->createBarTab("POS Sale", row.lines, options));
        // Keeps a copy of the exception for the checks after the catch block. An exception of
        // another type is not caught here and fails the test.
        std::optional<UnfulfilledOrderException> failure;
        try {
            await(drafts->completeDraftOrderWithPayment(draft.id, bar, row.lines));
        } catch (const UnfulfilledOrderException& e) {
            failure = e;
        }
        // The call returned nothing, so the order's id comes from the store's own record of the
        // draft, independent of the id in the exception.
        const QString orderId = store.data().draftOrders[draft.id].orderId;
        ASSERT_FALSE(orderId.isEmpty());
        ASSERT_TRUE(failure.has_value()) << "the failure names the paid order";
        EXPECT_EQ(failure->reason(), row.message);
        EXPECT_EQ(failure->orderId(), orderId);
        EXPECT_EQ(failure->orderName(), order(orderId).name);
        EXPECT_EQ(failure->message(), "Order " + order(orderId).name + " is paid but not fulfilled: " + row.message);
        EXPECT_EQ(order(orderId).financialStatus, "PAID");
        EXPECT_EQ(store.data().fulfillmentStatus(order(orderId)), "UNFULFILLED");
    }
}

} // namespace

// A price above zero on a variant line is sent as an override; a price of zero is taken as no
// price given, and the store's catalogue price applies.
TEST_F(DraftsFixture, AVariantLinePricedHereKeepsItsPriceAndOneAtNothingTakesTheStores)
{
    const DraftOrder draft = await(drafts->createBarTab("POS Sale", {line(gin, "Kestrel Gin", 1, 30), line(rum, "", 2, 0)}));
    ASSERT_EQ(draft.lineItems.size(), 2);
    EXPECT_EQ(draft.lineItems[0].price, 30.0) << "the till's price, not the catalogue's 32.00";
    EXPECT_EQ(draft.lineItems[1].price, 28.5);
    // One gin at the given 30.00 and two rums at the catalogue's 28.50 make 87.
    EXPECT_EQ(draft.totalPrice, 87.0);
    const QJsonArray sent = lastVariables("CreateBarTab").value("input").toObject().value("lineItems").toArray();
    EXPECT_EQ(sent[0].toObject().value("priceOverride").toObject(), (QJsonObject{{"amount", "30.00"}, {"currencyCode", "GBP"}}));
    EXPECT_FALSE(sent[1].toObject().contains("priceOverride"));
}
