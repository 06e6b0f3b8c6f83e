#include "utils/stock/max_items.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;
using namespace ravelin::restock;

namespace {

struct Levels {
    std::optional<qint64> normal;
    std::optional<qint64> december;
    std::optional<qint64> minimum;
    std::optional<bool> validated;
};

ProductRecord product(const QString& id, const QString& title, Levels levels = {}, std::optional<QString> type = {},
    bool withVariant = true)
{
    ShopifyProduct p;
    p.id = id;
    p.title = title;
    p.productType = std::move(type);
    p.maxStockShop = levels.normal;
    p.maxStockShopDecember = levels.december;
    p.minStock = levels.minimum;
    p.stockValidated = levels.validated;
    if (withVariant) {
        ProductVariant v;
        v.id = id + "/v";
        v.title = QStringLiteral("70cl");
        p.variants = {v};
    }
    return makeProductRecord(p);
}

QStringList shown(const QList<MaxItem>& items, const MaxFilters& filters)
{
    const MaxItemIndex index(items);
    QStringList out;
    for (const MaxRow& row : maxRows(items, index, filters))
        out.append(row.header ? "[" + row.group + "]" : items[row.item].product->title);
    return out;
}

} // namespace

TEST(MaxItemsTest, RowsStartFromTheStoredLevelsOrTheDefaults)
{
    const MaxItem bare = toMaxItem(product("p1", "Sample", {}, {}, false));
    EXPECT_EQ(bare.editedMaxNormal, 2);
    EXPECT_EQ(bare.editedMaxDecember, 2);
    EXPECT_EQ(bare.editedMinStock, 2);
    EXPECT_FALSE(bare.editedValidated);
    EXPECT_FALSE(shouldSave(bare));

    const MaxItem onlyNormal = toMaxItem(product("p2", "Gin", {8}));
    EXPECT_EQ(onlyNormal.editedMaxNormal, 8);
    EXPECT_EQ(onlyNormal.editedMaxDecember, 8);
    EXPECT_EQ(onlyNormal.editedMinStock, 8);
    EXPECT_FALSE(levelsSet(*onlyNormal.product));
}

