/*
 * Checks how advent sets and their pricing settings are created, written to a map and read back. A
 * set is built by create or from a hand-written map, goes through toMap and fromMap, and is then
 * compared as a whole or key by key. Missing or unknown content is filled in with defaults, while
 * numbers held as text and similar mismatches throw Error, and separate tests hold each side of
 * that line. The settings follow the same pattern, with their counts also forced into a range.
 */
#include "models/pricing/advent_config.h"
#include "models/pricing/advent_set.h"

#include "platform/error.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The 125 milliseconds are deliberate: a format that dropped them would fail the literal time
// string and the round trip below.
const QDateTime kNow(QDate(2026, 11, 2), QTime(9, 30, 15, 125));

// Leaves source untouched, so the tests built on it also rely on a new line starting as a
// shopBottle.
AdventSetLine shopLine(QString variantId)
{
    AdventSetLine line;
    line.variantId = std::move(variantId);
    line.productTitle = QStringLiteral("Glen Example 12");
    return line;
}

TEST(AdventSet, ANewSetIsAnEmptyDraftThatReadsBackAsWritten)
{
    AdventSet set = AdventSet::create("Whisky Advent 2026", AdventPreset::advent25, QString("Sam"), 25, kNow);
    EXPECT_FALSE(QUuid::fromString(set.id).isNull());
    EXPECT_EQ(set.status, AdventSetStatus::draft);
    EXPECT_TRUE(set.lines.isEmpty());
    EXPECT_FALSE(set.costing);

    // One line has its optional fields filled and the other leaves them empty, so a single round
    // trip covers both presence and absence.
    AdventSetLine full = shopLine("gid://shopify/ProductVariant/1");
    full.variantTitle = "70cl";
    full.productId = "gid://shopify/Product/1";
    full.inventoryItemId = "gid://shopify/InventoryItem/1";
    full.sizeCl = 70;
    full.donated = true;
    full.costExVatAtAdd = 26;
    full.retailIncVatAtAdd = 45.5;
    full.stockAtAdd = 4;
    AdventSetLine bar = shopLine("gid://shopify/ProductVariant/2");
    bar.source = AdventSource::barShot;
    set.lines = {full, bar};
    set.consumablesExVat = 4.25;
    set.marginPct = 42.5;
    set.status = AdventSetStatus::committed;
    set.committedAt = kNow.addDays(1);
    set.costing = AdventCosting{4, 4.25, 8.25, 16.5, 18, 1, 1};
    set.commitProgress = AdventCommitProgress{
        "device-a", kNow, "gid://shopify/DraftOrder/9", "#1001", "key-1", QStringLiteral("{\"input\":{}}"), true};

    const QVariantMap map = set.toMap();
    // The stored form carries milliseconds but no zone suffix.
    EXPECT_EQ(map["createdAt"], "2026-11-02T09:30:15.125");
    EXPECT_EQ(map["preset"], "advent25");
    EXPECT_EQ(map["status"], "committed");
    EXPECT_EQ(AdventSet::fromMap(map), set);
    // The two lists split the lines by source alone; full lands here through the default source.
    EXPECT_EQ(set.shopLines(), QList<AdventSetLine>{full});
    EXPECT_EQ(set.barLines(), QList<AdventSetLine>{bar});
}

TEST(AdventSet, OptionalKeysAreLeftOutWhenAbsent)
{
    const AdventSet set = AdventSet::create("Flight", AdventPreset::flight, std::nullopt, 6, kNow);
    const QVariantMap map = set.toMap();
    // An absent optional leaves no key at all, not a null value.
    for (const char* key : {"committedAt", "consumablesExVat", "marginPct", "costing", "savedBy", "commitProgress"})
        EXPECT_FALSE(map.contains(key)) << key;
    const QVariantMap line = shopLine("v1").toMap();
    // QVariantMap keeps its keys sorted, so this list must stay alphabetical. stockAtAdd is
    // written even when nobody set it, while a false donated is left out.
    EXPECT_EQ(line.keys(), QStringList({"productTitle", "source", "stockAtAdd", "variantId"}));
    EXPECT_EQ(line["source"], "shopBottle");
}

