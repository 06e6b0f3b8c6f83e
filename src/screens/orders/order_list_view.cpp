/*
 * Draws closed orders and headers through a delegate and lays real tiles over the open orders near
 * the view. An order is open when its id's presence in flipped_ differs from the expand-all flag.
 * Scrolling, resizing, a new view or a changed open state schedules makeTiles(), which settles the
 * layout, finds the rows in sight, drops tiles no longer wanted and makes the lacking ones. A new
 * tile's measured height goes back into the layout through rowHeight(). Tiles are kept by row
 * number, so they must be dropped before the rows change.
 */
#include "screens/orders/order_list_view.h"

#include "design/widgets/material_icon.h"
#include "screens/orders/label_colours.h"
#include "screens/orders/order_list_model.h"
#include "screens/orders/order_tile.h"
#include "utils/orders/order_tile_labels.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

namespace ravelin::orders {

namespace {

constexpr int kHeaderHeight = 36;
// Rows made beyond the edges of the view, so a small scroll finds them ready.
constexpr int kMargin = 3;

// Draws the location headers and the closed orders; an open order is covered by its
// tile.
class OrderRowDelegate : public QStyledItemDelegate {
public:
    explicit OrderRowDelegate(OrderListView* view) : QStyledItemDelegate(view), view_(view) {}

    // Takes the height from the view, so a drawn row and the place of a tile follow the same
    // figure.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(view_->viewport()->width(), view_->rowHeight(index.row()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const OrderListModel* model = view_->listModel();
        if (!model->isHeader(index.row())) {
            // An open row is left blank even before its tile is made.
            if (!view_->isRowOpen(index.row()))
                paintClosed(painter, option, model->orderAt(index.row()));
            return;
        }
        painter->save();
        const QRect box = option.rect.adjusted(12, 0, -12, 0);
        const QColor ink = option.palette.color(QPalette::WindowText);
        // Half of the icon's 18 pixels above the middle centres it; the text then starts at 26,
        // leaving a gap of 8.
        painter->drawPixmap(box.left(), box.center().y() - 9, ui::materialPixmap(QStringLiteral("place"), 18, ink));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(ink);
        const QRect text = box.adjusted(26, 0, 0, 0);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, model->headerName(index.row()));
        painter->setFont(option.font);
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignRight, model->headerCount(index.row()));
        painter->restore();
    }

private:
    // The closed tile: the name in bold and the status labels, then the summary on at
    // most two lines, cut with an ellipsis.
    static void paintClosed(QPainter* painter, const QStyleOptionViewItem& option, const ShopifyOrder& order)
    {
        painter->save();
        const QRect box = option.rect.adjusted(16, 8, -16, -8);
        const QColor ink = option.palette.color(QPalette::WindowText);
        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetrics boldMetrics(bold);
        // A long name may take a third of the width, which leaves room for the labels beside it.
        const QString name = boldMetrics.elidedText(order.name, Qt::ElideRight, box.width() / 3);
        painter->setFont(bold);
        painter->setPen(ink);
        const QRect top(box.left(), box.top(), box.width(), boldMetrics.height() + 4);
        painter->drawText(top, Qt::AlignVCenter | Qt::AlignLeft, name);
        QFont small = option.font;
        small.setPixelSize(11);
        const QFontMetrics smallMetrics(small);
        painter->setFont(small);
        int x = box.left() + boldMetrics.horizontalAdvance(name) + 8;
        for (const OrderLabel& label : orderHeaderLabels(order)) {
            const QColor colour = labelColour(label.colour);
            QColor tint = colour;
            tint.setAlphaF(0.12);
            const QRect pill(x, top.top() + 1, smallMetrics.horizontalAdvance(label.text) + 12, top.height() - 2);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->drawRoundedRect(pill, 8, 8);
            painter->setPen(colour);
            painter->drawText(pill, Qt::AlignCenter, label.text);
            // right() is the last pixel inside the pill: one at 100 with a width of 60 ends at
            // 159, so the next starts at 165, five clear pixels on.
            x = pill.right() + 6;
        }
        painter->setFont(option.font);
        painter->setPen(ink);
        const QFontMetrics metrics(option.font);
        const QRect summary(box.left(), top.bottom() + 2, box.width(), metrics.lineSpacing() * 2);
        // The first line as it wraps, the rest on the second, cut with an ellipsis.
        const QString text = orderSummary(order);
        // The layout only finds where the first line breaks; the text itself is drawn below with
        // the painter.
        QTextLayout lines(text, option.font);
        lines.beginLayout();
        QTextLine first = lines.createLine();
        first.setLineWidth(summary.width());
        // Not valid when the first line took the whole text, and then no second line is drawn.
        QTextLine second = lines.createLine();
        lines.endLayout();
        const QRect line(summary.left(), summary.top(), summary.width(), metrics.lineSpacing());
        painter->drawText(line, Qt::AlignLeft, text.mid(first.textStart(), first.textLength()));
        if (second.isValid()) {
            painter->drawText(line.translated(0, metrics.lineSpacing()), Qt::AlignLeft,
                metrics.elidedText(text.mid(second.textStart()).trimmed(), Qt::ElideRight, summary.width()));
        }
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    OrderListView* view_;
};

} // namespace

