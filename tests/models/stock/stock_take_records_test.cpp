/*
 * Checks the stock take records and the list that holds them. The first tests write sessions and
 * items to maps and read them back, then feed them sparse, odd or incomplete maps: optional fields
 * fall back to defaults, while a missing or wrong required field throws an Error. The last test
 * drives StockTakeItems, where a change returns a new list and leaves the old one as it was, and
 * compares its kept counters with a fresh count over the records.
 */
#include "models/stock/spot_check_config.h"
#include "models/stock/stock_take_item.h"
#include "models/stock/stock_take_items.h"
#include "models/stock/stock_take_session.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <array>

using namespace ravelin;

namespace {

// Has milliseconds, so a stored form that dropped them would fail the round trip.
const QDateTime kStarted(QDate(2025, 3, 3), QTime(9, 15, 30, 250));

// Holds what a session needs to be read and leaves out optional fields such as the warning
// threshold. The tests below take a copy and change or remove single keys.
QVariantMap storedSession()
{
    return {{"id", "s-1"}, {"locationId", "gid://shopify/Location/1"}, {"locationName", "Shop Floor"},
        {"type", "partial"}, {"filter", QVariantMap{{"vendor", "Kestrel"}}}, {"status", "completed"},
        {"startedAt", "2025-03-03T09:15:30.250"}, {"totalItemCount", 12LL}};
}

// Has no status, count or SKU, so an item read from it is pending and uncounted until a test says
// otherwise.
QVariantMap storedItem()
{
    return {{"variantId", "gid://shopify/ProductVariant/4711"}, {"productId", "gid://shopify/Product/9"},
        {"productTitle", "Kestrel Gin"}, {"variantTitle", "70cl"}, {"inventoryItemId", "gid://shopify/InventoryItem/5"},
        {"expectedQty", 5LL}, {"updatedAt", "2025-03-03T09:20:00.000"}};
}

// Sets the three quantities after reading, so the counted one goes in as given and does not pass
// through the rules of fromMap.
StockTakeItem item(qint64 expected, std::optional<qint64> counted, qint64 onHand)
{
    StockTakeItem i = StockTakeItem::fromMap(storedItem());
    i.expectedQty = expected;
    i.countedQty = counted;
    i.onHandQty = onHand;
    return i;
}

} // namespace

TEST(StockTakeRecords, ASessionAndItsItemsStoreTheirFieldsAndReadThemBack)
{
    StockTakeSession session = StockTakeSession::create({std::nullopt, QString("Kestrel"), QString("gin")},
        "gid://shopify/Location/1", "Shop Floor", 12, StockTakeType::partial, kStarted, 15, true);
    // A UUID as text without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(session.id.size(), 36);
    EXPECT_EQ(session.status, StockTakeStatus::inProgress);
    session.completedAt = kStarted.addSecs(3600);
    // Negative differences are included, as they have to survive the round trip.
    session.summary = StockTakeSummary{11, 10, 2, -1, 190, 200, 40, -50, 72.0, 80.0, -8.0, 2, 1};
    session.deviceLabels = {{"device-a", "A"}, {"device-b", "B"}};
    const QVariantMap stored = session.toMap();
    EXPECT_EQ(stored.value("type"), "partial");
    EXPECT_EQ(stored.value("status"), "inProgress");
    EXPECT_EQ(stored.value("startedAt"), "2025-03-03T09:15:30.250");
    // The first part of the filter was not set, so no key is stored for it.
    EXPECT_EQ(stored.value("filter"), (QVariantMap{{"vendor", "Kestrel"}, {"tag", "gin"}}));
    EXPECT_EQ(stored.value("zeroUncounted"), true);
    EXPECT_EQ(StockTakeSession::fromMap(stored), session);

    StockTakeItem counted = StockTakeItem::fromMap(storedItem());
    counted.sku = "KG70";
    counted.retailPrice = 32.5;
    counted.countedQty = 4;
    counted.status = StockTakeItemStatus::counted;
    counted.countedAt = kStarted;
    counted.countedByDevice = "device-a";
    const QVariantMap item = counted.toMap();
    EXPECT_EQ(item.value("status"), "counted");
    // Unset optional fields are left out of the map altogether and not stored as nulls.
    EXPECT_FALSE(item.contains("barcode"));
    EXPECT_FALSE(item.contains("correctionAppliedAt"));
    EXPECT_EQ(StockTakeItem::fromMap(item), counted);
    // This form has the type name in front, unlike the bare name that goes into the map.
    EXPECT_EQ(textForm(StockTakeStatus::partiallyApplied), "StockTakeStatus.partiallyApplied");
    EXPECT_EQ(textForm(StockTakeItemStatus::skipped), "StockTakeItemStatus.skipped");
}

