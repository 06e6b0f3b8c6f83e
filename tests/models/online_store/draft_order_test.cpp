/*
 * Checks how a DraftOrder is read from the store's node JSON and written back. fromJson fills in
 * defaults for absent keys, flattens the nested money and variant objects, and throws Error when
 * an id or a quantity cannot be used. toJson writes the same nesting plus two underscore keys for
 * what the store's shape lacks, so one reader serves both forms.
 */
#include "models/online_store/draft_order.h"
#include "platform/error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Malformed text gives an empty object here rather than a failure, so the JSON in each test has to
// be well formed for its result to mean anything.
QJsonObject parsed(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(DraftOrderRecord, ReadsTheStoresNodeShape)
{
    const DraftOrder order = DraftOrder::fromJson(parsed(R"({
        "id": "gid://shopify/DraftOrder/7", "name": "#D7", "status": "COMPLETED", "tags": ["pos-sale"],
        "customAttributes": [{"key": "staff_name", "value": "Ann"}, {"key": "tab_name", "value": "Table 4"},
                             {"key": "tab_name", "value": "Later"}],
        "totalPriceSet": {"shopMoney": {"amount": "31.50", "currencyCode": "EUR"}},
        "lineItems": {"nodes": [
            {"id": "gid://shopify/DraftOrderLineItem/1", "title": "Gin", "quantity": 2,
             "variant": {"id": "gid://shopify/ProductVariant/9"},
             "originalUnitPriceSet": {"shopMoney": {"amount": "12.5", "currencyCode": "GBP"}}},
            {"id": "gid://shopify/DraftOrderLineItem/2", "variant": null,
             "originalUnitPriceSet": {"shopMoney": {"amount": "n/a"}}}]}})"));
    EXPECT_EQ(order.id, "gid://shopify/DraftOrder/7");
    EXPECT_EQ(order.name, "#D7");
    EXPECT_EQ(order.tabName, "Table 4"); // the first tab_name attribute
    EXPECT_EQ(order.status, "COMPLETED");
    EXPECT_DOUBLE_EQ(order.totalPrice, 31.5);
    EXPECT_EQ(order.currencyCode, "EUR");
    EXPECT_FALSE(order.isLocal());
    ASSERT_EQ(order.lineItems.size(), 2);
    EXPECT_EQ(order.lineItems[0],
        (DraftOrderLineItem{"gid://shopify/DraftOrderLineItem/1", "Gin", 2, "gid://shopify/ProductVariant/9", 12.5,
            "GBP", std::nullopt}));
    // The second line names no currency and gets GBP, not the EUR of the order's total. A missing
    // quantity reads as 1, and the amount n/a reads as 0.
    EXPECT_EQ(order.lineItems[1],
        (DraftOrderLineItem{"gid://shopify/DraftOrderLineItem/2", "", 1, std::nullopt, 0, "GBP", std::nullopt}));
}

TEST(DraftOrderRecord, DefaultsOfAMinimalNode)
{
    const DraftOrder order = DraftOrder::fromJson(parsed(R"({"id": "gid://shopify/DraftOrder/1"})"));
    EXPECT_EQ(order.name, "");
    EXPECT_EQ(order.tabName, std::nullopt);
    EXPECT_EQ(order.status, "OPEN");
    EXPECT_TRUE(order.lineItems.isEmpty());
    EXPECT_EQ(order.totalPrice, 0);
    EXPECT_EQ(order.currencyCode, "GBP");
}

TEST(DraftOrderRecord, EachReadFromTheStoreDrawsANewLocalIdThatWithLocalIdRestores)
{
    const QJsonObject node = parsed(R"({"id": "gid://shopify/DraftOrder/1"})");
    const DraftOrder first = DraftOrder::fromJson(node);
    const DraftOrder second = DraftOrder::fromJson(node);
    // 36 characters is the length of a UUID with hyphens and without braces.
    EXPECT_EQ(first.localId.size(), 36);
    EXPECT_NE(first.localId, second.localId);
    EXPECT_EQ(second.withLocalId(first.localId), first);
}

TEST(DraftOrderRecord, WrittenFormReadsBackAndCarriesOneTabName)
{
    DraftOrder tab{"local-1", "local-1", "", "Bar 2", "OPEN", {}, 12.5, "GBP"};
    tab.lineItems = {{"pending", "Negroni", 3, "gid://shopify/ProductVariant/4", 12.5, "GBP", "gid://shopify/Location/2"},
        {"pending", "Crisps", 1, std::nullopt, 1.2, "GBP", std::nullopt}};
    EXPECT_TRUE(tab.isLocal());
    const QJsonObject json = tab.toJson();
    EXPECT_EQ(json.value("_localId").toString(), "local-1");
    EXPECT_EQ(json.value("customAttributes").toArray(),
        (QJsonArray{QJsonObject{{"key", "tab_name"}, {"value", "Bar 2"}}}));
    EXPECT_EQ(json.value("totalPriceSet").toObject().value("shopMoney").toObject().value("amount"), "12.50");
    const QJsonArray lines = json.value("lineItems").toObject().value("nodes").toArray();
    EXPECT_EQ(lines[0].toObject(), parsed(R"({"id": "pending", "title": "Negroni", "quantity": 3,
        "variant": {"id": "gid://shopify/ProductVariant/4"},
        "originalUnitPriceSet": {"shopMoney": {"amount": "12.50", "currencyCode": "GBP"}},
        "_sourceLocationId": "gid://shopify/Location/2"})"));
    // Values that are not set are left out as keys instead of being written as null.
    EXPECT_FALSE(lines[1].toObject().contains("variant"));
    EXPECT_FALSE(lines[1].toObject().contains("_sourceLocationId"));
    // The total is kept as given, not worked out again from the lines: 3 at 12.50 and 1 at 1.20
    // make 38.70, yet 12.5 comes back. The written _localId spares the read from drawing a new id.
    EXPECT_EQ(DraftOrder::fromJson(json), tab);

    tab.tabName.reset();
    EXPECT_EQ(tab.toJson().value("customAttributes").toArray(), QJsonArray());
}

TEST(DraftOrderRecord, UnreadableNodesFailTheWholeRead)
{
    // A quantity that is absent defaults to 1, but one that is present must be a whole JSON
    // number, so 2.5, the text 2 and null each fail. A bad line fails the order instead of being
    // skipped.
    const char* rows[] = {
        R"({"name": "#D1"})",
        R"({"id": 7})",
        R"({"id": "d", "lineItems": {"nodes": [{"title": "no id"}]}})",
        R"({"id": "d", "lineItems": {"nodes": [{"id": "l", "quantity": 2.5}]}})",
        R"({"id": "d", "lineItems": {"nodes": [{"id": "l", "quantity": "2"}]}})",
        R"({"id": "d", "lineItems": {"nodes": [{"id": "l", "quantity": null}]}})",
    };
    for (const char* row : rows)
        EXPECT_THROW(DraftOrder::fromJson(parsed(row)), Error) << row;
}

} // namespace