OrderListView::OrderListView(state::ProviderContainer& container, QWidget* noticeHost, QWidget* parent)
    : QListView(parent), container_(container), noticeHost_(noticeHost), model_(new OrderListModel(this))
{
    setObjectName(QStringLiteral("orderList"));
    setModel(model_);
    setItemDelegate(new OrderRowDelegate(this));
    // Headers, closed orders and opened tiles differ in height, so each row has to be asked for
    // its own.
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // Laid out whole: the rows in sight are found from their places.
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(24);
    const QFontMetrics metrics(font());
    // Must hold what paintClosed() draws: margins of 8 above and below, the name line and two
    // summary lines, with some room between. With a font height and line spacing of 16 it is 16 +
    // 16 + 6 + 32 + 4 = 74.
    closedHeight_ = 16 + metrics.height() + 6 + 2 * metrics.lineSpacing() + 4;
    // Clicks on headers reach openRow() too, which ignores them.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    pending_.setSingleShot(true);
    // With no interval the timer fires on the next turn of the event loop, after the current
    // events are handled.
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &OrderListView::makeTiles);
}

// The tiles go first, while their row numbers still name the old rows. Open states and measured
// heights are kept by order id and so survive the change.
void OrderListView::setView(std::shared_ptr<const OrdersIndex> index, OrdersView view)
{
    dropTiles();
    model_->setView(std::move(index), std::move(view));
    scheduleTiles();
}

void OrderListView::setExpandAll(bool expandAll)
{
    expandAll_ = expandAll;
    // The exceptions were relative to the old flag; kept, they would turn into their opposite.
    flipped_.clear();
    dropTiles();
    scheduleDelayedItemsLayout();
    scheduleTiles();
}

OrderTile* OrderListView::tileAt(int row) const { return tiles_.value(row); }

// The header test must come first, since a header has no order for orderAt() to look up.
bool OrderListView::isRowOpen(int row) const { return !model_->isHeader(row) && isOpen(model_->orderAt(row).id); }

// Opens only. Closing comes from the tile itself, through its expandedChanged signal.
void OrderListView::openRow(int row)
{
    if (row < 0 || row >= model_->rowCount() || model_->isHeader(row) || isRowOpen(row))
        return;
    const QString id = model_->orderAt(row).id;
    // With expand-all on, a closed order is one listed in flipped_, so opening removes it; with it
    // off, opening adds it.
    if (expandAll_)
        flipped_.remove(id);
    else
        flipped_.insert(id);
    scheduleDelayedItemsLayout();
    // Made at once rather than scheduled, so the tile stands in the row when the call returns,
    // provided the row is near the view.
    makeTiles();
}

void OrderListView::makeTilesNow() { makeTiles(); }