TEST(StockTakeRecords, EdgeCasesOfTheStoredForms)
{
    // The item document id is the last segment of the variant id.
    EXPECT_EQ(StockTakeItem::docIdOf("gid://shopify/ProductVariant/4711"), "4711");
    // Without a slash the whole id is the last segment.
    EXPECT_EQ(StockTakeItem::docIdOf("4711-loose"), "4711-loose");

    struct FilterRow {
        const char* name;
        StockTakeFilter filter;
        QString summary;
    } filters[] = {
        {"none", {}, ""},
        {"vendor and tag", {std::nullopt, QString("Kestrel"), QString("gin")}, "Kestrel, gin"},
        {"tag alone", {std::nullopt, std::nullopt, QString("gin")}, "gin"},
        {"all three", {QString("Spirits"), QString("Kestrel"), QString("gin")}, "Spirits, Kestrel, gin"},
    };
    for (const FilterRow& row : filters) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.filter.summary(), row.summary);
    }
    // An empty filter is still stored, as an empty map under its key.
    EXPECT_EQ(StockTakeSession::create({}, "l", "l", 0, StockTakeType::full, kStarted).toMap().value("filter"), QVariantMap());

    // Absent optional fields read as their defaults; unknown names as the first value.
    QVariantMap sparse = storedSession();
    // Neither name is known, so the session reads as full and in progress, even though the stored
    // maps of this test said partial and completed before the change.
    sparse.insert("type", "weekly");
    sparse.insert("status", "archived");
    // A whole number may arrive as a double; it is read as 12.
    sparse.insert("totalItemCount", 12.0);
    const StockTakeSession read = StockTakeSession::fromMap(sparse);
    EXPECT_EQ(read.warnThresholdPct, 20);
    EXPECT_EQ(read.countedItemCount, 0);
    EXPECT_EQ(read.appliedItemCount, 0);
    EXPECT_TRUE(read.deviceLabels.isEmpty());
    EXPECT_FALSE(read.zeroUncounted);
    EXPECT_EQ(read.type, StockTakeType::full);
    EXPECT_EQ(read.status, StockTakeStatus::inProgress);
    EXPECT_EQ(read.totalItemCount, 12);
    QVariantMap oddItem = storedItem();
    oddItem.insert("status", "lost");
    // An unreadable count time is dropped, since the field is optional. The same kind of fault in
    // updatedAt makes the item unreadable, as the next test shows.
    oddItem.insert("countedAt", "yesterday");
    oddItem.insert("countedQty", 3.0);
    const StockTakeItem odd = StockTakeItem::fromMap(oddItem);
    EXPECT_EQ(odd.status, StockTakeItemStatus::pending);
    EXPECT_FALSE(odd.countedAt);
    EXPECT_EQ(odd.countedQty, 3);
    EXPECT_EQ(odd.productTitle, "Kestrel Gin");
    // A minus after a put-back elsewhere stored -1: read as nothing counted.
    QVariantMap belowNothing = storedItem();
    belowNothing.insert("countedQty", qint64(-1));
    EXPECT_EQ(StockTakeItem::fromMap(belowNothing).countedQty, 0);

    // A difference is counted against the available quantity, never on hand.
    EXPECT_FALSE(item(5, 5, 7).hasDiscrepancy());
    // An item nobody has counted has no difference, even with 7 on hand against 5 expected.
    EXPECT_FALSE(item(5, std::nullopt, 7).hasDiscrepancy());
    EXPECT_TRUE(item(5, 4, 5).hasDiscrepancy());
}

