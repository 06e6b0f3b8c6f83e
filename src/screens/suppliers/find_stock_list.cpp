#include "screens/suppliers/find_stock_list.h"

#include "platform/value_releaser.h"

#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace ravelin::suppliers {

namespace {

// Rows made beyond the edges of the view, so a small scroll finds them ready.
constexpr int kMargin = 3;
constexpr int kClosedGuess = 72;
constexpr int kOfferLineGuess = 44;

} // namespace

FindStockList::FindStockList(std::shared_ptr<platform::ValueReleaser> releaser, QWidget* parent)
    : QAbstractScrollArea(parent), releaser_(std::move(releaser))
{
    setObjectName(QStringLiteral("findStockList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &FindStockList::makeCards);
}

void FindStockList::setRows(std::shared_ptr<const FindStockIndex> index, QList<qsizetype> rows)
{
    // The cards made stay for their items to take up again, over the same items (a new
    // filter) or new items alike (a source changed): a card is used again only for an
    // item just as it showed it.
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
        if (it.value())
            spare_.insert(it.value()->key(), it.value());
    }
    cards_.clear();
    // The index before may be the last hold on tens of thousands of items.
    releaser_->release(std::exchange(index_, std::move(index)));
    rows_ = std::move(rows);
    verticalScrollBar()->setValue(0);
    relayout();
    scheduleCards();
}

void FindStockList::toggle(const QString& key)
{
    if (!expanded_.remove(key))
        expanded_.insert(key);
    dropCards();
    relayout();
    makeCards();
}

int FindStockList::rowHeight(int row) const
{
    const FindStockItem& item = itemAt(row);
    if (!expanded_.contains(item.key))
        return closedHeights_.value(item.key, closedHeight_ > 0 ? closedHeight_ : kClosedGuess);
    if (const auto known = openHeights_.constFind(item.key); known != openHeights_.constEnd())
        return *known;
    return (closedHeight_ > 0 ? closedHeight_ : kClosedGuess)
        + kOfferLineGuess * int(std::max<qsizetype>(1, item.offers.size()));
}

void FindStockList::relayout()
{
    tops_.assign(std::size_t(rows_.size()) + 1, 0);
    for (int row = 0; row < rows_.size(); ++row)
        tops_[std::size_t(row) + 1] = tops_[std::size_t(row)] + rowHeight(row);
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setRange(0, std::max(0, tops_.back() - page));
    placeCards();
}

int FindStockList::rowAt(int y) const
{
    const auto after = std::upper_bound(tops_.cbegin(), tops_.cend() - 1, y);
    return std::max(0, int(after - tops_.cbegin()) - 1);
}

void FindStockList::scrollToRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    const int top = tops_[std::size_t(row)];
    const int bottom = tops_[std::size_t(row) + 1];
    const int at = verticalScrollBar()->value();
    if (top < at)
        verticalScrollBar()->setValue(top);
    else if (bottom > at + viewport()->height())
        verticalScrollBar()->setValue(bottom - viewport()->height());
    makeCards();
}

void FindStockList::makeCardsNow() { makeCards(); }

void FindStockList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    closedHeights_.clear();
    openHeights_.clear();
    closedHeight_ = 0;
    dropCards();
    relayout();
    scheduleCards();
}

void FindStockList::scrollContentsBy(int, int)
{
    placeCards();
    scheduleCards();
}

void FindStockList::scheduleCards()
{
    if (!pending_.isActive())
        pending_.start();
}

void FindStockList::dropCards()
{
    for (const QPointer<FindStockCard>& card : std::as_const(cards_))
        delete card.data();
    cards_.clear();
    dropSpare();
}

void FindStockList::dropSpare()
{
    for (const QPointer<FindStockCard>& card : std::as_const(spare_))
        delete card.data();
    spare_.clear();
}

void FindStockList::placeCards()
{
    const int at = verticalScrollBar()->value();
    const int width = viewport()->width();
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
        if (it.value() && it.key() < rows_.size())
            it.value()->setGeometry(0, tops_[std::size_t(it.key())] - at, width, rowHeight(it.key()));
    }
}

void FindStockList::makeCards()
{
    if (rows_.isEmpty() || viewport()->height() <= 0) {
        dropCards();
        return;
    }
    const int at = verticalScrollBar()->value();
    const int first = std::max(0, rowAt(at) - kMargin);
    const int last = std::min(int(rows_.size()) - 1, rowAt(at + viewport()->height()) + kMargin);
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (it.key() < first || it.key() > last || !it.value()) {
            delete it.value().data();
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    bool resized = false;
    const int width = viewport()->width();
    for (int row = first; row <= last; ++row) {
        if (cards_.contains(row))
            continue;
        const FindStockItem& item = itemAt(row);
        const bool open = expanded_.contains(item.key);
        if (FindStockCard* kept = spare_.take(item.key); kept && kept->expanded() == open && kept->item() == item) {
            cards_.insert(row, kept);
            continue;
        } else {
            delete kept;
        }
        auto* card = new FindStockCard(item, open, icons_, viewport());
        connect(card, &FindStockCard::toggleRequested, this, &FindStockList::toggle, Qt::QueuedConnection);
        connect(card, &FindStockCard::openSupplierRequested, this, &FindStockList::openSupplierRequested);
        cards_.insert(row, card);
        const int height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        if (!open && closedHeight_ == 0)
            closedHeight_ = height;
        QHash<QString, int>& heights = open ? openHeights_ : closedHeights_;
        if (rowHeight(row) != height) {
            heights.insert(item.key, height);
            resized = true;
        }
        card->show();
    }
    dropSpare();
    if (resized) {
        relayout();
        scheduleCards();
    } else {
        placeCards();
    }
}

} // namespace ravelin::suppliers
