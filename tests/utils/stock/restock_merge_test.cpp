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
    EXPECT_EQ(result.refreshed, QSet<QString>({edited.id, chosen.id})) << "the new line is no refresh";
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

TEST(RestockMergeTest, MergedLinesTakeTheirPlacesAsAFullSortWouldPutThem)
{
    // Supplier names equal but for case order as one, so their lines interleave by title.
    const auto at = [](const QString& variant, const QString& supplier) {
        RestockItem line = lineOf(variant, RestockReason::soldRecently, 1);
        line.supplierId = supplier.toLower();
        line.supplierName = supplier;
        line.id = RestockItem::stableId(variant, line.supplierId);
        return line;
    };
    RestockItem unassigned = lineOf("m", RestockReason::soldRecently, 1);
    unassigned.supplierId.reset();
    unassigned.supplierName.reset();
    unassigned.id = RestockItem::stableId("m", std::nullopt);
    const QList<RestockItem> held
        = sortedRestockList({at("b", "ACME"), at("d", "acme"), at("k", "Beta"), at("x", "Zed")});
    RestockItem refreshed = held[2];
    refreshed.qty = 9;
    const QList<RestockItem> upserts{at("c", "Acme"), refreshed, unassigned, at("a", "acme"), at("y", "Zed"),
        at("l", "beta")};

    const QList<RestockItem> merged = withMergedLines(held, upserts);

    EXPECT_EQ(idsOf(merged), QStringList({"m", "a", "b", "c", "d", "k", "l", "x", "y"}));
    EXPECT_EQ(merged[5].qty, 9);
    EXPECT_EQ(held[2].qty, 1) << "the list given is another holder's: it stays as it was";
    QList<RestockItem> all = held;
    all[2] = refreshed;
    for (const RestockItem& line : upserts)
        if (line.id != refreshed.id)
            all.append(line);
    EXPECT_EQ(idsOf(sortedRestockList(all)), idsOf(merged));
}