TEST(MaxItemsTest, ARowIsSavedWhenEditedOrValidatedOnComputedLevels)
{
    struct Row {
        const char* name;
        Levels levels;
        std::function<void(MaxItem&)> edit;
        bool saved;
    };
    const Row rows[] = {
        {"untouched", {}, [](MaxItem&) {}, false},
        {"a number changed", {6, 8, 4}, [](MaxItem& m) { ++m.editedMinStock; }, true},
        {"changed and back", {6, 8, 4}, [](MaxItem& m) { ++m.editedMinStock; --m.editedMinStock; }, false},
        {"validated on defaults", {}, [](MaxItem& m) { m.editedValidated = true; }, true},
        {"validated on stored levels", {6, 8, 4}, [](MaxItem& m) { m.editedValidated = true; }, true},
        {"validated as stored", {6, 8, 4, true}, [](MaxItem&) {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MaxItem item = toMaxItem(product("p", "Gin", row.levels));
        row.edit(item);
        EXPECT_EQ(shouldSave(item), row.saved);
    }
}

TEST(MaxItemsTest, SortsGroupsAndFilters)
{
    const QList<MaxItem> items{toMaxItem(product("1", "Rum B", {6, 6, 6}, "Rum")),
        toMaxItem(product("2", "Gin B", {}, "Gin")), toMaxItem(product("3", "Odd", {}, {})),
        toMaxItem(product("4", "Gin A", {3, 3, 3}, "Gin"))};
    MaxFilters filters;
    EXPECT_EQ(shown(items, filters), QStringList({"Gin A", "Gin B", "Odd", "Rum B"}));
    filters.group = MaxGroupBy::type;
    EXPECT_EQ(shown(items, filters), QStringList({"[Gin]", "Gin A", "Gin B", "[No type]", "Odd", "[Rum]", "Rum B"}));
    filters.group = MaxGroupBy::none;
    filters.sort = MaxSortBy::unsetFirst;
    EXPECT_EQ(shown(items, filters), QStringList({"Gin B", "Odd", "Gin A", "Rum B"}));
    filters.sort = MaxSortBy::maxNormalDesc;
    filters.search = "GIN";
    EXPECT_EQ(shown(items, filters), QStringList({"Gin A", "Gin B"})); // 3, then the default 2
    filters.search = " gin";
    EXPECT_TRUE(shown(items, filters).isEmpty()); // the search text is not trimmed
    filters.search.clear();
    filters.maxNotSet = true;
    filters.type = "Gin";
    EXPECT_EQ(shown(items, filters), QStringList({"Gin B"}));
    EXPECT_EQ(MaxItemIndex(items).distinctTypes(), QStringList({"Gin", "Rum"}));
}

TEST(MaxItemsTest, TypingOnReadsOnlyTheRowsShownBefore)
{
    const QList<MaxItem> items{toMaxItem(product("1", "Kestrel Gin", {})), toMaxItem(product("2", "Kestrel Rum", {})),
        toMaxItem(product("3", "Harbour Gin", {}))};
    const MaxItemIndex index(items);
    MaxFilters before;
    before.search = "kes";
    MaxFilters now = before;
    now.search = "Kestrel G";
    EXPECT_TRUE(searchNarrows(before, now));
    QStringList titles;
    for (const MaxRow& row : narrowedMaxRows(maxRows(items, index, before), index, now.search))
        titles.append(items[row.item].product->title);
    EXPECT_EQ(titles, shown(items, now));
    EXPECT_EQ(titles, QStringList({"Kestrel Gin"}));

    struct Row {
        const char* name;
        std::function<void(MaxFilters&)> change;
    };
    const Row widening[] = {
        {"a shorter search", [](MaxFilters& f) { f.search = "ke"; }},
        {"another search", [](MaxFilters& f) { f.search = "gin"; }},
        {"another type", [](MaxFilters& f) { f.type = "Gin"; }},
        {"grouped", [](MaxFilters& f) { f.group = MaxGroupBy::type; }},
        {"sorted by the edits", [](MaxFilters& f) { f.sort = MaxSortBy::maxNormalAsc; }},
    };
    for (const Row& row : widening) {
        SCOPED_TRACE(row.name);
        MaxFilters changed = before;
        row.change(changed);
        EXPECT_FALSE(searchNarrows(before, changed));
    }
    EXPECT_FALSE(searchNarrows(MaxFilters(), now)); // nothing searched before: every row
}

TEST(MaxItemsTest, ARefreshKeepsEditsAndSavingMarksWhatWasSent)
{
    QList<MaxItem> items{toMaxItem(product("1", "Gin", {6, 6, 6})), toMaxItem(product("2", "Rum", {4, 4, 4}))};
    items[0].editedMaxNormal = 9;
    const QList<MaxItem> refreshed
        = syncMaxItems(items, {product("2", "Rum", {5, 5, 5}), product("1", "Gin", {7, 7, 7}), product("3", "New")});
    ASSERT_EQ(refreshed.size(), 3);
    EXPECT_EQ(refreshed[0].editedMaxNormal, 5); // unedited: the refreshed value
    EXPECT_EQ(refreshed[1].editedMaxNormal, 9); // edited: kept with its originals
    EXPECT_EQ(refreshed[1].originalMaxNormal, 6);
    EXPECT_EQ(refreshed[1].product->maxStockShop, 7);

    QList<MaxItem> saving = refreshed;
    const QList<StockLevelUpdate> records = maxRecordsToSave(saving);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0], (StockLevelUpdate{"1", 9, 6, 6, false}));
    saving[1].editedMaxNormal = 10; // edited while the save runs
    markMaxSaved(saving, records);
    EXPECT_EQ(saving[1].originalMaxNormal, 9);
    EXPECT_TRUE(shouldSave(saving[1]));
    EXPECT_EQ(maxSortText(MaxSortBy::maxNormalAsc), "Max ↑");
    EXPECT_EQ(maxGroupText(MaxGroupBy::setStatus), "Set / Unset");
}