// The delegate asks this during layout, for rows without a tile as well. A guess is replaced once
// remember() has stored the tile's height.
int OrderListView::rowHeight(int row) const
{
    if (model_->isHeader(row))
        return kHeaderHeight;
    const ShopifyOrder& order = model_->orderAt(row);
    if (!isOpen(order.id))
        return closedHeight_;
    if (const auto known = heights_.constFind(order.id); known != heights_.constEnd())
        return *known;
    // An opened tile's rows: locations, addresses and postage, the lines, the buttons.
    return closedHeight_ + 160 + 26 * int(order.lineItems.size());
}

void OrderListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // The heights were measured for the old width, at which texts may wrap differently.
    heights_.clear();
    scheduleTiles();
}

void OrderListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleTiles();
}

// A burst of scroll or resize events leads to a single run of makeTiles(), as a pending timer is
// not started again.
void OrderListView::scheduleTiles()
{
    if (!pending_.isActive())
        pending_.start();
}

void OrderListView::dropTiles()
{
    // The view owns the widgets set on its rows, so setting null also disposes of the tile.
    for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it)
        setIndexWidget(model_->index(it.key()), nullptr);
    tiles_.clear();
}

int OrderListView::measure(OrderTile* tile) const
{
    const int width = viewport()->width();
    return tile->hasHeightForWidth() ? tile->heightForWidth(width) : tile->sizeHint().height();
}

void OrderListView::remember(OrderTile* tile)
{
    const QString& key = tile->order().id;
    const int height = measure(tile);
    // Only a changed height asks for another layout; -1 stands for one never measured. Without
    // this test each new tile would cause a further round for nothing.
    if (heights_.value(key, -1) != height) {
        heights_.insert(key, height);
        scheduleDelayedItemsLayout();
        scheduleTiles();
    }
}

void OrderListView::makeTiles()
{
    const int rows = model_->rowCount();
    if (rows == 0 || viewport()->height() <= 0)
        return;
    // Carries out a waiting layout now, because the places read below must reflect the rows just
    // opened or closed.
    executeDelayedItemsLayout();
    const QModelIndex top = indexAt(QPoint(1, 1));
    // With row 10 at the top and row 18 the last in sight, the rows 7 to 21 get tiles. When no row
    // is found at the top, the search starts from row 0.
    const int first = std::max(0, (top.isValid() ? top.row() : 0) - kMargin);
    int last = first;
    for (;;) {
        if (last + 1 >= rows)
            break;
        // Walks down until a row starts below the view. Rows above it have a negative top and are
        // passed over.
        const QRect place = visualRect(model_->index(last + 1));
        if (!place.isValid() || place.top() >= viewport()->height())
            break;
        ++last;
    }
    last = std::min(rows - 1, last + kMargin);
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        // Goes out of range, was closed, or was already deleted, which the guarded pointer shows
        // as null. The last case lets the row get a new tile below.
        if (it.key() < first || it.key() > last || !it.value() || !isRowOpen(it.key())) {
            setIndexWidget(model_->index(it.key()), nullptr);
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        // An existing tile is left alone, so it keeps its state while it remains near the view.
        if (!isRowOpen(row) || tiles_.contains(row))
            continue;
        const ShopifyOrder& order = model_->orderAt(row);
        auto* tile = new OrderTile(container_, order, true);
        // Lets a notice still appear when the tile is dropped before its action has ended.
        tile->setNoticeHost(noticeHost_);
        tile->setAutoFillBackground(true);
        // Copied for the handler, as the order itself lives in a list that a reload may replace.
        const QString id = order.id;
        // Closing the tile hands the row back to the drawing.
        connect(tile, &OrderTile::expandedChanged, this, [this, id](bool open) {
            // flipped_ holds only departures from the flag: with expand-all off, closing removes
            // the id and opening adds it.
            if (open == expandAll_)
                flipped_.remove(id);
            else
                flipped_.insert(id);
            scheduleDelayedItemsLayout();
            // Scheduled, not run here, because the signal comes from the very tile that
            // makeTiles() would take away.
            scheduleTiles();
        });
        tiles_.insert(row, tile);
        setIndexWidget(model_->index(row), tile);
        // Measured once it sits in the view, from which it inherits its font.
        remember(tile);
    }
}

} // namespace ravelin::orders
