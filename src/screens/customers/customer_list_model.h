#pragma once

#include "utils/orders/customer_list_index.h"

#include <QAbstractListModel>
#include <QSet>

#include <memory>
#include <vector>

namespace ravelin::customers {

// The customers screen's visible rows: rows of a loaded list's index, in the screen's
// order, each row's texts made only when the view asks for it.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1, // e-mail and address, those present, joined by " · "
        InitialRole, // the name's first character in upper case, "?" for none
        OrdersRole, // "3 orders"
        SpendRole, // "GBP 12.50"
        LastOrderRole, // "dd/MM/yyyy", empty when unknown
        DeletableRole, // no orders
        SelectedRole,
        SelectionModeRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::shared_ptr<const CustomerListIndex> index, std::vector<int> rows);
    // The selection shown; rows repaint, the list stays.
    void setSelection(bool selectionMode, QSet<QString> selected);

    const std::vector<int>& rows() const { return rows_; }
    const ShopifyCustomer& customerAt(int row) const { return index_->customer(rows_[size_t(row)]); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const CustomerListIndex> index_;
    std::vector<int> rows_;
    bool selectionMode_ = false;
    QSet<QString> selected_;
};

// The date texts of the customers screen.
QString customerDate(const QDateTime& at);

} // namespace ravelin::customers
