/*
 * Checks restock suggestions from raw stock levels through to the level records that get saved.
 * Small builders make products with storage, shop and optional bar stock, linesFor turns them into
 * suggested lines, and the tests compare reasons, order and quantities. The record tests then edit
 * those lines and pass them through maxLevelsToSave, markLevelsSaved and levelsToWriteBack,
 * checking that lines of one product end up with one set of levels. The last test covers the
 * search used to add a variant by hand.
 */
#include "utils/stock/manual_add_matches.h"
#include "utils/stock/restock_suggestions.h"
#include "utils/stock/stock_level_records.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

const QString kStorage = QStringLiteral("gid://shopify/Location/1");
const QString kShop = QStringLiteral("gid://shopify/Location/2");
const QString kBar = QStringLiteral("gid://shopify/Location/3");

// An empty bar means the variant has no level at that location at all, which is different from a
// level of 0.
struct Stock {
    qint64 storage = 0;
    qint64 shop = 0;
    std::optional<qint64> bar;
};

// The storage and shop levels are present even at 0, so a test that needs a variant without levels
// has to clear them itself.
ProductVariant suggestionVariantOf(int n, Stock stock, std::optional<QString> sku = {})
{
    ProductVariant v;
    v.id = QStringLiteral("gid://shopify/ProductVariant/%1").arg(n);
    v.title = QStringLiteral("70cl");
    v.sku = std::move(sku);
    v.inventoryLevels = {{kStorage, QStringLiteral("Storage"), stock.storage, 0}, {kShop, QStringLiteral("Shop"), stock.shop, 0}};
    if (stock.bar)
        v.inventoryLevels.append({kBar, QStringLiteral("Bar"), *stock.bar, 0});
    return v;
}

// A product of one variant with a normal maximum of 6 unless told otherwise.
ProductRecord suggestionProductOf(int n, Stock stock, std::optional<qint64> max = 6, std::optional<qint64> minStock = {},
    std::optional<QString> sku = {})
{
    // The December maximum stays unset here. The write-back test relies on that gap, so filling it
    // in would change its expected records.
    ShopifyProduct p;
    p.id = QStringLiteral("gid://shopify/Product/%1").arg(n);
    p.title = QStringLiteral("Gin %1").arg(n);
    p.maxStockShop = max;
    p.minStock = minStock;
    p.variants = {suggestionVariantOf(n, stock, std::move(sku))};
    return makeProductRecord(std::move(p));
}

// Month 6 makes the normal maximum apply; a test of the December maximum has to pass 12.
QList<SuggestedItem> linesFor(const Catalogue& catalogue, const SoldTally& sold = {}, int month = 6)
{
    return buildSuggestionLines(catalogue, kStorage, kShop, sold, month);
}

} // namespace

