/*
 * Checks that a receipt is summed up by location and by product from one list, leaving out
 * quantities that are not positive.
 */
#include "models/purchasing/receipt_summary.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(ReceiptSummary, GroupsByLocationSortedByNameAndKeepsTheReceiptOrder)
{
    // Counts the calls to the name lookup, since l1 and l3 each occur more than once in the
    // receipts.
    int lookups = 0;
    const auto name = [&lookups](const QString& id) {
        ++lookups;
        return id == "l1" ? QStringLiteral("shop") : id == "l2" ? QStringLiteral("Bar") : QStringLiteral("Cellar");
    };
    // The 0 and the -1 are ignored, not added or subtracted: 6 + 2 + 3 + 1 gives 12.
    const QList<ReceivedProduct> receipts{
        {{{"l1", 6}, {"l2", 0}, {"l1", 2}}, "Gin"},
        {{{"l3", -1}}, "Nothing arrived"},
        {{{"l2", 3}, {"l3", 1}}, "Rum"},
    };
    const ReceiptSummary summary = summariseReceipt(receipts, name);

    EXPECT_EQ(lookups, 3) << "each location is named once";
    EXPECT_EQ(summary.totalQty, 12);
    const QList<ReceiptLocation> locations{{"l2", "Bar"}, {"l3", "Cellar"}, {"l1", "shop"}};
    EXPECT_EQ(summary.locations, locations);
    ASSERT_EQ(summary.groups.size(), 3);
    EXPECT_EQ(summary.groups[0], (LocationGroup{"Bar", {{"Rum", 3}}, 3}));
    // A location group keeps both Gin entries apart in receipt order, while the product view
    // further down merges them into 8.
    EXPECT_EQ(summary.groups[2], (LocationGroup{"shop", {{"Gin", 6}, {"Gin", 2}}, 8}));
    ASSERT_EQ(summary.products.size(), 2) << "a product that received nothing is left out";
    EXPECT_EQ(summary.products[0], (ReceiptProduct{{{"l1", 8}}, "Gin", 8}));
    EXPECT_EQ(summary.products[1], (ReceiptProduct{{{"l2", 3}, {"l3", 1}}, "Rum", 4}));
    EXPECT_EQ(summary.totalsByLocation, (QMap<QString, qint64>{{"l1", 8}, {"l2", 3}, {"l3", 1}}));
}

} // namespace
