#pragma once

#include "utils/orders/orders_view.h"

#include <QHash>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::orders {

class OrderListModel;
class OrderTile;

// The orders list, flat or grouped by location. Location headers and closed orders are
// drawn (name, status labels, summary); a click opens an order, and an opened order is
// an order tile, made only while its row is in sight (or near it) and dropped when it
// leaves, so ten thousand orders cost no more widgets than a screenful. Which orders are
// open is kept by order id across reloads; the expand-all flag opens or closes every
// order afresh.
class OrderListView : public QListView {
    Q_OBJECT
public:
    // Notices of actions whose tile was rebuilt before they ended go to the host.
    OrderListView(state::ProviderContainer& container, QWidget* noticeHost, QWidget* parent = nullptr);

    void setView(std::shared_ptr<const OrdersIndex> index, OrdersView view);
    OrderListModel* listModel() const { return model_; }

    bool expandAll() const { return expandAll_; }
    void setExpandAll(bool expandAll);

    // The tile of the row, when it is made (the row is open and in sight).
    OrderTile* tileAt(int row) const;
    bool isRowOpen(int row) const;
    // What a click on a closed order does: opens it.
    void openRow(int row);
    // Makes the tiles of the rows in sight now rather than on the next turn of the loop.
    void makeTilesNow();

    // The height a row is laid out with: the tile's own once it was made, else a guess.
    int rowHeight(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool isOpen(const QString& orderId) const { return expandAll_ != flipped_.contains(orderId); }
    void scheduleTiles();
    void makeTiles();
    void dropTiles();
    int measure(OrderTile* tile) const;
    void remember(OrderTile* tile);

    state::ProviderContainer& container_;
    QPointer<QWidget> noticeHost_;
    OrderListModel* model_ = nullptr;
    QTimer pending_;
    bool expandAll_ = false;
    QSet<QString> flipped_; // orders opened or closed against the expand-all flag
    QHash<int, QPointer<OrderTile>> tiles_;
    QHash<QString, int> heights_; // measured heights, by order id and open state
    int closedHeight_ = 64;
};

} // namespace ravelin::orders
