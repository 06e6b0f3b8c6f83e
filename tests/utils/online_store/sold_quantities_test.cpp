/*
 * Checks the count of units sold per SKU and per variant over a list of orders. Lines can be
 * counted by their texts or by number keys that an OrderLineKeys object gives an order beforehand,
 * and both ways must answer soldOf alike. Keys are used only where they fit the order and the
 * object passed to the tally; other lines fall back to their texts.
 */
#include "utils/online_store/sold_quantities.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The SKU and variant are optional so that a line can have an empty text or none at all.
OrderLineItem soldLine(qint64 quantity, std::optional<QString> sku, std::optional<QString> variant)
{
    OrderLineItem item;
    item.quantity = quantity;
    item.sku = std::move(sku);
    item.variantId = std::move(variant);
    return item;
}

} // namespace

TEST(SoldQuantitiesTest, LinesCountUnderTheirSkuAndTheirVariant)
{
    ShopifyOrder first;
    // The last two lines, one with empty texts and one with none, add nothing to either table.
    first.lineItems = {soldLine(2, QStringLiteral("GIN"), QStringLiteral("v1")), soldLine(1, {}, QStringLiteral("v2")),
        soldLine(5, QString(), QString()), soldLine(4, {}, {})};
    ShopifyOrder second;
    second.lineItems = {soldLine(3, QStringLiteral("GIN"), QStringLiteral("v1"))};
    const SoldTally tally = tallySoldQuantities({first, second});
    EXPECT_EQ(tally.bySku, (QHash<QString, qint64>{{"GIN", 5}}));
    EXPECT_EQ(tally.byVariantId, (QHash<QString, qint64>{{"v1", 5}, {"v2", 1}}));

    // The SKU answers first, even when the variant is unknown. Only when the SKU is missing, empty
    // or not in the tally does the variant answer, and 0 is the result when neither is known.
    EXPECT_EQ(tally.soldOf(QStringLiteral("GIN"), QStringLiteral("other")), 5);
    EXPECT_EQ(tally.soldOf(QStringLiteral("NONE"), QStringLiteral("v2")), 1);
    EXPECT_EQ(tally.soldOf(QString(), QStringLiteral("v2")), 1);
    EXPECT_EQ(tally.soldOf({}, QStringLiteral("v9")), 0);
    EXPECT_EQ(tallySoldQuantities({}), SoldTally());
}

TEST(SoldQuantitiesTest, LinesReadWithKeysCountAsTheyDoByTheirTexts)
{
    // A SKU and a variant id of the same text stay apart; an empty SKU counts nowhere.
    const QList<OrderLineItem> read{soldLine(2, QStringLiteral("GIN"), QStringLiteral("v1")),
        soldLine(1, QStringLiteral("v1"), QStringLiteral("v2")), soldLine(5, QString(), QStringLiteral("v3")),
        soldLine(4, {}, {}), soldLine(0, QStringLiteral("RUM"), QStringLiteral("v4")),
        soldLine(3, QStringLiteral("GIN"), QStringLiteral("v1"))};
    // The same object must give the keys and go to the tally, since the numbers can be turned back
    // into texts only through it.
    auto keys = std::make_shared<OrderLineKeys>();
    ShopifyOrder keyed;
    keyed.lineItems = read;
    keys->give(keyed);
    // Lines without keys, a key the keys never gave, and keys that no longer match the
    // order's lines count by their texts.
    ShopifyOrder unkeyed;
    unkeyed.lineItems = {soldLine(6, QStringLiteral("GIN"), QStringLiteral("v5")), soldLine(1, QStringLiteral("TONIC"), {})};
    ShopifyOrder foreign;
    foreign.lineItems = {soldLine(7, QStringLiteral("RUM"), QStringLiteral("v2"))};
    // The quantity agrees with the line, but these keys did not come from the object above, so 7
    // must be counted under RUM and v2 by text.
    foreign.keyedLines = {{40, 41, 7}};
    ShopifyOrder changed;
    changed.lineItems = {soldLine(2, QStringLiteral("RUM"), QStringLiteral("v1"))};
    keys->give(changed);
    // Appending after give() leaves one keyed line for two order lines, the mismatch that sends
    // the whole order back to its texts.
    changed.lineItems.append(soldLine(1, QStringLiteral("TONIC"), QStringLiteral("v6")));

    ShopifyOrder plain = keyed;
    plain.keyedLines.clear();
    ShopifyOrder changedPlain = changed;
    changedPlain.keyedLines.clear();
    const SoldTally byText = tallySoldQuantities({plain, unkeyed, foreign, changedPlain});
    const SoldTally byKey = tallySoldQuantities({keyed, unkeyed, foreign, changed}, keys);
    // bySku holds only what was counted by text: GIN 6 from the unkeyed order, TONIC 1 + 1 and RUM
    // 7 + 2. The keyed order's 5 GIN are missing here and join in through soldOf.
    EXPECT_EQ(byKey.bySku, (QHash<QString, qint64>{{"GIN", 6}, {"TONIC", 2}, {"RUM", 9}}));
    // "v1" is asked for as a SKU and "GIN" as a variant, so a mix-up of the two kinds would show:
    // v1 sold 1 as a SKU but 7 as a variant.
    const QStringList skus{"GIN", "RUM", "TONIC", "v1", "NONE", ""};
    const QStringList variants{"v1", "v2", "v3", "v4", "v5", "v6", "GIN", "v9", ""};
    for (const QString& sku : skus) {
        for (const QString& variant : variants) {
            EXPECT_EQ(byKey.soldOf(sku, variant), byText.soldOf(sku, variant))
                << sku.toStdString() << " " << variant.toStdString();
            EXPECT_EQ(byKey.soldOf(std::nullopt, variant), byText.soldOf(std::nullopt, variant)) << variant.toStdString();
        }
    }
    // 6 counted by text plus 2 + 3 counted by key.
    EXPECT_EQ(byKey.soldOf(QStringLiteral("GIN"), {}), 11);
    EXPECT_EQ(byKey.soldOf(QStringLiteral("RUM"), QStringLiteral("v4")), 9);

    // Lines without SKUs or variant ids count nothing, with or without keys.
    ShopifyOrder custom;
    custom.lineItems = {soldLine(3, {}, {})};
    OrderLineKeys none;
    none.give(custom);
    // -1 marks a missing SKU or variant; the quantity is still recorded, but the tally stays empty
    // because there is nothing to count it under.
    EXPECT_EQ(custom.keyedLines, (QList<KeyedLine>{{-1, -1, 3}}));
    EXPECT_TRUE(tallySoldQuantities({custom}, std::make_shared<OrderLineKeys>()).isEmpty());
    EXPECT_FALSE(byKey.isEmpty());
}
