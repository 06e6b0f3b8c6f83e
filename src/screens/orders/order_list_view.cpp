#include "screens/orders/order_list_view.h"

#include "design/widgets/material_icon.h"
#include "screens/orders/order_list_model.h"
#include "screens/orders/order_tile.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ravelin::orders {

namespace {

constexpr int kHeaderHeight = 36;
// Rows made beyond the edges of the view, so a small scroll finds them ready.
constexpr int kMargin = 3;

QString heightKey(const QString& orderId, bool open) { return orderId + (open ? u'+' : u'-'); }

// Draws the location headers; the order rows are covered by their tiles.
class OrderRowDelegate : public QStyledItemDelegate {
public:
    explicit OrderRowDelegate(OrderListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(view_->viewport()->width(), view_->rowHeight(index.row()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const OrderListModel* model = view_->listModel();
        if (!model->isHeader(index.row()))
            return;
        painter->save();
        const QRect box = option.rect.adjusted(12, 0, -12, 0);
        const QColor ink = option.palette.color(QPalette::WindowText);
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
    OrderListView* view_;
};

} // namespace

OrderListView::OrderListView(state::ProviderContainer& container, QWidget* noticeHost, QWidget* parent)
    : QListView(parent), container_(container), noticeHost_(noticeHost), model_(new OrderListModel(this))
{
    setObjectName(QStringLiteral("orderList"));
    setModel(model_);
    setItemDelegate(new OrderRowDelegate(this));
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(24);
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &OrderListView::makeTiles);
}

void OrderListView::setView(std::shared_ptr<const OrdersIndex> index, OrdersView view)
{
    dropTiles();
    model_->setView(std::move(index), std::move(view));
    scheduleTiles();
}

void OrderListView::setExpandAll(bool expandAll)
{
    expandAll_ = expandAll;
    flipped_.clear();
    dropTiles();
    scheduleDelayedItemsLayout();
    scheduleTiles();
}

OrderTile* OrderListView::tileAt(int row) const { return tiles_.value(row); }

void OrderListView::makeTilesNow() { makeTiles(); }

int OrderListView::rowHeight(int row) const
{
    if (model_->isHeader(row))
        return kHeaderHeight;
    const ShopifyOrder& order = model_->orderAt(row);
    const bool open = isOpen(order.id);
    if (const auto known = heights_.constFind(heightKey(order.id, open)); known != heights_.constEnd())
        return *known;
    // An opened tile's rows: locations, addresses and postage, the lines, the buttons.
    return open ? closedGuess_ + 160 + 26 * int(order.lineItems.size()) : closedGuess_;
}

void OrderListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    heights_.clear();
    scheduleTiles();
}

void OrderListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleTiles();
}

void OrderListView::scheduleTiles()
{
    if (!pending_.isActive())
        pending_.start();
}

void OrderListView::dropTiles()
{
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
    const QString key = heightKey(tile->order().id, tile->isExpanded());
    const int height = measure(tile);
    if (!tile->isExpanded())
        closedGuess_ = height;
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
    executeDelayedItemsLayout();
    const QModelIndex top = indexAt(QPoint(1, 1));
    const int first = std::max(0, (top.isValid() ? top.row() : 0) - kMargin);
    int last = first;
    while (last + 1 < rows && visualRect(model_->index(last + 1)).top() < viewport()->height())
        ++last;
    last = std::min(rows - 1, last + kMargin);
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (it.key() < first || it.key() > last || !it.value()) {
            setIndexWidget(model_->index(it.key()), nullptr);
            it = tiles_.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        if (model_->isHeader(row) || tiles_.contains(row))
            continue;
        const ShopifyOrder& order = model_->orderAt(row);
        auto* tile = new OrderTile(container_, order, isOpen(order.id));
        tile->setNoticeHost(noticeHost_);
        tile->setAutoFillBackground(true);
        const QString id = order.id;
        connect(tile, &OrderTile::expandedChanged, this, [this, id, row](bool open) {
            if (open == expandAll_)
                flipped_.remove(id);
            else
                flipped_.insert(id);
            if (OrderTile* shown = tiles_.value(row))
                remember(shown);
        });
        tiles_.insert(row, tile);
        setIndexWidget(model_->index(row), tile);
        remember(tile);
    }
}

} // namespace ravelin::orders
