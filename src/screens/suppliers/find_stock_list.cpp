#include "screens/suppliers/find_stock_list.h"

#include "screens/suppliers/find_stock_card.h"

#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ravelin::suppliers {

namespace {

// Rows made beyond the edges of the view, so a small scroll finds them ready.
constexpr int kMargin = 3;
constexpr int kOfferLineGuess = 44;

// Sizes the rows; every row is covered by its card.
class FindStockRowDelegate : public QStyledItemDelegate {
public:
    explicit FindStockRowDelegate(FindStockList* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return QSize(view_->viewport()->width(), view_->rowHeight(index.row()));
    }
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}

private:
    FindStockList* view_;
};

} // namespace

void FindStockModel::setRows(std::shared_ptr<const FindStockIndex> index, QList<qsizetype> rows)
{
    beginResetModel();
    index_ = std::move(index);
    rows_ = std::move(rows);
    endResetModel();
}

QVariant FindStockModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    return itemAt(index.row()).title;
}

FindStockList::FindStockList(QWidget* parent) : QListView(parent), model_(new FindStockModel(this))
{
    setObjectName(QStringLiteral("findStockList"));
    setModel(model_);
    setItemDelegate(new FindStockRowDelegate(this));
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(24);
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &FindStockList::makeCards);
}

void FindStockList::setRows(std::shared_ptr<const FindStockIndex> index, QList<qsizetype> rows)
{
    dropCards();
    model_->setRows(std::move(index), std::move(rows));
    scheduleCards();
}

void FindStockList::toggle(const QString& key)
{
    if (!expanded_.remove(key))
        expanded_.insert(key);
    dropCards();
    scheduleDelayedItemsLayout();
    makeCards();
}

void FindStockList::makeCardsNow() { makeCards(); }

QString FindStockList::heightKey(const QString& key) const
{
    return (expanded_.contains(key) ? u'+' : u'-') + key;
}

int FindStockList::rowHeight(int row) const
{
    const FindStockItem& item = model_->itemAt(row);
    if (const auto known = heights_.constFind(heightKey(item.key)); known != heights_.constEnd())
        return *known;
    if (!expanded_.contains(item.key))
        return closedHeight_;
    return closedHeight_ + kOfferLineGuess * int(std::max<qsizetype>(1, item.offers.size()));
}

void FindStockList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    heights_.clear();
    scheduleCards();
}

void FindStockList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleCards();
}

void FindStockList::scheduleCards()
{
    if (!pending_.isActive())
        pending_.start();
}

void FindStockList::dropCards()
{
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it)
        setIndexWidget(model_->index(it.key()), nullptr);
    cards_.clear();
}

void FindStockList::makeCards()
{
    const int rows = model_->rowCount();
    if (rows == 0 || viewport()->height() <= 0)
        return;
    executeDelayedItemsLayout();
    const QModelIndex top = indexAt(QPoint(1, 1));
    const int first = std::max(0, (top.isValid() ? top.row() : 0) - kMargin);
    int last = first;
    while (last + 1 < rows) {
        const QRect place = visualRect(model_->index(last + 1));
        if (!place.isValid() || place.top() >= viewport()->height())
            break;
        ++last;
    }
    last = std::min(rows - 1, last + kMargin);
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (it.key() < first || it.key() > last || !it.value()) {
            setIndexWidget(model_->index(it.key()), nullptr);
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    bool resized = false;
    for (int row = first; row <= last; ++row) {
        if (cards_.contains(row))
            continue;
        const FindStockItem& item = model_->itemAt(row);
        auto* card = new FindStockCard(item, expanded_.contains(item.key));
        connect(card, &FindStockCard::toggleRequested, this, &FindStockList::toggle, Qt::QueuedConnection);
        connect(card, &FindStockCard::openSupplierRequested, this, &FindStockList::openSupplierRequested);
        cards_.insert(row, card);
        setIndexWidget(model_->index(row), card);
        const int height = card->hasHeightForWidth() ? card->heightForWidth(viewport()->width())
                                                     : card->sizeHint().height();
        const QString key = heightKey(item.key);
        if (heights_.value(key, -1) != height) {
            heights_.insert(key, height);
            resized = true;
        }
    }
    if (resized) {
        scheduleDelayedItemsLayout();
        scheduleCards();
    }
}

} // namespace ravelin::suppliers