// The quantity is the shop's room, maximum minus shop stock, held to what storage has. With 10 in
// storage, 2 in the shop and a maximum of 6, a sold variant gets 6 - 2 = 4. An out-of-stock
// variant gets at least 1 while storage has some, even with a maximum of 0.
TEST(RestockSuggestionsTest, EachRuleSizesItsLine)
{
    struct Case {
        const char* name;
        Stock stock;
        std::optional<qint64> max;
        std::optional<qint64> minStock;
        qint64 soldBySku;
        std::optional<ravelin::restock::RestockReason> reason; // none: no line
        qint64 quantity;
    };
    // The minimum is compared with the stock of all locations together, and reaching it is enough.
    // Storage 3 and shop 2 make 5, which meets a minimum of 5, and the room of 4 is held to 3.
    // Storage 4 and shop 2 make 6, so no line. With 3 and 6 against a minimum of 9 the minimum is
    // met, but the shop has no room.
    const Case cases[] = {
        {"out of stock, room of 6 held to storage", {4, 0}, 6, {}, 0, ravelin::restock::RestockReason::outOfStock, 4},
        {"negative shop stock is out of stock", {4, -2}, 6, {}, 0, ravelin::restock::RestockReason::outOfStock, 4},
        {"a maximum of 0 still moves 1", {4, 0}, 0, {}, 0, ravelin::restock::RestockReason::outOfStock, 1},
        {"nothing anywhere", {0, 0}, 6, {}, 3, std::nullopt, 0},
        {"sold with room in the shop", {10, 2}, 6, {}, 3, ravelin::restock::RestockReason::recentlySold, 4},
        {"sold but the shop is full", {10, 6}, 6, {}, 3, std::nullopt, 0},
        {"sold, nothing in storage", {0, 2}, 6, {}, 3, std::nullopt, 0},
        {"at the minimum: the room held to storage", {3, 2}, 6, 5, 0, ravelin::restock::RestockReason::belowMinStock, 3},
        {"above the minimum", {4, 2}, 6, 5, 0, std::nullopt, 0},
        {"at the minimum with a full shop", {3, 6}, 6, 9, 0, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const QString sku = QStringLiteral("SKU-1");
        SoldTally sold;
        // A count of 0 leaves the tally empty, so those cases run as if the variant had no sales
        // entry.
        if (c.soldBySku != 0)
            sold.bySku.insert(sku, c.soldBySku);
        const QList<SuggestedItem> lines = linesFor({suggestionProductOf(1, c.stock, c.max, c.minStock, sku)}, sold);
        // Cases without a line end here, because the checks below read lines[0].
        if (!c.reason) {
            EXPECT_TRUE(lines.isEmpty()) << c.name;
            continue;
        }
        // A fatal check, since indexing an empty list on the next line would crash the whole run
        // instead of failing one case.
        ASSERT_EQ(lines.size(), 1) << c.name;
        const SuggestedItem& line = lines[0];
        EXPECT_EQ(line.reason, *c.reason) << c.name;
        EXPECT_EQ(line.quantity, c.quantity) << c.name;
        // For generated lines the storage stock is also the upper limit of the quantity, so all
        // three fields hold the same number.
        EXPECT_EQ(line.fromStock, c.stock.storage) << c.name;
        EXPECT_EQ(line.foundStock, c.stock.storage) << c.name;
        EXPECT_EQ(line.maxQuantity, c.stock.storage) << c.name;
        EXPECT_EQ(line.toStock, c.stock.shop) << c.name;
        EXPECT_TRUE(line.included) << c.name;
        // The sold quantity is filled only on lines listed because of sales, even if a variant
        // listed for another reason was sold too.
        EXPECT_EQ(line.soldQty.has_value(), *c.reason == ravelin::restock::RestockReason::recentlySold) << c.name;
        if (c.minStock && *c.reason == ravelin::restock::RestockReason::belowMinStock) {
            EXPECT_EQ(line.editedMinStock, *c.minStock) << c.name;
        }
    }
}

// The first reason that fits claims a variant: out of stock, then recently sold, then below
// minimum. Later passes must skip it, or product 1 would appear twice and be moved twice.
TEST(RestockSuggestionsTest, AVariantIsListedOnceInPassOrderAndSalesCountByVariantWithoutSku)
{
    // 1: out of stock and sold; 2: sold through its variant id only; 3: below its
    // minimum, counting the bar's stock too; 4: the bar lifts it above its minimum.
    const Catalogue catalogue{suggestionProductOf(1, {5, 0}, 6, {}, QStringLiteral("A")), suggestionProductOf(2, {10, 2}),
        suggestionProductOf(3, {2, 1, 1}, 6, 4), suggestionProductOf(4, {2, 1, 5}, 6, 4)};
    SoldTally sold;
    sold.bySku.insert(QStringLiteral("A"), 2);
    // Product 1 is tallied under both its SKU and its variant id, so either key could wrongly
    // bring it back as a sold line.
    sold.byVariantId.insert(catalogue[0]->variants[0].id, 2);
    sold.byVariantId.insert(catalogue[1]->variants[0].id, 3);
    const QList<SuggestedItem> lines = linesFor(catalogue, sold);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].variantId(), catalogue[0]->variants[0].id);
    EXPECT_EQ(lines[0].reason, ravelin::restock::RestockReason::outOfStock);
    EXPECT_FALSE(lines[0].soldQty);
    EXPECT_EQ(lines[1].variantId(), catalogue[1]->variants[0].id);
    EXPECT_EQ(lines[1].soldQty, 3);
    // Product 2 has no SKU, so its 3 sales are found through the variant id. The sales don't size
    // the line: the room does, 6 - 2 = 4.
    EXPECT_EQ(lines[1].quantity, 4);
    EXPECT_EQ(lines[2].variantId(), catalogue[2]->variants[0].id);
    EXPECT_EQ(lines[2].reason, ravelin::restock::RestockReason::belowMinStock);
    // Total stock is 2 + 1 + 1 = 4, equal to the minimum. The shop has room for 5, but storage
    // holds only 2. Product 4 has 2 + 1 + 5 = 8 and stays out.
    EXPECT_EQ(lines[2].quantity, 2);
}