TEST(StockTakeRecords, ARecordWithoutARequiredFieldCannotBeRead)
{
    // The flag picks which stored map is spoilt and which fromMap has to throw. The value replaces
    // the one under the key.
    struct Row {
        const char* name;
        bool item;
        QString key;
        QVariant value; // invalid: removed
    } rows[] = {
        {"session without an id", false, "id", {}},
        {"session id not text", false, "id", 7},
        {"session without a location", false, "locationId", {}},
        {"session start not a date", false, "startedAt", "soon"},
        {"session without a total", false, "totalItemCount", {}},
        {"item without a variant", true, "variantId", {}},
        {"item title not text", true, "productTitle", 3},
        {"item without an expected quantity", true, "expectedQty", {}},
        {"item change time not a date", true, "updatedAt", "later"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new map for each row, so one row's damage does not reach the next.
        QVariantMap map = row.item ? storedItem() : storedSession();
        if (row.value.isValid())
            map.insert(row.key, row.value);
        else
            map.remove(row.key);
        if (row.item)
            EXPECT_THROW(StockTakeItem::fromMap(map), Error);
        else
            EXPECT_THROW(StockTakeSession::fromMap(map), Error);
    }
}

TEST(StockTakeRecords, TheSpotCheckDefaultsCheckNowhereAndSkipSundays)
{
    const SpotCheckConfig defaults = SpotCheckConfig::fromMap({});
    EXPECT_EQ(defaults, SpotCheckConfig());
    EXPECT_TRUE(defaults.enabledLocationIds.isEmpty());
    EXPECT_EQ(defaults.itemCount, 10);
    // Days are numbered as QDate does it, Monday 1 to Sunday 7, so leaving out 7 skips Sundays.
    EXPECT_EQ(defaults.enabledDays, (QList<int>{1, 2, 3, 4, 5, 6}));
    // Off because no location is enabled. The day check below does not look at locations, which is
    // why Saturday passes although the whole is disabled.
    EXPECT_FALSE(defaults.isEnabled());
    EXPECT_FALSE(defaults.isTodayEnabled(QDate(2025, 3, 2))); // a Sunday
    EXPECT_TRUE(defaults.isTodayEnabled(QDate(2025, 3, 1))); // a Saturday
}

namespace {

// Position and variant id share the number, so a lookup by numbered(i) is expected to answer i.
StockTakeItem numbered(int i)
{
    StockTakeItem made;
    made.variantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(i);
    made.productTitle = QString::number(i);
    return made;
}

// Takes the item by value, so the caller's item stays as it is. The applied flag is set back to
// false unless it is asked for.
StockTakeItem withStatus(StockTakeItem changed, StockTakeItemStatus status, bool applied = false)
{
    changed.status = status;
    changed.correctionApplied = applied;
    return changed;
}

// Counted, skipped and applied as a walk over the items finds them.
std::array<qsizetype, 3> recounted(const StockTakeItems& items)
{
    // The braces set the three counts to zero before they are added to.
    std::array<qsizetype, 3> out{};
    for (const StockTakeItemRecord& record : items.records()) {
        // A skipped item counts as counted too, since anything but pending does. One skipped item
        // therefore adds to the first two figures.
        out[0] += record->status != StockTakeItemStatus::pending;
        out[1] += record->status == StockTakeItemStatus::skipped;
        out[2] += record->correctionApplied;
    }
    return out;
}

// The list's own counters, in the same order as the recount above so that the two arrays can be
// compared.
std::array<qsizetype, 3> kept(const StockTakeItems& items)
{
    return {items.countedCount(), items.skippedCount(), items.appliedCount()};
}

} // namespace

// A list over several chunks, changed in a few places (out of order) and added to past
// where appended items are indexed apart: every copy keeps its own items, counters and
// positions, and a changed copy tells where it differs.
TEST(StockTakeItemList, ChangesAcrossChunksLeaveEveryCopyAsItWas)
{
    // Only item 1 starts as counted. It is set back to pending below, which tests that the
    // counters also go down.
    QList<StockTakeItem> made;
    for (int i = 0; i < 700; ++i)
        made.append(i == 1 ? withStatus(numbered(i), StockTakeItemStatus::counted) : numbered(i));
    const StockTakeItems first(made);
    EXPECT_EQ(kept(first), (std::array<qsizetype, 3>{1, 0, 0}));

    const StockTakeItems changed = first.replaced(QList<std::pair<qsizetype, StockTakeItem>>{
        {699, withStatus(numbered(699), StockTakeItemStatus::counted)},
        {3, withStatus(numbered(3), StockTakeItemStatus::skipped)},
        {300, withStatus(numbered(300), StockTakeItemStatus::counted, true)},
        {1, numbered(1)}});
    EXPECT_EQ(kept(changed), recounted(changed));
    // Items 3, 300 and 699 are no longer pending, item 3 is the skipped one and item 300 the
    // applied one. Item 1 has left the count.
    EXPECT_EQ(kept(changed), (std::array<qsizetype, 3>{3, 1, 1}));
    // Positions come back in ascending order, whatever order the changes were given in.
    EXPECT_EQ(changed.changedSince(first), (QList<qsizetype>{1, 3, 300, 699}));
    // No difference is an empty list. An empty optional means something else, as the grown list
    // shows below.
    EXPECT_EQ(first.changedSince(first), QList<qsizetype>());
    EXPECT_FALSE(changed == first);
    // The old list must still give the old items after the copy was changed.
    EXPECT_EQ(first.at(3).status, StockTakeItemStatus::pending);
    EXPECT_EQ(first.at(1).status, StockTakeItemStatus::counted);
    EXPECT_EQ(kept(first), recounted(first));
    // The same items made again are other records.
    EXPECT_TRUE(StockTakeItems(first.records().toList()) == first);
    // Equality goes by the identity of the records, not by their values. The list above took over
    // the same records and is equal; this one is built from copied items and is not, so equal
    // contents alone do not make two lists equal.
    EXPECT_FALSE(StockTakeItems(first.values()) == first);

    StockTakeItems grown = changed;
    // 1,200 items are appended one by one. The 600 with odd numbers are skipped, so counted goes
    // from 3 to 603 and skipped from 1 to 601.
    for (int i = 700; i < 1900; ++i)
        grown = grown.appended(withStatus(numbered(i), i % 2 ? StockTakeItemStatus::skipped : StockTakeItemStatus::pending));
    grown = grown.appended(numbered(5)); // a second item of a variant: the first is found
    ASSERT_EQ(grown.size(), 1901);
    EXPECT_EQ(kept(grown), recounted(grown));
    // 699 and 700 lie on either side of the first appended item, so both the original and the
    // appended part are looked up. 5 must answer its first position although the variant appears
    // again at the end.
    for (const int i : {0, 5, 255, 256, 699, 700, 1723, 1724, 1899})
        EXPECT_EQ(grown.indexOf(numbered(i).variantId), i) << i;
    EXPECT_EQ(grown.find(numbered(1899).variantId)->status, StockTakeItemStatus::skipped);
    // Position 1900 exists but holds the second item of variant 5, so no item has this variant.
    EXPECT_EQ(grown.indexOf(numbered(1900).variantId), std::nullopt);
    // The lists differ in length, so there is no list of changed positions to give; a caller has
    // to treat this apart from an empty list.
    EXPECT_EQ(grown.changedSince(changed), std::nullopt);
    EXPECT_EQ(changed.size(), 700);
    // The appends made to the copy must not show up in the lookup of the list it came from.
    EXPECT_EQ(changed.indexOf(numbered(700).variantId), std::nullopt);
    // Compares addresses, so walking the records and reading by position must reach the same
    // objects in the same order, across chunk borders as well.
    qsizetype walked = 0;
    for (const StockTakeItemRecord& record : grown.records())
        EXPECT_EQ(record.get(), &grown.at(walked++));
    EXPECT_EQ(walked, grown.size());
}
