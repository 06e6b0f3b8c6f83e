/*
 * Checks how ShopifyOrder turns a store order node into flat fields, and how its methods answer
 * questions from those fields. Several tests start from minimal(), swap in a key using with(), and
 * read the node through ShopifyOrder::fromJson; the rule tests for online sales and staff names
 * set fields directly. Bad input is handled in two ways: a missing required key or a wrong JSON
 * type throws Error with a message, while money text that does not parse counts as zero.
 */
#include "models/online_store/shopify_order.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Checks the parse so that a typo in a test's JSON shows up as such. It uses EXPECT because ASSERT
// returns without a value, which a function returning an object cannot do.
QJsonObject json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

QJsonObject minimal() { return json(R"({"id": "gid://shopify/Order/1", "name": "#1001", "createdAt": "2026-03-01T09:30:00Z"})"); }

// Takes the node by value, so the caller's object stays as it was, and insert replaces a value
// already under the key. Calls nest to set several keys.
QJsonObject with(QJsonObject node, const QString& key, const QJsonValue& value)
{
    node.insert(key, value);
    return node;
}

// Gives the message of the Error, or the marker (read) when nothing was thrown, so a node that
// reads by mistake shows up as a text mismatch.
QString failureOf(const QJsonObject& node)
{
    try {
        ShopifyOrder::fromJson(node);
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(read)");
}

TEST(ShopifyOrder, ANodeWithOnlyItsRequiredKeysReadsWithEveryDefault)
{
    const ShopifyOrder order = ShopifyOrder::fromJson(minimal());
    EXPECT_EQ(order.id, "gid://shopify/Order/1");
    EXPECT_EQ(order.name, "#1001");
    EXPECT_EQ(order.createdAt, QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    // QDateTime equality compares moments, not how they are expressed, so the UTC form needs a
    // check of its own.
    EXPECT_EQ(order.createdAt.timeSpec(), Qt::UTC);
    // Comparing with a default-built order also covers the fields not named below: a default in
    // the reader that differs from the one in the struct fails here.
    ShopifyOrder expected;
    expected.id = order.id;
    expected.name = order.name;
    expected.createdAt = order.createdAt;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(order.totalPrice, "0.00");
    EXPECT_EQ(order.currencyCode, "GBP");
    EXPECT_FALSE(order.isOnlineSale());
    EXPECT_FALSE(order.fulfillmentLocationLabel());
    EXPECT_FALSE(order.salesperson());
}

TEST(ShopifyOrder, AFullOrderNodeReadsEveryField)
{
    const ShopifyOrder order = ShopifyOrder::fromJson(json(R"({
        "id": "gid://shopify/Order/7", "name": "#1007", "email": "ann@example.com",
        "createdAt": "2026-03-01T10:15:30.250+01:00", "note": "Leave by the door", "closed": true,
        "tags": ["staff:  Ann Lee ", "shelf-picked"],
        "displayFinancialStatus": "PAID", "displayFulfillmentStatus": "UNFULFILLED",
        "totalPriceSet": {"shopMoney": {"amount": "64.95", "currencyCode": "EUR"}},
        "totalRefundedSet": {"shopMoney": {"amount": "4.50"}},
        "paymentGatewayNames": ["gift_card", "shopify_payments"],
        "transactions": [
            {"gateway": "Gift_Card", "kind": "sale", "status": "success", "amountSet": {"shopMoney": {"amount": "10.00"}}},
            {"gateway": "gift_card", "kind": "CAPTURE", "status": "SUCCESS", "amountSet": {"shopMoney": {"amount": "2.50"}}},
            {"gateway": "gift_card", "kind": "REFUND", "status": "SUCCESS", "amountSet": {"shopMoney": {"amount": "1.00"}}},
            {"gateway": "gift_card", "kind": "SALE", "status": "FAILURE", "amountSet": {"shopMoney": {"amount": "7.00"}}},
            {"gateway": "shopify_payments", "kind": "SALE", "status": "SUCCESS", "amountSet": {"shopMoney": {"amount": "52.45"}}}],
        "lineItems": {"nodes": [
            {"title": "Kestrel Gin", "quantity": 2, "variantTitle": "70cl", "isGiftCard": false,
             "variant": {"id": "gid://shopify/ProductVariant/1", "sku": "KG70", "price": "30.00"},
             "product": {"productType": "Gin"},
             "discountAllocations": [{"allocatedAmountSet": {"shopMoney": {"amount": "3.00"}}},
                                     {"allocatedAmountSet": {"shopMoney": {"amount": "2.00"}}}]},
            {"title": "Engraving", "quantity": 1, "variant": null, "product": null, "discountAllocations": []}]},
        "channelInformation": {"channelDefinition": {"handle": "online_store"}, "app": {"title": "Online Store"}},
        "shippingAddress": {"name": "Ann Lee", "address1": "1 High St", "address2": "", "city": "York",
                            "province": null, "country": "United Kingdom", "zip": "YO1 1AA", "phone": "+44 1904 000000"},
        "billingAddress": {"address1": "", "city": "", "country": ""},
        "shippingLines": {"nodes": [{"title": "Royal Mail", "originalPriceSet": {"shopMoney": {"amount": "4.95", "currencyCode": "GBP"}}},
                                    {"title": "Second", "originalPriceSet": {"shopMoney": {"amount": "9.00"}}}]},
        "fulfillments": [],
        "fulfillmentOrders": {"nodes": [
            {"id": "gid://shopify/FulfillmentOrder/1", "status": "open",
             "assignedLocation": {"name": "Shop", "location": {"id": "gid://shopify/Location/1"}},
             "deliveryMethod": {"methodType": "SHIPPING"}, "fulfillmentHolds": [],
             "lineItems": {"nodes": [{"lineItem": {"variant": {"id": "gid://shopify/ProductVariant/1"}}},
                                     {"lineItem": {"variant": null}}]}},
            {"id": "gid://shopify/FulfillmentOrder/2", "status": "CLOSED",
             "assignedLocation": {"name": "Warehouse", "location": {"id": "gid://shopify/Location/2"}}},
            {"id": "gid://shopify/FulfillmentOrder/3", "status": "IN_PROGRESS",
             "assignedLocation": {"name": "Shop", "location": null}}]}
    })"));
    EXPECT_EQ(order.email, "ann@example.com");
    // 10:15:30.250 at an offset of +01:00 is 09:15:30.250 in UTC; the milliseconds are kept.
    EXPECT_EQ(order.createdAt, QDateTime(QDate(2026, 3, 1), QTime(9, 15, 30, 250), Qt::UTC));
    EXPECT_EQ(order.note, "Leave by the door");
    EXPECT_TRUE(order.closed);
    EXPECT_EQ(order.totalPrice, "64.95");
    EXPECT_EQ(order.currencyCode, "EUR");
    EXPECT_DOUBLE_EQ(order.totalRefunded, 4.5);
    EXPECT_EQ(order.paymentGatewayNames, (QStringList{"gift_card", "shopify_payments"}));
    // 10.00 and 2.50 make 12.50. The refund of 1.00 is not taken off, the failed 7.00 and the
    // other gateway's 52.45 stay out, and Gift_Card, sale and success match despite their letter
    // case.
    EXPECT_DOUBLE_EQ(order.giftCardPaid, 12.5); // successful gift-card sales and captures only

    ASSERT_EQ(order.lineItems.size(), 2);
    const OrderLineItem& gin = order.lineItems[0];
    EXPECT_EQ(gin.sku, "KG70");
    EXPECT_EQ(gin.price, "30.00");
    EXPECT_EQ(gin.variantTitle, "70cl");
    EXPECT_EQ(gin.productType, "Gin");
    EXPECT_EQ(gin.variantId, "gid://shopify/ProductVariant/1");
    // The two allocations, 3.00 and 2.00, add up to 5.00. The gross value is 2 times 30.00, before
    // that discount.
    EXPECT_DOUBLE_EQ(gin.discountAllocated, 5.0);
    EXPECT_DOUBLE_EQ(gin.grossLineValue(), 60.0);
    const OrderLineItem& engraving = order.lineItems[1];
    // A null variant and a null product leave the fields drawn from them at their defaults, and a
    // line without a price has a gross value of 0.
    EXPECT_EQ(engraving, (OrderLineItem{"Engraving", 1}));
    EXPECT_DOUBLE_EQ(engraving.grossLineValue(), 0.0);

    EXPECT_EQ(order.shippingName, "Ann Lee");
    EXPECT_EQ(order.shippingPhone, "+44 1904 000000");
    // Empty and null parts are skipped, so address2 and province leave no stray commas, and the
    // postcode stands before the country.
    EXPECT_EQ(order.shippingAddressLine, "1 High St, York, YO1 1AA, United Kingdom");
    EXPECT_TRUE(order.hasShippingAddress);
    EXPECT_FALSE(order.billingAddressLine); // every part empty
    // The first shipping line gives both method and price: 4.95, not the 13.95 of the two
    // together.
    EXPECT_EQ(order.shippingMethod, "Royal Mail");
    EXPECT_EQ(order.shippingPrice, "4.95");

    // Open at the shop, closed at the warehouse, in progress at the shop.
    EXPECT_EQ(order.fulfillmentLocationName, "Shop");
    EXPECT_EQ(order.fulfillmentLocationNames, QStringList{"Shop"});
    EXPECT_EQ(order.fulfillmentLocationLabel(), "Shop");
    EXPECT_TRUE(order.isFulfilledAt("Shop"));
    EXPECT_FALSE(order.isFulfilledAt("Warehouse"));
    // The lowercase status open counts like OPEN, and the third id is kept although its location
    // is null.
    EXPECT_EQ(order.openFulfillmentOrderIds,
        (QStringList{"gid://shopify/FulfillmentOrder/1", "gid://shopify/FulfillmentOrder/3"}));
    EXPECT_TRUE(order.onHoldFulfillmentOrderIds.isEmpty());
    EXPECT_EQ(order.deliveryMethodType, "SHIPPING");
    // The third fulfilment order is in progress but names no delivery method; progress alone does
    // not make a pick-up.
    EXPECT_FALSE(order.pickupInProgress);
    // The fulfilment order without a location id is dropped.
    EXPECT_EQ(order.locationVariants,
        (QList<LocationVariants>{{"gid://shopify/Location/1", {"gid://shopify/ProductVariant/1"}},
            {"gid://shopify/Location/2", {}}}));

    EXPECT_EQ(order.channelHandle, "online_store");
    EXPECT_EQ(order.channelAppTitle, "Online Store");
    EXPECT_EQ(order.salesperson(), "Ann Lee");
    EXPECT_TRUE(order.isShelfPicked());
    EXPECT_FALSE(order.isReadyToCollect());
}

TEST(ShopifyOrder, FulfilmentLocationsHoldsAndPickupFollowTheFulfilmentOrders)
{
    // Every fulfilment order closed: the fulfilment made at B names the order.
    const ShopifyOrder closed = ShopifyOrder::fromJson(with(with(minimal(), "fulfillments",
        json(R"({"a": [{"location": {"name": "Bar"}}]})")["a"]), "fulfillmentOrders", json(R"({"nodes": [
            {"id": "fo1", "status": "CLOSED", "assignedLocation": {"name": "Shop"}},
            {"id": "fo2", "status": "CANCELLED", "assignedLocation": {"name": "Shop"}}]})")));
    // Both fulfilment orders are assigned to Shop, but neither is open, so the name comes from the
    // fulfillments list instead.
    EXPECT_EQ(closed.fulfillmentLocationName, "Bar");
    EXPECT_EQ(closed.fulfillmentLocationNames, QStringList{"Bar"});
    EXPECT_TRUE(closed.isFulfilledAt("Bar"));
    EXPECT_TRUE(closed.openFulfillmentOrderIds.isEmpty());

    // Two locations open: the label joins them; the first hold's empty note is none.
    const ShopifyOrder held = ShopifyOrder::fromJson(with(minimal(), "fulfillmentOrders", json(R"({"nodes": [
        {"id": "fo1", "status": "ON_HOLD", "assignedLocation": {"name": "Shop"}, "fulfillmentHolds": [{"reasonNotes": ""}]},
        {"id": "fo2", "status": "ON_HOLD", "assignedLocation": {"name": "Bar"}, "fulfillmentHolds": [{"reasonNotes": "Later"}]},
        {"id": "fo3", "status": "SCHEDULED", "assignedLocation": {"name": ""}}]})")));
    EXPECT_EQ(held.fulfillmentLocationLabel(), "Shop + Bar");
    EXPECT_EQ(held.onHoldFulfillmentOrderIds, (QStringList{"fo1", "fo2"}));
    // The search for a reason stops at the first hold; the note Later on the second order is not
    // used in its place.
    EXPECT_FALSE(held.holdReason);

    const ShopifyOrder noted = ShopifyOrder::fromJson(with(minimal(), "fulfillmentOrders", json(R"({"nodes": [
        {"id": "fo1", "status": "OPEN"},
        {"id": "fo2", "status": "ON_HOLD", "fulfillmentHolds": [{"reasonNotes": "Tasting event \u2014 05/03/2026"}, {"reasonNotes": "x"}]}]})")));
    // fo1 has no hold and is passed over, and the second note x is ignored. The JSON parser
    // decodes the dash in the raw string above, the C++ compiler decodes it here.
    EXPECT_EQ(noted.holdReason, "Tasting event \u2014 05/03/2026");

    // A pick-up being prepared is ready to collect; the tag says so too.
    const ShopifyOrder pickup = ShopifyOrder::fromJson(with(minimal(), "fulfillmentOrders",
        json(R"({"nodes": [{"id": "fo1", "status": "in_progress", "deliveryMethod": {"methodType": "PICK_UP"}}]})")));
    EXPECT_TRUE(pickup.pickupInProgress);
    EXPECT_TRUE(pickup.isCollectInShop());
    EXPECT_TRUE(pickup.isReadyToCollect());
    EXPECT_TRUE(ShopifyOrder::fromJson(with(minimal(), "tags", QJsonArray{"ready-to-collect"})).isReadyToCollect());
    // This tag is matched with its exact letter case, unlike the staff: prefix.
    EXPECT_FALSE(ShopifyOrder::fromJson(with(minimal(), "tags", QJsonArray{"Ready-To-Collect"})).isReadyToCollect());
}

// The result is optional, and callers must keep no value apart from an empty set: the first
// excludes no line, the second excludes all of them.
TEST(ShopifyOrder, VariantsAtALocationSayWhichLinesLeaveIt)
{
    EXPECT_FALSE(ShopifyOrder::fromJson(minimal()).variantsAtLocation("loc1")); // nothing known: every line counts
    const ShopifyOrder order = ShopifyOrder::fromJson(with(minimal(), "fulfillmentOrders", json(R"({"nodes": [
        {"id": "fo1", "status": "OPEN", "assignedLocation": {"location": {"id": "loc1"}},
         "lineItems": {"nodes": [{"lineItem": {"variant": {"id": "v1"}}}]}},
        {"id": "fo2", "status": "CLOSED", "assignedLocation": {"location": {"id": "loc1"}},
         "lineItems": {"nodes": [{"lineItem": {"variant": {"id": "v2"}}}]}},
        {"id": "fo3", "status": "OPEN", "assignedLocation": {"location": {"id": "loc2"}},
         "lineItems": {"nodes": [{"lineItem": {"variant": {"id": "v3"}}}]}}]})")));
    // The closed fulfilment order counts too, so v2 is in the set beside v1, while v3 belongs to
    // loc2.
    EXPECT_EQ(order.variantsAtLocation("loc1"), (QSet<QString>{"v1", "v2"}));
    EXPECT_EQ(order.variantsAtLocation("elsewhere"), QSet<QString>()); // ships from elsewhere: no line counts
}

// The rules run in this order: channel handle, app title, pick-up, shipping address. With the
// handle online_store, for example, the app title Point of Sale no longer matters.
TEST(ShopifyOrder, OnlineSaleTakesTheFirstRuleThatApplies)
{
    struct Row {
        const char* name;
        const char* handle;
        const char* app;
        bool pickup;
        bool shipping;
        bool online;
    };
    // Shopify POINT OF SALE shows that the title is searched for the words, ignoring case. Kestrel
    // Till matches neither name and falls through to the shipping address, which is absent.
    const Row rows[] = {
        {"online store handle", "online_store", "Point of Sale", false, false, true},
        {"point of sale handle", "point_of_sale", "Online Store", false, true, false},
        {"point of sale app", nullptr, "Shopify POINT OF SALE", false, true, false},
        {"online store app before pick-up", nullptr, "ONLINE Store", true, false, true},
        {"pick-up without an app", nullptr, nullptr, true, true, false},
        {"shipping address decides", nullptr, nullptr, false, true, true},
        {"no shipping address", nullptr, "Kestrel Till", false, false, false},
    };
    for (const Row& row : rows) {
        ShopifyOrder order;
        if (row.handle)
            order.channelHandle = QString::fromLatin1(row.handle);
        if (row.app)
            order.channelAppTitle = QString::fromLatin1(row.app);
        if (row.pickup)
            order.deliveryMethodType = QStringLiteral("PICK_UP");
        order.hasShippingAddress = row.shipping;
        EXPECT_EQ(order.isOnlineSale(), row.online) << row.name;
    }
}

// A tag whose name is blank after trimming is passed over, so the first row gets to its third tag.
// Without the colon, staffroom and staff are no staff tags. Of two names the earlier wins: ann,
// not Cy.
TEST(ShopifyOrder, TheSalespersonIsTheFirstStaffTagWithAName)
{
    struct Row {
        QStringList tags;
        std::optional<QString> salesperson;
    };
    const Row rows[] = {
        {{"staff:", "staff:   ", "STAFF: Bo Ray "}, "Bo Ray"},
        {{"pos-sale", "Staff:ann", "staff:Cy"}, "ann"},
        {{"staffroom", "staff"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Row& row : rows) {
        ShopifyOrder order;
        order.tags = row.tags;
        EXPECT_EQ(order.salesperson(), row.salesperson) << row.tags.join(u',').toStdString();
    }
}

// The message names the order once its id is known; without one it says only "an order". Failures
// inside a line say "an order line" and leave the order id out.
TEST(ShopifyOrder, ANodeThatCannotBeReadFailsWithItsReason)
{
    struct Row {
        QJsonObject node;
        const char* message;
    };
    QJsonObject noId = minimal();
    noId.remove("id");
    QJsonObject noName = minimal();
    noName.remove("name");
    // createdAt can fail in two ways: yesterday is text but no time, and 20260301 is not text. A
    // line's quantity is required, and text is not converted, so "2" fails like 1.5.
    const Row rows[] = {
        {noId, "Cannot read an order: \"id\" is missing"},
        {noName, "Cannot read order gid://shopify/Order/1: \"name\" is missing"},
        {with(minimal(), "createdAt", "yesterday"), "Cannot read order gid://shopify/Order/1: \"createdAt\" is not an ISO-8601 time"},
        {with(minimal(), "createdAt", 20260301), "Cannot read order gid://shopify/Order/1: \"createdAt\" is not text"},
        {with(minimal(), "tags", "vip"), "Cannot read order gid://shopify/Order/1: \"tags\" is not a list"},
        {with(minimal(), "closed", "yes"), "Cannot read order gid://shopify/Order/1: \"closed\" is not true or false"},
        {with(minimal(), "lineItems", json(R"({"nodes": [{"quantity": 1}]})")), "Cannot read an order line: \"title\" is missing"},
        {with(minimal(), "lineItems", json(R"({"nodes": [{"title": "Gin", "quantity": "2"}]})")),
            "Cannot read an order line: \"quantity\" is not a whole number"},
        {with(minimal(), "lineItems", json(R"({"nodes": [{"title": "Gin", "quantity": 1.5}]})")),
            "Cannot read an order line: \"quantity\" is not a whole number"},
        {with(minimal(), "lineItems", json(R"({"nodes": [{"title": "Gin"}]})")), "Cannot read an order line: \"quantity\" is missing"},
        {with(minimal(), "fulfillmentOrders", json(R"({"nodes": [7]})")),
            "Cannot read order gid://shopify/Order/1: \"fulfillmentOrders\" holds something that is not an object"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(failureOf(row.node), row.message);
}

// The text has to be a number as a whole: 1,234.50 gives 0, not 1 or 1234.5. Qt's own number
// parsing accepts nan, so a parse that succeeds is not enough to rule it out.
TEST(ShopifyOrder, MoneyThatIsAbsentOrDoesNotParseCountsAsZero)
{
    EXPECT_DOUBLE_EQ(poundsOf(std::nullopt), 0);
    EXPECT_DOUBLE_EQ(poundsOf(QStringLiteral("")), 0);
    EXPECT_DOUBLE_EQ(poundsOf(QStringLiteral("n/a")), 0);
    EXPECT_DOUBLE_EQ(poundsOf(QStringLiteral("1,234.50")), 0);
    EXPECT_DOUBLE_EQ(poundsOf(QStringLiteral("nan")), 0);
    EXPECT_DOUBLE_EQ(poundsOf(QStringLiteral("-4.20")), -4.2);
    // The same holds inside a read: an amount that is text but no number does not fail the order.
    const ShopifyOrder order = ShopifyOrder::fromJson(
        with(minimal(), "totalRefundedSet", json(R"({"shopMoney": {"amount": "lots"}})")));
    EXPECT_DOUBLE_EQ(order.totalRefunded, 0);
}

} // namespace