// Grouping by reason comes before catalogue order, and catalogue order holds within a reason,
// which is why 1 precedes 6 among the lines below their minimum.
TEST(RestockSuggestionsTest, LinesComeReasonByReasonWhateverTheCatalogueOrder)
{
    // In catalogue order: 1 below its minimum; 2 sold and below its minimum with no
    // room left, so not listed; 3 sold; 4 out of stock; 5 none in storage, though out;
    // 6 below its minimum.
    const Catalogue catalogue{suggestionProductOf(1, {2, 1}, 6, 4), suggestionProductOf(2, {1, 6}, 6, 8),
        suggestionProductOf(3, {10, 2}), suggestionProductOf(4, {5, 0}), suggestionProductOf(5, {0, 0}),
        suggestionProductOf(6, {1, 1}, 6, 3)};
    SoldTally sold;
    // These are positions counted from 0, so the products sold are 2, 3 and 5.
    for (const int n : {1, 2, 4})
        sold.byVariantId.insert(catalogue[n]->variants[0].id, 1);
    using Reason = ravelin::restock::RestockReason;
    QStringList order;
    for (const SuggestedItem& line : linesFor(catalogue, sold))
        order.append(line.product->title + u':' + QString::number(int(line.reason)));
    // Must give the same text as the loop above, title, colon and reason number, for the two lists
    // to compare equal.
    const auto tag = [](int n, Reason reason) { return QStringLiteral("Gin %1:%2").arg(n).arg(int(reason)); };
    EXPECT_EQ(order, (QStringList{tag(4, Reason::outOfStock), tag(3, Reason::recentlySold), tag(1, Reason::belowMinStock),
                         tag(6, Reason::belowMinStock)}));
}

// The month picks which maximum sizes a line: with an empty shop and 10 in storage, December gives
// 8 and June gives 3.
TEST(RestockSuggestionsTest, LevelsStartFromTheProductOrTheDefaultAndChristmasSizesLines)
{
    ShopifyProduct stored;
    stored.id = QStringLiteral("gid://shopify/Product/9");
    stored.title = QStringLiteral("Vodka");
    stored.maxStockShop = 3;
    stored.maxStockShopDecember = 8;
    stored.variants = {suggestionVariantOf(9, {10, 0})};
    const ProductRecord withLevels = makeProductRecord(stored);
    // value(0) returns a default item when the list is empty, so a missing line shows up as a
    // failed check and not as a crash.
    EXPECT_EQ(linesFor({withLevels}, {}, 12).value(0).quantity, 8);
    const SuggestedItem june = linesFor({withLevels}, {}, 6).value(0);
    EXPECT_EQ(june.quantity, 3);
    EXPECT_FALSE(june.maxWasNull);
    EXPECT_EQ(june.editedMaxDecember, 8);
    // No minimum is stored, so the line starts with 3, the same figure as its normal maximum.
    EXPECT_EQ(june.editedMinStock, 3);

    // With no stored maximum, the default of 2 fills the normal, December and minimum levels.
    const SuggestedItem defaulted = linesFor({suggestionProductOf(1, {10, 0}, std::nullopt)}).value(0);
    EXPECT_TRUE(defaulted.maxWasNull);
    EXPECT_EQ(defaulted.editedMaxNormal, 2); // "70cl Gin 1": a full-size bottle
    EXPECT_EQ(defaulted.editedMaxDecember, 2);
    EXPECT_EQ(defaulted.originalMinStock, 2);
    // A line on default levels counts as changed before anyone edits it, because the product has
    // no stored maximum yet. A missing December maximum alone does not do this, as the record
    // tests show.
    EXPECT_TRUE(levelsChanged(defaulted));
}

