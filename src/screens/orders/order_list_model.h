#pragma once

#include "utils/orders/orders_view.h"

#include <QAbstractListModel>

#include <memory>

namespace ravelin::orders {

// The rows of the orders list: one per order of the shown list, or, grouped, each
// location's header row followed by its orders (an order at two locations stands in
// both groups). The orders themselves stay in the loaded list; a row only points at
// one.
class OrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        int order = -1; // position in the loaded list; -1 for a header
        int group = -1; // position in the view's groups, for a header
    };

    using QAbstractListModel::QAbstractListModel;

    void setView(std::shared_ptr<const OrdersIndex> index, OrdersView view);
    const OrdersView& view() const { return view_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool isHeader(int row) const { return rows_[row].order < 0; }
    const ShopifyOrder& orderAt(int row) const { return index_->orders()[rows_[row].order]; }
    // A header's name ("No location assigned" for orders without one) and count text.
    QString headerName(int row) const;
    QString headerCount(int row) const;

private:
    std::shared_ptr<const OrdersIndex> index_;
    OrdersView view_;
    QList<Row> rows_;
};

} // namespace ravelin::orders
