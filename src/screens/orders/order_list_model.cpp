/*
 * Flattens an orders view into one list of rows, flat or grouped. setView() builds the rows, and
 * the text methods follow a row's positions into the groups or the loaded orders. The index and
 * the view must therefore belong together.
 */
#include "screens/orders/order_list_model.h"

namespace ravelin::orders {

void OrderListModel::setView(std::shared_ptr<const OrdersIndex> index, OrdersView view)
{
    beginResetModel();
    // Index, view and rows all change inside the reset, so no reader meets rows that point into
    // another list.
    index_ = std::move(index);
    view_ = std::move(view);
    rows_.clear();
    if (!view_.groups.isEmpty()) {
        for (int g = 0; g < view_.groups.size(); ++g) {
            // Group 0 with orders 4 and 7 gives the rows {-1, 0}, {4, 0} and {7, 0}.
            rows_.append(Row{-1, g});
            for (const int order : view_.groups[g].orders)
                rows_.append(Row{order, g});
        }
    } else {
        rows_.reserve(view_.shown.size());
        for (const int order : view_.shown)
            rows_.append(Row{order, -1});
    }
    endResetModel();
}

int OrderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant OrderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || role != Qt::DisplayRole)
        return {};
    return isHeader(index.row()) ? headerName(index.row()) : orderAt(index.row()).name;
}

QString OrderListModel::headerName(int row) const
{
    const QString& name = view_.groups[rows_[row].group].name;
    return name.isEmpty() ? QStringLiteral("No location assigned") : name;
}

QString OrderListModel::headerCount(int row) const
{
    const qsizetype count = view_.groups[rows_[row].group].orders.size();
    return QString::number(count) + QStringLiteral(" order") + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace ravelin::orders
