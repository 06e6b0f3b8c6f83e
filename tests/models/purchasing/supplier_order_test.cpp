/*
 * Checks supplier orders as stored records, then the rules for receiving one into stock. Orders
 * are read from maps built by two helpers, which start from a valid record and overwrite single
 * values. That way a test shows which faults fall back to a default and which make the order
 * unreadable. The receiving tests cover the choice of location and the key that identifies an
 * order's receipt.
 */
#include "models/purchasing/supplier_order.h"
#include "utils/purchasing/order_receiving.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QDateTime kMade(QDate(2025, 3, 5), QTime(9, 30));

// Values in changes replace the defaults or add keys but cannot take a key away, so tests for
// missing fields remove it themselves.
QVariantMap storedLine(QVariantMap changes = {})
{
    QVariantMap line{{"shopifyVariantId", "gid://shopify/ProductVariant/1"}, {"productName", "Gin"}, {"casesOrdered", 2},
        {"unitPrice", 90.0}, {"packSize", 6}};
    line.insert(changes);
    return line;
}

QVariantMap storedOrder(QVariantMap changes = {})
{
    QVariantMap order{{"id", "o1"}, {"supplierId", "s1"}, {"status", "sent"}, {"createdAt", "2025-03-05T09:30:00.000"},
        {"lines", QVariantList{storedLine()}}};
    order.insert(changes);
    return order;
}

TEST(SupplierOrderRecord, LinesCountBottlesAndPounds)
{
    struct Case {
        int cases;
        double price;
        int pack;
        double total;
        int bottles;
    };
    // The price is for one ordered unit, not a bottle: 2 cases at 90 cost 180 however many bottles
    // they hold, while a pack of 6 makes them 12 bottles.
    for (const Case& c : {Case{6, 20.0, 1, 120.0, 6}, Case{2, 90.0, 6, 180.0, 12}}) {
        const SupplierOrderLine line{std::nullopt, "v", "Gin", std::nullopt, std::nullopt, c.cases, c.price, c.pack};
        EXPECT_DOUBLE_EQ(line.lineTotal(), c.total);
        EXPECT_EQ(line.bottles(), c.bottles);
    }
    SupplierOrder order = SupplierOrder::create({}, "s1", kMade);
    EXPECT_EQ(order.totalCost(), 0);
    // An order without lines still writes the key, holding an empty list.
    EXPECT_EQ(order.toMap().value("lines"), QVariantList());
    order.lines = {{std::nullopt, "v", "Gin", std::nullopt, std::nullopt, 6, 20.0, 1},
        {std::nullopt, "w", "Rum", std::nullopt, std::nullopt, 2, 90.0, 6}};
    EXPECT_DOUBLE_EQ(order.totalCost(), 300.0);
}

TEST(SupplierOrderRecord, ReadsStoredOrdersByItsRules)
{
    // A fractional case count is cut, so 2.7 orders 2.
    EXPECT_EQ(SupplierOrder::fromMap(storedOrder({{"lines", QVariantList{storedLine({{"casesOrdered", 2.7}})}}})).lines[0].casesOrdered, 2);
    const SupplierOrderLine whole = SupplierOrder::fromMap(storedOrder({{"lines", QVariantList{storedLine({{"unitPrice", 12}})}}})).lines[0];
    EXPECT_EQ(whole.unitPrice, 12.0);
    // The empty QVariant stands for a record without the status key, which is removed below; both
    // an unknown and a missing status read as draft.
    for (const QVariant& status : {QVariant("lost"), QVariant()}) {
        QVariantMap map = storedOrder({{"status", status}});
        if (!status.isValid())
            map.remove("status");
        EXPECT_EQ(SupplierOrder::fromMap(map).status, SupplierOrderStatus::draft);
    }
    // An unreadable sent time only counts as not sent, while an unreadable createdAt, tested
    // below, fails the whole order.
    EXPECT_EQ(SupplierOrder::fromMap(storedOrder({{"sentAt", "not a date"}})).sentAt, std::nullopt);
    QVariantMap noLines = storedOrder();
    noLines.remove("lines");
    EXPECT_TRUE(SupplierOrder::fromMap(noLines).lines.isEmpty());

    // What a stored order cannot be read without.
    QList<QVariantMap> unreadable{storedOrder({{"createdAt", "someday"}}), storedOrder({{"id", QVariant()}})};
    // A line has no default for any of these five, and one incomplete line makes the order
    // unreadable.
    for (const char* key : {"shopifyVariantId", "productName", "casesOrdered", "unitPrice", "packSize"}) {
        QVariantMap line = storedLine();
        line.remove(key);
        unreadable.append(storedOrder({{"lines", QVariantList{line}}}));
    }
    for (const QVariantMap& map : unreadable)
        EXPECT_THROW(SupplierOrder::fromMap(map), std::exception);
}

TEST(SupplierOrderRecord, AStatusChangeKeepsTheRestAndRoundTrips)
{
    SupplierOrder order = SupplierOrder::fromMap(storedOrder({{"notes", "Ref 7"}, {"shopifyPurchaseOrderId", "po1"},
        {"shopifyPurchaseOrderName", "#PO1"}, {"sentAt", "2025-03-06T10:00:00.000"}, {"requestIds", QVariantList{"r1"}}}));
    EXPECT_EQ(order.requestIds, QStringList{"r1"});
    // Status and receipt time are set on a copy, leaving the original to compare the untouched
    // fields against.
    SupplierOrder received = order;
    received.status = SupplierOrderStatus::received;
    received.receivedAt = kMade.addDays(3);
    EXPECT_EQ(received.notes, order.notes);
    EXPECT_EQ(received.shopifyPurchaseOrderName, order.shopifyPurchaseOrderName);
    EXPECT_EQ(SupplierOrder::fromMap(received.toMap()), received);
}

TEST(OrderReceivingPlan, ChoosesWhereToReceive)
{
    const ShopifyLocation shop{"l1", "Shop", true}, bar{"l2", "Bar", true}, closed{"l3", "Old shop", false};
    struct Case {
        QList<ShopifyLocation> locations;
        QString defaultId;
        std::optional<QString> chosen;
        qsizetype offered;
    };
    // Only locations flagged active count. The closed default l3 is ignored, and with two left the
    // user must choose; an active default is taken at once; a single active location needs no
    // default. With no locations there is nothing to choose or offer.
    for (const Case& c : {Case{{closed, shop, bar}, "l3", std::nullopt, 2}, Case{{closed, shop, bar}, "l2", "l2", 0},
             Case{{closed, shop}, "", "l1", 0}, Case{{}, "l1", std::nullopt, 0}}) {
        const ReceivingLocation where = receivingLocationFor(c.locations, c.defaultId);
        EXPECT_EQ(where.chosen, c.chosen);
        EXPECT_EQ(where.toChooseFrom.size(), c.offered);
        // Guards first(), which must not be called on an empty list.
        if (c.offered > 0) {
            EXPECT_EQ(where.toChooseFrom.first().id, "l1");
        }
    }
    // The key depends only on the order id, so repeating a receipt for the same order gives the
    // same key.
    EXPECT_EQ(orderReceiptKey("o1"), orderReceiptKey("o1"));
    EXPECT_NE(orderReceiptKey("o1"), orderReceiptKey("o2"));
}

} // namespace
