/*
 * Checks how the stock take list model turns a new set of items into signals for its view. A test
 * edits the fixture's items, which the model sees only at the next show(), and then reads the
 * signal spies and the rows. Few changes must arrive as exact row removals, insertions and data
 * changes, so that a view can keep its place; many at once must arrive as a single reset. The rows
 * keep the order of the items throughout.
 */
#include "platform/value_releaser.h"
#include "screens/stock_take/count_item_list.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::stock_take::CountItemModel;
using ravelin::stock_take::ItemFilter;

namespace {

// The variant id is built from the name, so tests can address an item by its name alone. The
// status is left at its default, which the pending filter shows.
StockTakeItem countItemOf(const QString& name)
{
    StockTakeItem item;
    item.variantId = QStringLiteral("gid://shopify/ProductVariant/") + name;
    item.productTitle = name;
    item.expectedQty = 3;
    return item;
}

// The model over a session's items, with every signal it sends counted and its
// consistency checked by Qt's own tester after each change.
struct CountModel : ::testing::Test {
    CountItemModel model{std::make_shared<ravelin::platform::ValueReleaser>()};
    // In fatal mode an inconsistent model ends the run at the first bad signal, before any
    // expectation below is reached.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy removed{&model, &QAbstractItemModel::rowsRemoved};
    QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy changed{&model, &QAbstractItemModel::dataChanged};
    StockTakeItems items;

    void show(ItemFilter filter = ItemFilter::pending, const QString& device = QStringLiteral("till-1"))
    {
        // The spies are emptied first, so the expectations after a show() concern that call alone
        // and nothing from earlier ones.
        resets.clear();
        removed.clear();
        inserted.clear();
        changed.clear();
        model.show(items, filter, device);
    }
    void setStatus(const QString& name, StockTakeItemStatus status)
    {
        // The name has to belong to an item already in the list, as the results of find() and
        // indexOf() are used unchecked. replaced() returns a new list, which is why it is assigned
        // back.
        StockTakeItem item = *items.find(countItemOf(name).variantId);
        item.status = status;
        items = items.replaced(*items.indexOf(item.variantId), item);
    }
    QStringList titles() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out.append(model.item(row).productTitle);
        return out;
    }
    // The first and last row of each removal or insertion signal.
    static QList<QPair<int, int>> spans(const QSignalSpy& spy)
    {
        QList<QPair<int, int>> out;
        // Argument 0 of these Qt signals is the parent index; 1 and 2 are the first and last row.
        for (const QList<QVariant>& signal : spy)
            out.append({signal.at(1).toInt(), signal.at(2).toInt()});
        return out;
    }
};

TEST_F(CountModel, RowsThatGoOrComeAreTakenOutAndPutInWhereTheyStand)
{
    QList<StockTakeItem> made;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        made.append(countItemOf(QString::fromLatin1(name)));
    items = StockTakeItems(made);
    show();
    EXPECT_EQ(titles(), (QStringList{"a", "b", "c", "d", "e", "f"}));

    setStatus("c", StockTakeItemStatus::counted);
    show();
    EXPECT_EQ(titles(), (QStringList{"a", "b", "d", "e", "f"}));
    EXPECT_EQ(spans(removed), (QList<QPair<int, int>>{{2, 2}}));
    EXPECT_TRUE(resets.isEmpty());

    setStatus("a", StockTakeItemStatus::counted);
    setStatus("d", StockTakeItemStatus::skipped);
    setStatus("e", StockTakeItemStatus::counted);
    show();
    EXPECT_EQ(titles(), (QStringList{"b", "f"}));
    // Spans are counted in the list as it stands when each signal is sent. From a, b, d, e, f row
    // 0 goes first; that leaves b, d, e, f, where d and e are rows 1 to 2 and go together.
    EXPECT_EQ(spans(removed), (QList<QPair<int, int>>{{0, 0}, {1, 2}}));

    // Put back, a new item at the end and a change in place.
    setStatus("c", StockTakeItemStatus::pending);
    items = items.appended(countItemOf("g"));
    StockTakeItem b = *items.find(countItemOf("b").variantId);
    b.expectedQty = 5;
    items = items.replaced(*items.indexOf(b.variantId), b);
    show();
    EXPECT_EQ(titles(), (QStringList{"b", "c", "f", "g"}));
    // The list was b, f. c returns between them at row 1, which makes three rows, so g comes in at
    // row 3.
    EXPECT_EQ(spans(inserted), (QList<QPair<int, int>>{{1, 1}, {3, 3}}));
    EXPECT_TRUE(removed.isEmpty());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(model.item(0).expectedQty, 5);
    EXPECT_TRUE(resets.isEmpty());

    // Another filter, or another device, shows the list afresh when much moves.
    show(ItemFilter::counted);
    EXPECT_EQ(titles(), (QStringList{"a", "e"}));
    show(ItemFilter::counted, QStringLiteral("till-2"));
    // The rows are the same for both devices, yet the change of device alone gives one reset.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.deviceId(), "till-2");
}

