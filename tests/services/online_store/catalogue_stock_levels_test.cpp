/*
 * Feeds stock updates and deltas to a small constant catalogue and checks the change that comes
 * back. Each test builds its catalogue, makes an index from it and passes both to the update
 * functions, so the index must come from the same catalogue. The result is an optional list of
 * replaced products, each with its position and the record before and after. The catalogue itself
 * is const, so one call leaves nothing behind for the next.
 */
#include "services/online_store/catalogue_updates.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The variant id is the product id, a slash and the item id, so item "gin-70" of "gin" belongs to
// variant "gin/gin-70". Both ids are needed: updateStockLevels names the item, adjustVariantStock
// the variant.
ProductRecord levelsProduct(const QString& id, QList<QPair<QString, QList<InventoryLevel>>> variants)
{
    ShopifyProduct p;
    p.id = id;
    for (const auto& [item, levels] : variants) {
        ProductVariant v;
        v.id = id + u'/' + item;
        v.inventoryItemId = item;
        v.inventoryLevels = levels;
        p.variants.append(v);
    }
    return makeProductRecord(std::move(p));
}

} // namespace

TEST(CatalogueStockLevels, ManyLevelsChangeEachTouchedProductOnce)
{
    const Catalogue catalogue{
        levelsProduct("gin", {{"gin-70", {{"shop", "Shop", 3, 3}, {"bar", "Bar", 1, 1}}}, {"gin-35", {{"shop", "Shop", 2, 2}}}}),
        levelsProduct("rum", {{"rum-70", {{"shop", "Shop", 9, 9}}}}),
        levelsProduct("port", {{"port-75", {{"bar", "Bar", 4, 4}}}}),
    };
    const CatalogueIndex index(catalogue);
    // Three products are named but two are known, and four of the six levels belong to the gin,
    // spread over two variants. An unknown item is passed over without failing the rest.
    const std::optional<CatalogueChange> change = updateStockLevels(catalogue, index,
        {{"gin-70", "shop", 5}, {"gin-35", "shop", 0}, {"gin-70", "bar", 2}, {"gin-70", "shop", 6},
            {"port-75", "shop", 8}, {"unknown", "shop", 1}});
    ASSERT_TRUE(change);
    // The gin once, for all its levels; the port gets the shop level the store has just
    // made for it; the rum is not touched.
    ASSERT_EQ(change->replaced.size(), 2);
    EXPECT_EQ(change->replaced[0].at, 0);
    EXPECT_EQ(change->replaced[0].before, catalogue[0]);
    const ShopifyProduct& gin = *change->replaced[0].after;
    EXPECT_EQ(gin.variants[0].availableAt("shop"), 6); // the later of two levels of one place
    EXPECT_EQ(gin.variants[0].availableAt("bar"), 2);
    // Setting an existing level moves only the available figure: it went from 3 to 6 here while on
    // hand stayed at 3. A level that is newly made gets the same number for both, as the port's 8
    // and 8 show.
    EXPECT_EQ(gin.variants[0].inventoryLevels[0].onHand, 3);
    EXPECT_EQ(gin.variants[1].availableAt("shop"), 0);
    // Positions are those in the catalogue, so the port is 2 although it is the second
    // replacement.
    EXPECT_EQ(change->replaced[1].at, 2);
    EXPECT_EQ(change->replaced[1].after->variants[0].inventoryLevels,
        (QList<InventoryLevel>{{"bar", "Bar", 4, 4}, {"shop", "Shop", 8, 8}}))
        << "a new level, named as the catalogue names the place";

    // With nothing to replace the result is empty, not a change with an empty list.
    EXPECT_FALSE(updateStockLevels(catalogue, index, {}));
    EXPECT_FALSE(updateStockLevels(catalogue, index, {{"unknown", "shop", 1}}));
}

TEST(CatalogueStockLevels, StockAtANewPlaceAddsItsLevelAndASaleThereDoesNot)
{
    const Catalogue catalogue{
        levelsProduct("gin", {{"gin-70", {{"store", "Store room", 4, 4}}}}),
        levelsProduct("rum", {{"rum-70", {{"shop", "Shop", 9, 9}}}}),
    };
    const CatalogueIndex index(catalogue);
    struct Row {
        const char* name;
        QList<VariantStockDelta> deltas;
        QList<InventoryLevel> ginLevels; // empty: the gin is left alone
    };
    const Row rows[] = {
        {"received at a new place", {{"gin/gin-70", "shop", 2}}, {{"store", "Store room", 4, 4}, {"shop", "Shop", 2, 2}}},
        {"moved from the store room", {{"gin/gin-70", "store", -2}, {"gin/gin-70", "shop", 2}},
            {{"store", "Store room", 2, 4}, {"shop", "Shop", 2, 2}}},
        {"a sale where there is no level", {{"gin/gin-70", "shop", -1}}, {}},
        {"a place no level of the catalogue is at", {{"gin/gin-70", "van", 1}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<CatalogueChange> change = adjustVariantStock(catalogue, index, row.deltas);
        if (row.ginLevels.isEmpty()) {
            EXPECT_FALSE(change);
            continue;
        }
        ASSERT_TRUE(change);
        ASSERT_EQ(change->replaced.size(), 1);
        EXPECT_EQ(change->replaced[0].after->variants[0].inventoryLevels, row.ginLevels);
    }
    // An absolute quantity also makes the missing level, at 6. The rows above left the catalogue
    // as it was, so the gin still has no shop level here.
    const std::optional<CatalogueChange> set = updateStock(catalogue, index, "gin-70", "shop", 6);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->replaced[0].after->variants[0].availableAt("shop"), 6);
}