// A line added by hand must be possible whatever storage says. With 0 or -2 in storage it may
// still ask for up to 10, while foundStock keeps the real figure.
TEST(RestockSuggestionsTest, HandAddedLinesAndTheirPlaceAfterARun)
{
    const ProductRecord empty = suggestionProductOf(1, {0, 0});
    const SuggestedItem none = manualLine(empty, empty->variants[0], kStorage, kShop, 6);
    EXPECT_EQ(none.reason, ravelin::restock::RestockReason::manual);
    EXPECT_EQ(none.quantity, 1);
    EXPECT_EQ(none.maxQuantity, 10);
    const ProductRecord negative = suggestionProductOf(2, {-2, 1});
    const SuggestedItem below = manualLine(negative, negative->variants[0], kStorage, kShop, 6);
    EXPECT_EQ(below.foundStock, -2);
    EXPECT_EQ(below.maxQuantity, 10);
    const ProductRecord stocked = suggestionProductOf(3, {4, 5}, 6);
    const SuggestedItem some = manualLine(stocked, stocked->variants[0], kStorage, kShop, 6);
    // The shop has room for only 6 - 5 = 1, yet the line takes all 4 from storage: room does not
    // limit a line added by hand.
    EXPECT_EQ(some.quantity, 4);
    EXPECT_EQ(some.maxQuantity, 4);
    EXPECT_FALSE(some.soldQty);

    // Adding the same variant again leaves the list as it was, so a repeated add cannot double the
    // move.
    QList<SuggestedItem> list = withAddedLine({}, none);
    list = withAddedLine(list, none);
    EXPECT_EQ(list.size(), 1);

    // Lines added while the run went on follow the generated ones, unless generated too.
    const QList<SuggestedItem> generated = linesFor({empty, suggestionProductOf(4, {3, 0})});
    // The product without stock gives no line, which leaves product 4 alone in the generated list.
    ASSERT_EQ(generated.size(), 1);
    // Same variant but a different reason: the merge must match on the variant, and the generated
    // line wins over the one added by hand.
    SuggestedItem sameAsGenerated = generated[0];
    sameAsGenerated.reason = ravelin::restock::RestockReason::manual;
    const QList<SuggestedItem> merged = withManualLines(generated, {some, sameAsGenerated});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].reason, ravelin::restock::RestockReason::outOfStock);
    EXPECT_EQ(merged[1].variantId(), some.variantId());
}

// A chosen date wins over the last restock, and with neither the period goes back 30 days: 30 x
// 86,400 = 2,592,000 seconds.
TEST(RestockSuggestionsTest, TheSinceDateAndItsUtcDay)
{
    const QDateTime now(QDate(2025, 3, 5), QTime(12, 0));
    const QDateTime last(QDate(2025, 2, 20), QTime(10, 0));
    const QDateTime chosen(QDate(2025, 2, 1), QTime(9, 0));
    EXPECT_EQ(restockSinceDate(chosen, last, now), chosen);
    EXPECT_EQ(restockSinceDate({}, last, now), last);
    EXPECT_EQ(restockSinceDate({}, {}, now), now.addSecs(-2'592'000));

    const QTimeZone london("Europe/London");
    // London is an hour ahead of UTC in June, so 00:30 on the 10th is 23:30 UTC on the 9th. In
    // January the two clocks agree and the day stays the same. Using the local day in summer would
    // skip that first half hour of the range.
    EXPECT_EQ(restockOrdersQuery(QDateTime(QDate(2025, 6, 10), QTime(0, 30), london)), "created_at:>2025-06-09");
    EXPECT_EQ(restockOrdersQuery(QDateTime(QDate(2025, 1, 10), QTime(0, 30), london)), "created_at:>2025-01-10");
}

// Levels belong to the product while lines belong to variants, so two sizes of one product must
// end up as a single record.
TEST(StockLevelRecordsTest, OneRecordPerProductFromItsLastChangedLine)
{
    // All three levels are stored here, so this product has nothing to write back until a line is
    // edited.
    const ProductRecord twoSizes = [] {
        ShopifyProduct p;
        p.id = QStringLiteral("gid://shopify/Product/1");
        p.title = QStringLiteral("Gin");
        p.maxStockShop = 6;
        p.maxStockShopDecember = 6;
        p.minStock = 6;
        p.variants = {suggestionVariantOf(1, {5, 0}), suggestionVariantOf(2, {5, 0})};
        return makeProductRecord(p);
    }();
    const ProductRecord other = suggestionProductOf(3, {5, 0}, 6, 2);
    QList<SuggestedItem> lines = linesFor({twoSizes, other});
    ASSERT_EQ(lines.size(), 3);
    // Freshly built lines count as unchanged, even for the product without a December maximum.
    for (const SuggestedItem& line : lines)
        EXPECT_FALSE(levelsChanged(line));
    EXPECT_TRUE(maxLevelsToSave(lines).isEmpty());
    // The other product lacks its December maximum: written back when picking opens.
    EXPECT_EQ(levelsToWriteBack(lines), (QList<StockLevelUpdate>{{other->id, 6, 6, 2, std::nullopt}}));

    // Both sizes are edited to different maximums. The later line decides, so the record holds 9
    // and the 8 is dropped.
    lines[0].editedMaxNormal = 8;
    lines[1].editedMaxNormal = 9;
    lines[2].editedMinStock = 3;
    const QList<StockLevelUpdate> records = maxLevelsToSave(lines);
    EXPECT_EQ(records, (QList<StockLevelUpdate>{{twoSizes->id, 9, 6, 6, std::nullopt}, {other->id, 6, 6, 3, std::nullopt}}));
    EXPECT_EQ(levelsToWriteBack(lines), records);

    markLevelsSaved(lines, records);
    // Every line of a saved product takes what was written: one value per metafield.
    for (const SuggestedItem& line : lines)
        EXPECT_FALSE(levelsChanged(line));
    EXPECT_EQ(lines[0].editedMaxNormal, 9);
    // Only the product whose stored record still lacks a level is written back.
    const QList<StockLevelUpdate> back = levelsToWriteBack(lines);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].productId, other->id);
}

