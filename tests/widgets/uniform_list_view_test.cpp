/*
 * Holds UniformListView to the behaviour of a QListView with uniform item sizes by driving both
 * from one model and comparing scroll bars, row rectangles, hit tests and rendered pictures after
 * each change. Pair keeps the two in step: it applies the same settings and scrolling to both, and
 * lets pending events run before comparing. The last test leaves the comparison and counts index
 * requests on a large model, to show that a reset costs about as much as the rows in sight.
 */
#include "widgets/uniform_list_view.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin::ui;

namespace {

// Rows of one size, the hovered one shaded, its text at the right edge so a row's width
// shows in the picture.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height of 23 is what the scroll positions further down are computed from; the width of
    // 180 decides when a view is too narrow for a row.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {180, 23}; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, Qt::yellow);
        painter->drawText(option.rect, Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
};

// A string list that counts the indexes asked of it.
class CountingModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        ++asked;
        return QStringListModel::index(row, column, parent);
    }
    // Mutable because index() is const. A test sets it back to zero just before the stretch it
    // wants to measure.
    mutable int asked = 0;
};

QStringList numbered(int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows.append(QStringLiteral("row %1").arg(i));
    return rows;
}

// Delivers the move straight to the viewport, so the real pointer plays no part. With no button
// held, this counts as hovering rather than dragging.
void hover(QAbstractItemView* view, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

// The view beside a list view in list mode with uniform item sizes, on one model.
struct Pair {
    // Declared before the views, so it is destroyed after them and they never hold a dead model.
    QStringListModel model{numbered(300)};
    UniformListView mine;
    QListView reference;

    explicit Pair(QSize size)
    {
        reference.setUniformItemSizes(true);
        for (QAbstractItemView* view : views()) {
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            view->setSelectionMode(QAbstractItemView::NoSelection);
            view->setMouseTracking(true);
            view->setModel(&model);
            // A view does not take ownership of its delegate, so each gets its own, parented to it
            // and deleted with it.
            view->setItemDelegate(new RowDelegate(view));
            view->resize(size);
            view->show();
        }
        settle();
    }
    std::vector<QAbstractItemView*> views() { return {&mine, &reference}; }
    void settle()
    {
        // Handling one event can post another, such as a layout followed by a repaint, so a single
        // pass might leave one view behind the other.
        for (int turn = 0; turn < 5; ++turn)
            QApplication::processEvents();
    }
    void scroll(int value)
    {
        for (QAbstractItemView* view : views())
            view->verticalScrollBar()->setValue(value);
        settle();
    }
    // Everything the two show and answer, the first difference named.
    std::string difference()
    {
        settle();
        for (auto [a, b] : {std::pair{mine.verticalScrollBar(), reference.verticalScrollBar()},
                 std::pair{mine.horizontalScrollBar(), reference.horizontalScrollBar()}}) {
            if (a->maximum() != b->maximum() || a->value() != b->value() || a->singleStep() != b->singleStep()
                || a->pageStep() != b->pageStep() || a->isVisible() != b->isVisible())
                return "scroll bars";
        }
        // Covers rows outside the viewport too, since visualRect also gives positions for rows
        // scrolled out of sight.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (mine.visualRect(model.index(row)) != reference.visualRect(model.index(row)))
                return "rect of row " + std::to_string(row);
        }
        // The grid starts and ends just outside the viewport to compare the answers for points
        // beyond the edge. Steps of 5 are smaller than the row height of 23, so no full row in
        // sight is skipped.
        for (int y = -3; y < mine.viewport()->height() + 3; y += 5) {
            for (int x = -3; x < mine.viewport()->width() + 3; x += 31) {
                if (mine.indexAt({x, y}) != reference.indexAt({x, y}))
                    return "row at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
        // Compared last, because a mismatch in the earlier checks says more about the cause than
        // two differing pictures.
        if (mine.grab().toImage() != reference.grab().toImage())
            return "picture";
        return {};
    }
};

TEST(UniformListView, DrawsAndAnswersAsAListViewWithUniformRows)
{
    Pair pair({300, 200});
    EXPECT_EQ(pair.difference(), "") << "at the top";
    // 1234 is 53 rows of 23 pixels plus 15, so row 53 is at the top with its first 15 pixels cut
    // off.
    pair.scroll(1234);
    EXPECT_EQ(pair.difference(), "") << "scrolled part of a row";
    for (QAbstractItemView* view : pair.views())
        hover(view, {40, 50});
    EXPECT_EQ(pair.difference(), "") << "a row hovered";
    pair.scroll(pair.mine.verticalScrollBar()->maximum());
    EXPECT_EQ(pair.difference(), "") << "at the bottom, the hovered row scrolled away";

    pair.model.setStringList(numbered(4));
    EXPECT_EQ(pair.difference(), "") << "fewer rows than fit";
    // The inserted rows are blank and bring the list to 44. Removing the first 30 leaves 14, which
    // at 322 pixels still need scrolling.
    pair.model.insertRows(1, 40);
    EXPECT_EQ(pair.difference(), "") << "rows put in";
    pair.model.removeRows(0, 30);
    EXPECT_EQ(pair.difference(), "") << "rows taken out";
    pair.model.setStringList({});
    EXPECT_EQ(pair.difference(), "") << "no rows";
    pair.model.setStringList(numbered(50));
    // 120 pixels are less than the row width of 180, so this brings in the horizontal scroll bar.
    for (QAbstractItemView* view : pair.views())
        view->resize(120, 150);
    EXPECT_EQ(pair.difference(), "") << "narrower than a row";
}

TEST(UniformListView, ScrollsToARowAsAListViewDoes)
{
    Pair pair({300, 200});
    const struct {
        int row;
        QAbstractItemView::ScrollHint hint;
    } cases[] = {
        {100, QAbstractItemView::EnsureVisible}, // below: brought to the bottom
        {90, QAbstractItemView::EnsureVisible}, // above: brought to the top
        {92, QAbstractItemView::EnsureVisible}, // in sight: stays
        {150, QAbstractItemView::PositionAtCenter},
        {160, QAbstractItemView::PositionAtBottom},
        {299, QAbstractItemView::PositionAtTop}, // as far as the list goes
    };
    // The order matters, as each case starts where the one before left the views. Row 100 ends at
    // pixel 2323, so with less than 200 pixels in sight the top is then beyond 2123. Row 90 starts
    // at 2070 and lies above that. With it at the top, row 92 at 2116 is already in sight.
    for (const auto& c : cases) {
        for (QAbstractItemView* view : pair.views())
            view->scrollTo(pair.model.index(c.row), c.hint);
        EXPECT_EQ(pair.mine.verticalScrollBar()->value(), pair.reference.verticalScrollBar()->value()) << c.row;
    }
}

TEST(UniformListView, AClickOnARowReportsItAndAResetWalksNoRows)
{
    CountingModel model(numbered(100'000));
    UniformListView view;
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.setItemDelegate(new RowDelegate(&view));
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    // Puts row 5000 at the top, so row 5002 is in sight, 46 pixels down, and can be clicked.
    view.verticalScrollBar()->setValue(23 * 5'000);
    QApplication::processEvents();

    QSignalSpy clicked(&view, &QAbstractItemView::clicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(5'002)).center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toModelIndex().row(), 5'002);

    // Counting starts here, leaving out the requests made by showing, scrolling and clicking.
    model.asked = 0;
    model.setStringList(numbered(100'000));
    // No events run between the reset and this call, and a scroll bar clamps its value to its
    // range, so the range has to cover the new rows by now for row 70000 to be reached.
    view.verticalScrollBar()->setValue(23 * 70'000);
    view.repaint();
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 23 * 100'000 - view.viewport()->height());
    // Fewer than ten full rows fit in 200 pixels, so the limit allows several requests for each,
    // yet a walk over 100,000 rows would far exceed it.
    EXPECT_LT(model.asked, 100) << "only the rows in sight";
    EXPECT_EQ(view.indexAt({10, 5}).row(), 70'000);
}

} // namespace
