#include "utils/online_store/sold_quantities.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(SoldQuantitiesTest, LinesCountUnderTheirSkuAndTheirVariant)
{
    const auto line = [](qint64 quantity, std::optional<QString> sku, std::optional<QString> variant) {
        OrderLineItem item;
        item.quantity = quantity;
        item.sku = std::move(sku);
        item.variantId = std::move(variant);
        return item;
    };
    ShopifyOrder first;
    first.lineItems = {line(2, QStringLiteral("GIN"), QStringLiteral("v1")), line(1, {}, QStringLiteral("v2")),
        line(5, QString(), QString()), line(4, {}, {})};
    ShopifyOrder second;
    second.lineItems = {line(3, QStringLiteral("GIN"), QStringLiteral("v1"))};
    const SoldTally tally = tallySoldQuantities({first, second});
    EXPECT_EQ(tally.bySku, (QHash<QString, qint64>{{"GIN", 5}}));
    EXPECT_EQ(tally.byVariantId, (QHash<QString, qint64>{{"v1", 5}, {"v2", 1}}));

    EXPECT_EQ(tally.soldOf(QStringLiteral("GIN"), QStringLiteral("other")), 5);
    EXPECT_EQ(tally.soldOf(QStringLiteral("NONE"), QStringLiteral("v2")), 1);
    EXPECT_EQ(tally.soldOf(QString(), QStringLiteral("v2")), 1);
    EXPECT_EQ(tally.soldOf({}, QStringLiteral("v9")), 0);
    EXPECT_EQ(tallySoldQuantities({}), SoldTally());
}
