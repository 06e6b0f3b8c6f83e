/*
 * Runs the restock list and reorder draft repositories on an embedded store and on a fake cloud,
 * chosen by the test parameter. A second repository with a store of its own but the same store id
 * plays another device, whose move comes between this device's first write and its refresh. The
 * outcome is then read from the collection itself, past the repository, to show which fields and
 * lines the refresh touched.
 */
#include "providers/stock/stock_take_fixture.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "repositories/suppliers/firestore_reorder_threshold_repository.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

struct RestockListRepositoryTest : StockTakeShop {
    std::shared_ptr<platform::DocumentStore> documents = newStore(std::chrono::milliseconds(50));
    FirestoreRestockListRepository repository{documents, kStoreId};

    // The id is built from variant and supplier, and the supplier is fixed here, so the number
    // alone tells lines apart. Both quantities start equal and no supplier name is set, which the
    // later checks count on.
    static RestockItem lineOf(int n, qint64 qty)
    {
        RestockItem line;
        line.variantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(n);
        line.supplierId = QStringLiteral("s1");
        line.id = RestockItem::stableId(line.variantId, line.supplierId);
        line.qty = qty;
        line.suggestedQty = qty;
        return line;
    }
    // Lines come in the order the query returns them, not the order they were written, so tests
    // with several lines look them up by id or sort the ids.
    QList<RestockItem> stored()
    {
        const platform::QuerySnapshot snapshot = await(documents->get(platform::Query(collection("restock_list"))));
        QList<RestockItem> lines;
        for (const platform::DocumentSnapshot& doc : snapshot.documents)
            lines.append(RestockItem::fromMap(doc.data));
        return lines;
    }
};

} // namespace

TEST_P(RestockListRepositoryTest, ARefreshWritesItsOwnFieldsAndLeavesAQuantitySetByHand)
{
    // Two chunks on the embedded store; the fake cloud answers 500 writes too slowly on a
    // busy machine, and the writes are the same there.
    const int count = GetParam() == Backend::Local ? 600 : 40;
    QList<RestockItem> lines;
    for (int n = 0; n < count; ++n)
        lines.append(lineOf(n, 2));
    await(repository.bulkUpsert(lines, {}));
    // Setting a quantity by hand also marks the line as edited, which is what shields it from the
    // refresh below.
    await(repository.setQty(lines[0].id, lines[0].variantId, 9));
    FirestoreRestockListRepository other(newStore(std::chrono::milliseconds(50)), kStoreId);
    // The supplier stays s1, so the line keeps its id and only its details change. The refresh
    // must then leave the name Speyside alone.
    await(other.move(lines[1].movedToSupplier({QStringLiteral("s1"), QStringLiteral("Speyside"), std::nullopt, 12.0,
                                                  6, false, true}),
        lines[1].id));

    QList<RestockItem> refreshed;
    for (RestockItem line : lines) {
        line.qty = 5;
        line.suggestedQty = 5;
        line.stockAtAdd = 3;
        line.supplierName = QStringLiteral("Overwritten");
        refreshed.append(line);
    }
    // Only the two named fields are taken from lines already stored. The quantity is not named,
    // yet it follows the suggestion from 2 to 5 unless edited by hand, where it stays 9. The name
    // "Overwritten" reaches no line.
    await(repository.bulkUpsert(refreshed, {RestockItem::kSuggestedQty, RestockItem::kStockAtAdd}));
    const QList<RestockItem> held = stored();
    ASSERT_EQ(held.size(), count);
    for (const RestockItem& line : held) {
        const bool edited = line.id == lines[0].id;
        EXPECT_EQ(line.qty, edited ? 9 : 5);
        EXPECT_EQ(line.qtyEdited, edited);
        EXPECT_EQ(line.stockAtAdd, 3);
        EXPECT_EQ(line.supplierName, line.id == lines[1].id ? std::optional<QString>("Speyside") : std::nullopt);
    }
}

TEST_P(RestockListRepositoryTest, ARefreshOfALineMovedMeanwhileIsNotWrittenBack)
{
    const RestockItem gin = lineOf(1, 2);
    const RestockItem rum = lineOf(2, 2);
    await(repository.bulkUpsert({gin, rum}, {}));
    FirestoreRestockListRepository other(newStore(std::chrono::milliseconds(50)), kStoreId);
    // Moving to s2 stores the gin under a new id and removes the entry at its old one, so the id
    // to expect later is that of the returned line.
    const RestockItem moved = await(other.move(
        gin.movedToSupplier({QStringLiteral("s2"), QStringLiteral("Speyside"), std::nullopt, 12.0, 6, false, true}),
        gin.id));

    // This device read the gin at s1 before the move: its refresh is left out, while a
    // line new to the list is still added.
    RestockItem staleGin = gin;
    staleGin.suggestedQty = 4;
    const RestockItem sloe = lineOf(3, 1);
    // The last argument holds the ids this device had read as stored. The gin's id is among them
    // but gone, so the line is not made again; the sloe's is not, so its absence means it is new.
    // The rum is not passed and stays as it was.
    await(repository.bulkUpsert({staleGin, sloe}, {RestockItem::kSuggestedQty}, {gin.id}));
    const QList<RestockItem> held = stored();
    QStringList ids;
    for (const RestockItem& line : held)
        ids.append(line.id);
    ids.sort();
    QStringList expected{moved.id, rum.id, sloe.id};
    expected.sort();
    EXPECT_EQ(ids, expected);
}

TEST_P(RestockListRepositoryTest, AMoveUnderTheLinesOwnIdDeletesNothing)
{
    const RestockItem line = lineOf(1, 3);
    await(repository.upsert(line, {}));
    // A move writes the line and removes the entry under the id given second. With both the same,
    // removing it regardless would lose the line just written.
    const RestockItem moved = await(repository.move(line, line.id));
    EXPECT_EQ(moved.qty, 3);
    EXPECT_EQ(stored(), QList<RestockItem>{moved});
}

TEST_P(RestockListRepositoryTest, ADraftKeepsWholeQuantitiesPerSupplier)
{
    FirestoreReorderThresholdRepository thresholds(documents, kStoreId);
    // A supplier without a draft reads as an empty map and not as an error, both before the first
    // save and after a delete.
    EXPECT_TRUE(await(thresholds.loadDraft(QStringLiteral("s1"))).isEmpty());
    await(thresholds.saveDraft(QStringLiteral("s1"), {{QStringLiteral("v1"), 3}}));
    EXPECT_EQ(await(thresholds.loadDraft(QStringLiteral("s1"))), (QHash<QString, qint64>{{QStringLiteral("v1"), 3}}));
    // Written past the repository to give the draft values saveDraft cannot: the double 2.0 reads
    // as the whole number 2, and the null entry is dropped.
    await(documents->set(collection("reorder_drafts") + "/s2",
        {{"quantities", QVariantMap{{"a", 2.0}, {"b", QVariant::fromValue(nullptr)}}}}));
    EXPECT_EQ(await(thresholds.loadDraft(QStringLiteral("s2"))), (QHash<QString, qint64>{{QStringLiteral("a"), 2}}));
    await(thresholds.deleteDraft(QStringLiteral("s1")));
    EXPECT_TRUE(await(thresholds.loadDraft(QStringLiteral("s1"))).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, RestockListRepositoryTest, ::testing::Values(Backend::Local, Backend::Cloud),
    backendName);
