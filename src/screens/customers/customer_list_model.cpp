/*
 * Feeds the list view from a shared index and a vector of row numbers into it, so a new filter or
 * order replaces numbers and copies no customers. setRows() swaps both inside a model reset, while
 * setSelection() changes only the answers for the two selection roles.
 */
#include "screens/customers/customer_list_model.h"

namespace ravelin::customers {

// The conversion can move the day: 23:30 UTC on 31 May reads as 1 June in a zone one hour ahead.
QString customerDate(const QDateTime& at) { return at.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")); }

// The numbers mean something only within their own index, so the two are replaced together.
void CustomerListModel::setRows(std::shared_ptr<const CustomerListIndex> index, std::vector<int> rows)
{
    beginResetModel();
    index_ = std::move(index);
    rows_ = std::move(rows);
    endResetModel();
}

void CustomerListModel::setSelection(bool selectionMode, QSet<QString> selected)
{
    selectionMode_ = selectionMode;
    selected_ = std::move(selected);
    // With no rows the last index would be row -1, so nothing is announced.
    if (!rows_.empty())
        emit dataChanged(this->index(0), this->index(int(rows_.size()) - 1), {SelectedRole, SelectionModeRole});
}

int CustomerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ShopifyCustomer& customer = customerAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return customer.displayName;
    case SubtitleRole: {
        QStringList parts;
        for (const std::optional<QString>& part : {customer.email, customer.defaultAddress}) {
            if (part && !part->isEmpty())
                parts.append(*part);
        }
        return parts.join(QStringLiteral(" \u00B7 "));
    }
    case InitialRole:
        return customer.displayName.isEmpty() ? QStringLiteral("?") : customer.displayName.left(1).toUpper();
    case OrdersRole:
        return QString::number(customer.numberOfOrders) + QStringLiteral(" orders");
    case SpendRole:
        return customer.currencyCode + u' ' + customer.amountSpent;
    case LastOrderRole:
        return customer.lastOrderAt ? customerDate(*customer.lastOrderAt) : QString();
    case DeletableRole:
        return customer.numberOfOrders == 0;
    case SelectedRole:
        return selected_.contains(customer.id);
    case SelectionModeRole:
        return selectionMode_;
    default:
        return {};
    }
}

} // namespace ravelin::customers
