/*
 * Checks the queue entries that ask for a new price label after a product is added or its price
 * changes. Both factories are tested on the entry they build and on its trip through toMap and
 * fromMap. The last test reads a sparse map to separate the fields that have defaults from those
 * an entry cannot do without.
 */
#include "models/pricing/price_label_change.h"

#include "platform/error.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Passed in as the current time, so changedAt can be compared exactly, down to the 250
// milliseconds.
const QDateTime kLabelNow(QDate(2026, 3, 6), QTime(21, 5, 7, 250));

TEST(PriceLabelChange, ANewProductsEntryIsPendingUnconfirmedAndWrittenWithoutItsEmptyParts)
{
    const PriceLabelChange label = PriceLabelChange::createForNewProduct(
        "Brindle's Bar - Glen Example 2.5cl", "gid://shopify/Product/1", "gid://shopify/ProductVariant/2", "", "Brindle's Bar", 5.5, kLabelNow);
    EXPECT_FALSE(QUuid::fromString(label.id).isNull());
    // A new product has no earlier price, so the old one is 0. The entry also starts unconfirmed,
    // unlike one made for a price change.
    EXPECT_EQ(label.oldPrice, 0);
    EXPECT_EQ(label.newPrice, 5.5);
    EXPECT_EQ(label.priceMode, PriceUpdateMode::sellAtRrp);
    EXPECT_EQ(label.currency, "GBP");
    EXPECT_EQ(label.changedAt, kLabelNow);
    EXPECT_FALSE(label.digitalConfirmed);
    EXPECT_EQ(label.labelStatus, PriceLabelStatus::pending);
    EXPECT_TRUE(label.isNewProduct);
    EXPECT_FALSE(label.variantTitle);

    const QVariantMap map = label.toMap();
    EXPECT_FALSE(map.contains("variantTitle"));
    EXPECT_FALSE(map.contains("labelAcknowledgedAt"));
    EXPECT_EQ(map["isNewProduct"], true);
    EXPECT_EQ(map["changedAt"], "2026-03-06T21:05:07.250");
    EXPECT_EQ(map["priceMode"], "sellAtRrp");
    // Equality after reading shows that the keys left out above come back as empty values.
    EXPECT_EQ(PriceLabelChange::fromMap(map), label);

    PriceLabelChange ordinary = label;
    // A false flag is not written, and the last test shows that a missing key reads as false, so
    // the two agree.
    ordinary.isNewProduct = false;
    EXPECT_FALSE(ordinary.toMap().contains("isNewProduct"));
}

TEST(PriceLabelChange, APriceChangesEntryIsPendingConfirmedAndReadsBackAsWritten)
{
    // The empty first argument is the supplier id; it is still written, as the key list below
    // shows.
    const PriceLabelChange label = PriceLabelChange::create("", "Cost Comparison", "gid://shopify/Product/1",
        "gid://shopify/ProductVariant/2", "Gin", 20, 22.5, PriceUpdateMode::compareAtRrp, kLabelNow, "70cl");
    EXPECT_FALSE(QUuid::fromString(label.id).isNull());
    EXPECT_TRUE(label.digitalConfirmed);
    EXPECT_FALSE(label.isNewProduct);
    EXPECT_EQ(label.labelStatus, PriceLabelStatus::pending);
    const QVariantMap map = label.toMap();
    // The keys come out sorted, and the exact list makes an extra or a lost key fail.
    EXPECT_EQ(map.keys(), (QStringList{"changedAt", "currency", "digitalConfirmed", "id", "labelStatus", "newPrice",
                              "oldPrice", "priceMode", "productName", "shopifyProductId", "shopifyVariantId",
                              "supplierId", "supplierName", "variantTitle"}));
    EXPECT_EQ(map["priceMode"], "compareAtRrp");

    PriceLabelChange acknowledged = label;
    acknowledged.labelStatus = PriceLabelStatus::acknowledged;
    // A day and a millisecond after changedAt, so reading one time in place of the other would
    // break the equality.
    acknowledged.labelAcknowledgedAt = kLabelNow.addMSecs(1).addDays(1);
    EXPECT_EQ(acknowledged.toMap()["labelStatus"], "acknowledged");
    EXPECT_EQ(PriceLabelChange::fromMap(acknowledged.toMap()), acknowledged);
}

TEST(PriceLabelChange, MissingOrUnknownFieldsReadAsTheirDefaultsAndWrongOnesFail)
{
    // Currency, digitalConfirmed and isNewProduct are missing and take GBP, true and false. The
    // unknown mode and status fall back to sellAtRrp and pending, the null time counts as absent,
    // and whole-number prices read as doubles.
    const QVariantMap bare{{"id", "a"}, {"supplierId", ""}, {"supplierName", "S"}, {"shopifyProductId", "p"},
        {"shopifyVariantId", "v"}, {"productName", "n"}, {"oldPrice", qint64(20)}, {"newPrice", qint64(25)},
        {"changedAt", "2026-03-06T21:05:07.250"}, {"priceMode", "halfPrice"}, {"labelStatus", "printed"},
        {"labelAcknowledgedAt", QVariant::fromValue(nullptr)}};
    const PriceLabelChange read = PriceLabelChange::fromMap(bare);
    EXPECT_EQ(read.newPrice, 25.0);
    EXPECT_EQ(read.priceMode, PriceUpdateMode::sellAtRrp);
    EXPECT_EQ(read.currency, "GBP");
    EXPECT_TRUE(read.digitalConfirmed);
    EXPECT_EQ(read.labelStatus, PriceLabelStatus::pending);
    EXPECT_FALSE(read.labelAcknowledgedAt);
    EXPECT_FALSE(read.isNewProduct);

    // The first entry spells out the pair type for the others. Price, time and product name have
    // no fallback: text for a price, an unreadable time or an empty name each fail.
    for (const auto& [key, wrong] : {std::pair<QString, QVariant>{"newPrice", "25"}, {"changedAt", "yesterday"},
             {"productName", QVariant()}}) {
        SCOPED_TRACE(key.toStdString());
        // A fresh copy for each round keeps one wrong value from hiding the effect of the next.
        QVariantMap broken = bare;
        broken[key] = wrong;
        EXPECT_THROW(PriceLabelChange::fromMap(broken), Error);
    }
}

} // namespace