TEST(AdventSet, ReadingFillsWhatIsMissingOrUnknown)
{
    // Fractions are cut, not rounded: 12.9 reads as 12 and 50.7 as 50, where rounding would give
    // 13 and 51.
    const QVariantMap stored{{"preset", "calendar99"}, {"targetSize", 12.9}, {"status", "archived"},
        {"createdAt", "not a date"}, {"costing", "broken"},
        {"lines", QVariantList{QVariantMap{{"donated", false}, {"sizeCl", 50.7}}, "not a line", 7}}};
    const AdventSet set = AdventSet::fromMap(stored);
    EXPECT_EQ(set.id, "");
    EXPECT_EQ(set.name, "(untitled)");
    EXPECT_EQ(set.preset, AdventPreset::advent25);
    EXPECT_EQ(set.targetSize, 12);
    EXPECT_EQ(set.status, AdventSetStatus::draft);
    // The fallback is a fixed date, not the current time, so reading the same document twice gives
    // equal sets.
    EXPECT_EQ(set.createdAt, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(AdventSet::fromMap({}).createdAt, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(set.costing);
    // Of the three stored entries only the map becomes a line; the string and the number are
    // skipped without an error.
    ASSERT_EQ(set.lines.size(), 1);
    EXPECT_EQ(set.lines[0].productTitle, "(unknown product)");
    EXPECT_EQ(set.lines[0].source, AdventSource::shopBottle);
    EXPECT_EQ(set.lines[0].sizeCl, 50);
    EXPECT_FALSE(set.lines[0].donated);
    // A costing that is a map is kept even with one key: the other figures become 0 and 3.7 is cut
    // to 3. The text "broken" above gave no costing at all.
    EXPECT_EQ(AdventSet::fromMap({{"costing", QVariantMap{{"buildableSets", 3.7}}}}).costing,
        (AdventCosting{0, 0, 0, 0, 3, 0, 0}));
}

TEST(AdventSet, AValueOfTheWrongKindMakesTheDocumentUnreadable)
{
    // One wrong value sits in each map, some of them nested in a line or the costing. Text such as
    // "25" is not parsed as a number.
    const QList<QVariantMap> broken{{{"name", 5}}, {{"targetSize", "25"}}, {{"lines", "none"}},
        {{"lines", QVariantList{QVariantMap{{"stockAtAdd", "4"}}}}}, {{"marginPct", "40"}},
        {{"costing", QVariantMap{{"setCostExVat", "8"}}}}};
    for (const QVariantMap& map : broken)
        EXPECT_THROW(AdventSet::fromMap(map), Error) << map.keys().join(",").toStdString();
}

TEST(AdventSet, DisplayTitleLeavesOutTheDefaultVariantTitle)
{
    AdventSetLine line = shopLine("v1");
    EXPECT_EQ(line.displayTitle(), "Glen Example 12");
    // Shopify gives this title to the single variant of a product without options, so it tells a
    // reader nothing.
    line.variantTitle = "Default Title";
    EXPECT_EQ(line.displayTitle(), "Glen Example 12");
    line.variantTitle = "1L";
    EXPECT_EQ(line.displayTitle(), "Glen Example 12 — 1L");
}

TEST(AdventConfig, CountsAreCutAndClampedAndMissingValuesTakeTheDefaults)
{
    EXPECT_EQ(AdventConfig::fromMap({}), AdventConfig());
    struct Case {
        QVariantMap stored;
        qint64 setsPerBottle;
        qint64 flightSize;
    };
    // One key is stored per case, so the other column shows its default, 26 or 6. Sets per bottle
    // stay within 1 to 1000 and flight size within 1 to 100; 30.9 is cut to 30.
    const QList<Case> cases{{{{"setsPerBottle", 0}}, 1, 6}, {{{"setsPerBottle", -4}}, 1, 6},
        {{{"setsPerBottle", 5000}}, 1000, 6}, {{{"setsPerBottle", 30.9}}, 30, 6}, {{{"flightSize", 250}}, 26, 100},
        {{{"flightSize", 0}}, 26, 1}};
    for (const Case& c : cases) {
        const AdventConfig config = AdventConfig::fromMap(c.stored);
        EXPECT_EQ(config.setsPerBottle, c.setsPerBottle) << c.stored.keys().first().toStdString();
        EXPECT_EQ(config.flightSize, c.flightSize) << c.stored.keys().first().toStdString();
    }
    const AdventConfig changed{3.5, 35, 24, 8};
    EXPECT_EQ(AdventConfig::fromMap(changed.toMap()), changed);
    EXPECT_THROW(AdventConfig::fromMap({{"marginPct", "40"}}), Error);
}

} // namespace