// Taking simply the last changed line would choose the second size here and save its default over
// the 12 that was typed in. A line with a real edit has to win.
TEST(StockLevelRecordsTest, AnUntouchedSizeNeverWritesItsOldLevelsOverTheEditedOne)
{
    // No stored maximum: both sizes count as changed, only the first was edited.
    const ProductRecord twoSizes = [] {
        ShopifyProduct p;
        p.id = QStringLiteral("gid://shopify/Product/1");
        p.title = QStringLiteral("Gin");
        p.variants = {suggestionVariantOf(1, {5, 0}), suggestionVariantOf(2, {5, 0})};
        return makeProductRecord(p);
    }();
    QList<SuggestedItem> lines = linesFor({twoSizes});
    ASSERT_EQ(lines.size(), 2);
    lines[0].editedMaxNormal = 12;
    const QList<StockLevelUpdate> records = maxLevelsToSave(lines);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].maxStockShop, 12);
    EXPECT_EQ(levelsToWriteBack(lines), records);
    markLevelsSaved(lines, records);
    // The untouched size is settled as well; otherwise a later save could send its old default.
    EXPECT_FALSE(levelsChanged(lines[1]));
    EXPECT_EQ(lines[1].editedMaxNormal, 12);
}

// Matches are pairs of product position and variant position, in catalogue order. Given a storage
// location, a variant must have stock there; without one, stock is not looked at.
TEST(ManualAddMatchesTest, SearchesTitlesAndSkusOfVariantsInStorage)
{
    ShopifyProduct gin;
    gin.id = QStringLiteral("gid://shopify/Product/1");
    gin.title = QStringLiteral("KESTREL Gin");
    // The 35cl size has 3 in the shop but none in storage, so it is found only when no storage
    // location is given.
    gin.variants = {suggestionVariantOf(1, {2, 0}, QStringLiteral("KG-70")), suggestionVariantOf(2, {0, 3}, QStringLiteral("KG-35"))};
    gin.variants[1].title = QStringLiteral("35cl");
    ShopifyProduct rum;
    rum.id = QStringLiteral("gid://shopify/Product/2");
    rum.title = QStringLiteral("Spiced Rum");
    rum.variants = {suggestionVariantOf(3, {1, 0}), suggestionVariantOf(4, {5, 0}, QStringLiteral("SR-MAG"))};
    rum.variants[0].title = ProductVariant::kDefaultTitle;
    rum.variants[1].title = QStringLiteral("Magnum");
    ShopifyProduct unstocked;
    unstocked.title = QStringLiteral("Elsewhere");
    unstocked.variants = {suggestionVariantOf(5, {0, 0})};
    // Without any level the variant differs from one at 0, and it must still be found when no
    // storage location is given.
    unstocked.variants[0].inventoryLevels.clear();
    const Catalogue catalogue{makeProductRecord(gin), makeProductRecord(rum), makeProductRecord(unstocked)};

    struct Case {
        const char* search;
        std::optional<QString> storage;
        QList<CataloguePlace> expected;
    };
    // Letter case is ignored, and an empty search lists everything in storage. Searching "default"
    // finds nothing, although one variant carries the default title, because that title is a
    // placeholder and not a name.
    const Case cases[] = {
        {"", kStorage, {{0, 0}, {1, 0}, {1, 1}}},
        {"kestrel", kStorage, {{0, 0}}},
        {"kestrel", std::nullopt, {{0, 0}, {0, 1}}},
        {"default", kStorage, {}},
        {"magnum", kStorage, {{1, 1}}},
        {"sr-mag", kStorage, {{1, 1}}},
        {"kg-35", kStorage, {}},
        {"elsewhere", std::nullopt, {{2, 0}}},
        {"elsewhere", kStorage, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manualAddMatches(catalogue, c.storage, QString::fromUtf8(c.search)), c.expected) << c.search;
}
