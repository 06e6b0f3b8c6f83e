/*
 * Checks that a price change record gets its own id and that its map holds the optional details
 * only when they were given.
 */
#include "models/pricing/price_change_audit.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(PriceChangeAudit, ARecordHasANewIdAndItsKeysInOrderWithTheOptionalOnesOnlyWhenGiven)
{
    const QDateTime now(QDate(2026, 3, 6), QTime(21, 5, 7, 250));
    // The trailing details argument is omitted here, which is what leaves the three optional keys
    // out of the map.
    const PriceChangeAudit bare = PriceChangeAudit::create("overstock-2026-03-06T21:05:07.250", "promotion",
        "Promotion (overstock)", "gid://shopify/ProductVariant/2", "Gin", PriceChangeType::sellPrice, 24, 21.5, now);
    EXPECT_FALSE(QUuid::fromString(bare.id).isNull());
    const QVariantMap map = bare.toMap();
    EXPECT_EQ(map["changeType"], "sellPrice");
    // The old value was passed as the integer 24 but is held as a double.
    EXPECT_EQ(map["oldValue"], 24.0);
    EXPECT_EQ(map["newValue"], 21.5);
    EXPECT_EQ(map["currency"], "GBP");
    EXPECT_EQ(map["changedAt"], "2026-03-06T21:05:07.250");
    for (const char* absent : {"variantTitle", "invoiceFileName", "changedByEmail"})
        EXPECT_FALSE(map.contains(absent)) << absent;

    // The braces fill variant title, file name and email in that order.
    const PriceChangeAudit full = PriceChangeAudit::create("s", "sup-1", "Northern Spirits", "v", "Gin",
        PriceChangeType::costPrice, 10, 11, now, {"70cl", "invoice.pdf", "ann@example.com"});
    EXPECT_EQ(full.toMap()["changeType"], "costPrice");
    EXPECT_EQ(full.toMap()["invoiceFileName"], "invoice.pdf");
    EXPECT_NE(full.id, bare.id);
}

} // namespace