TEST_F(CountModel, AChangeOfManyRowsIsShownAfresh)
{
    QList<StockTakeItem> made;
    for (int i = 0; i < 600; ++i)
        made.append(countItemOf(QString::number(i)));
    items = StockTakeItems(made);
    show();
    // Every second item leaves, so no two removed rows are neighbours and following them would
    // take 300 separate removals. The odd names remain: row 0 is 1 and row 299 is 599.
    for (int i = 0; i < 600; i += 2)
        setStatus(QString::number(i), StockTakeItemStatus::counted);
    show();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(removed.isEmpty());
    ASSERT_EQ(model.rowCount(), 300);
    EXPECT_EQ(model.item(0).productTitle, "1");
    EXPECT_EQ(model.item(299).productTitle, "599");
}

TEST_F(CountModel, ItemsChangedWhereTheyStandAreFollowedRowByRow)
{
    QList<StockTakeItem> made;
    for (int i = 0; i < 600; ++i)
        made.append(countItemOf(QString::number(i)));
    items = StockTakeItems(made);
    show();

    // Across chunks: two neighbours counted, one far on, one changed in place.
    setStatus("10", StockTakeItemStatus::counted);
    setStatus("11", StockTakeItemStatus::counted);
    setStatus("500", StockTakeItemStatus::skipped);
    StockTakeItem five = *items.find(countItemOf("5").variantId);
    five.expectedQty = 9;
    // The items were made in order from 0, so the name 5 is also the index 5.
    items = items.replaced(5, five);
    show();
    EXPECT_TRUE(resets.isEmpty());
    // 10 and 11 are neighbours and go as one span. 500 stood at row 500, but two rows before it
    // have gone by then, so it leaves from row 498.
    EXPECT_EQ(spans(removed), (QList<QPair<int, int>>{{10, 11}, {498, 498}}));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 5);
    EXPECT_EQ(model.item(5).expectedQty, 9);
    ASSERT_EQ(model.rowCount(), 597);
    EXPECT_EQ(model.item(10).productTitle, "12");
    // Row 497 lies two places behind its name and row 498 three, as 500 is missing as well.
    EXPECT_EQ(model.item(497).productTitle, "499");
    EXPECT_EQ(model.item(498).productTitle, "501");

    // Put back: each comes in where it stands; a change under another filter is shown
    // by its row there.
    setStatus("11", StockTakeItemStatus::pending);
    setStatus("500", StockTakeItemStatus::pending);
    show();
    // 10 is still counted, so 11 comes in at row 10, right after 9. Only that one item is then
    // missing before 500, which puts it at row 499.
    EXPECT_EQ(spans(inserted), (QList<QPair<int, int>>{{10, 10}, {499, 499}}));
    EXPECT_EQ(model.item(10).productTitle, "11");
    EXPECT_EQ(model.item(499).productTitle, "500");
    show(ItemFilter::counted);
    setStatus("10", StockTakeItemStatus::skipped);
    setStatus("300", StockTakeItemStatus::counted);
    // Under this filter the list held only 10. One row leaves and one arrives, few enough to be
    // followed without a reset.
    show(ItemFilter::counted);
    EXPECT_EQ(titles(), QStringList{"300"});
    EXPECT_TRUE(resets.isEmpty());

    // Many changed at once: shown afresh.
    for (int i = 0; i < 600; i += 2)
        setStatus(QString::number(i), StockTakeItemStatus::counted);
    // 300 was listed already, so 299 rows are new, and the even names make 300 in all.
    show(ItemFilter::counted);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.rowCount(), 300);
}

} // namespace
