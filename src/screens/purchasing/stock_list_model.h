#pragma once

#include "models/purchasing/supplier_order.h"
#include "utils/purchasing/stock_tab_rows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <optional>

namespace ravelin::purchasing {

// What one entry of the Stock tab's list is.
enum class StockEntryKind { recentHeader, order, gap, stockHeader, row };

// The Stock tab's list: when the supplier has orders, the "Recent Orders" header, its
// newest three orders and a gap; then the "Stock Levels" header and one entry per stock
// row. Headers and orders are shown by widgets the tab sets on their entries; rows are
// drawn by the StockRowDelegate. Which variants are in the cart is held beside the rows
// without being a change of the model, so a cart change repaints only the buttons whose
// answer changed.
class StockListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1 };
    static constexpr qsizetype kRecentOrders = 3;

    using QAbstractListModel::QAbstractListModel;

    // Resets the list with the rows.
    void setRows(StockTabRows rows);
    // The newest orders first; the list keeps three. Only the entries of the orders
    // section are inserted or removed.
    void setRecentOrders(const QList<SupplierOrder>& orders);
    // The variants of the supplier's cart lines; gives the list rows whose answer changed.
    QList<int> setInCart(QSet<QString> variantIds);

    const StockTabRows& content() const { return rows_; }
    const QList<SupplierOrder>& recentOrders() const { return orders_; }
    StockEntryKind kindAt(int listRow) const;
    // The stock row at the list row; none for another kind of entry.
    const StockRow* rowAt(int listRow) const;
    // The order at the list row; none for another kind of entry.
    const SupplierOrder* orderAt(int listRow) const;
    // The list row of the variant's stock row; -1 when it has none.
    int listRowOf(const QString& variantId) const;
    bool inCart(const QString& variantId) const { return inCart_.contains(variantId); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The entries before the first stock row.
    int leading() const;

    StockTabRows rows_;
    QList<SupplierOrder> orders_;
    QHash<QString, int> rowOfVariant_; // into rows_.rows
    QSet<QString> inCart_;
};

} // namespace ravelin::purchasing
