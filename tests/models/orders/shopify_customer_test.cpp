/*
 * Checks how a customer node becomes a ShopifyCustomer, and where the reader gives way. The id and
 * the creation time are required, and a node without a usable one throws Error. The order count,
 * address and last order are read leniently, falling back to 0 or to no value.
 */
#include "models/orders/shopify_customer.h"
#include "platform/error.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QJsonObject node(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(ShopifyCustomer, AMinimalNodeTakesTheDefaults)
{
    // The time carries an offset of one hour, so 00:30 on 29 March becomes 23:30 UTC on the 28th.
    const ShopifyCustomer c = ShopifyCustomer::fromJson(node(R"({"id":"gid://shopify/Customer/7","createdAt":"2026-03-29T00:30:00+01:00"})"));
    EXPECT_EQ(c.id, "gid://shopify/Customer/7");
    EXPECT_EQ(c.displayName, "");
    EXPECT_EQ(c.email, std::nullopt);
    EXPECT_EQ(c.phone, std::nullopt);
    EXPECT_EQ(c.numberOfOrders, 0);
    EXPECT_EQ(c.amountSpent, "0.00");
    EXPECT_EQ(c.currencyCode, "GBP");
    EXPECT_EQ(c.createdAt, QDateTime(QDate(2026, 3, 28), QTime(23, 30), Qt::UTC));
    // QDateTime compares instants, so the equality above would also pass for a local time; the
    // time spec needs its own check.
    EXPECT_EQ(c.createdAt.timeSpec(), Qt::UTC);
    EXPECT_EQ(c.lastOrderAt, std::nullopt);
    EXPECT_EQ(c.defaultAddress, std::nullopt);
    EXPECT_TRUE(c.tags.isEmpty());
}

TEST(ShopifyCustomer, CountsAddressesAndLastOrdersAreReadLeniently)
{
    struct Row {
        const char* name;
        const char* extra;
        qint64 orders;
        std::optional<QString> address;
        bool lastOrder;
    };
    // Empty parts are skipped before joining, so the address is "Leith, Scotland" with no leading
    // comma.
    const Row rows[] = {
        {"the count as the store sends it, text", R"("numberOfOrders":"12")", 12, std::nullopt, false},
        {"a count that is no number", R"("numberOfOrders":"many")", 0, std::nullopt, false},
        {"empty and absent parts are left out",
            R"("defaultAddress":{"address1":"","city":"Leith","country":"Scotland"})", 0, "Leith, Scotland", false},
        {"an address of empty parts is none", R"("defaultAddress":{"address1":"","city":null})", 0, std::nullopt,
            false},
        {"a last order with a time", R"("lastOrder":{"processedAt":"2026-01-02T10:00:00Z"})", 0, std::nullopt, true},
        {"a last order whose time does not parse", R"("lastOrder":{"processedAt":"yesterday"})", 0, std::nullopt,
            false},
    };
    for (const Row& row : rows) {
        // The row's text follows a comma, so it must hold at least one member for the JSON to
        // parse.
        const QByteArray json = QByteArray(R"({"id":"gid://shopify/Customer/1","createdAt":"2026-01-01T00:00:00Z",)")
            + row.extra + "}";
        const ShopifyCustomer c = ShopifyCustomer::fromJson(QJsonDocument::fromJson(json).object());
        EXPECT_EQ(c.numberOfOrders, row.orders) << row.name;
        EXPECT_EQ(c.defaultAddress, row.address) << row.name;
        EXPECT_EQ(c.lastOrderAt.has_value(), row.lastOrder) << row.name;
    }
}

TEST(ShopifyCustomer, ANodeWithoutItsIdOrCreationTimeCannotBeRead)
{
    // The number 42 is not turned into text for the id, and "1 January" throws here although a bad
    // last-order time is dropped.
    const char* unreadable[] = {
        R"({"createdAt":"2026-01-01T00:00:00Z"})",
        R"({"id":42,"createdAt":"2026-01-01T00:00:00Z"})",
        R"({"id":"gid://shopify/Customer/1"})",
        R"({"id":"gid://shopify/Customer/1","createdAt":"1 January"})",
    };
    for (const char* json : unreadable)
        EXPECT_THROW(ShopifyCustomer::fromJson(node(json)), Error) << json;
}

} // namespace
