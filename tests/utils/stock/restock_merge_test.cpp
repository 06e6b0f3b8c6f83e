#include "utils/stock/restock_merge.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

RestockItem lineOf(const QString& variant, RestockReason reason, qint64 qty)
{
    RestockItem line;
    line.variantId = variant;
    line.supplierId = QStringLiteral("s1");
    line.supplierName = QStringLiteral("Speyside Traders");
    line.id = RestockItem::stableId(variant, line.supplierId);
    line.productTitle = variant;
    line.reason = reason;
    line.qty = qty;
    line.suggestedQty = qty;
    line.unitPrice = 20;
    line.addedBy = QStringLiteral("Sam");
    return line;
}

QStringList idsOf(const QList<RestockItem>& lines)
{
    QStringList ids;
    for (const RestockItem& line : lines)
        ids.append(line.variantId);
    return ids;
}

} // namespace

TEST(RestockMergeTest, GeneratedLinesRefreshTheListWithoutUndoingWhatPeopleDecided)
{
    RestockItem edited = lineOf("edited", RestockReason::soldRecently, 6);
    edited.suggestedQty = 2;
    edited.qtyEdited = true;
    RestockItem chosen = lineOf("chosen", RestockReason::soldRecently, 2);
    chosen.supplierChosen = true;
    chosen.chosenIsCheapest = false;
    const RestockItem manual = lineOf("manual", RestockReason::manual, 1);
    const RestockItem picking = lineOf("picking", RestockReason::picking, 1);
    const RestockItem same = lineOf("same", RestockReason::soldOut, 3);
    const RestockItem gone = lineOf("gone", RestockReason::belowMinStock, 2);
    const QList<RestockItem> existing{edited, chosen, manual, picking, same, gone};

    RestockItem genEdited = lineOf("edited", RestockReason::soldOut, 4);
    genEdited.addedBy = QStringLiteral("Generated");
    genEdited.unitPrice.reset();
    RestockItem genChosen = lineOf("chosen", RestockReason::soldOut, 5);
    genChosen.chosenIsCheapest = true;
    const RestockItem genManual = lineOf("manual", RestockReason::soldOut, 9);
    const RestockItem genSame = lineOf("same", RestockReason::soldOut, 3);
    const RestockItem genNew = lineOf("new", RestockReason::soldOut, 2);
    const RestockMergeResult result
        = mergeRestockItems(existing, {genEdited, genChosen, genManual, genSame, genNew});

    EXPECT_EQ(idsOf(result.upserts), QStringList({"edited", "chosen", "new"}));
    EXPECT_EQ(idsOf(result.stale), QStringList({"gone"}));
    const RestockItem& refreshed = result.upserts[0];
    EXPECT_EQ(refreshed.qty, 6);
    EXPECT_EQ(refreshed.suggestedQty, 4);
    EXPECT_EQ(refreshed.reason, RestockReason::soldOut);
    EXPECT_EQ(refreshed.addedBy, "Sam");
    EXPECT_EQ(refreshed.unitPrice, 20); // the generated line had no price
    EXPECT_EQ(result.upserts[1].qty, 5);
    EXPECT_FALSE(result.upserts[1].chosenIsCheapest);
    EXPECT_EQ(result.upserts[2], genNew);
}

TEST(RestockMergeTest, TheListGoesUnassignedFirstThenBySupplierAndTitleIgnoringCase)
{
    RestockItem unassigned = lineOf("z", RestockReason::manual, 1);
    unassigned.supplierId.reset();
    unassigned.supplierName.reset();
    RestockItem byId = lineOf("b", RestockReason::manual, 1);
    byId.supplierName.reset();
    byId.supplierId = QStringLiteral("alpha");
    RestockItem banana = lineOf("Banana", RestockReason::manual, 1);
    RestockItem apple = lineOf("apple", RestockReason::manual, 1);
    EXPECT_EQ(idsOf(sortedRestockList({banana, byId, apple, unassigned})), QStringList({"z", "b", "apple", "Banana"}));
}
