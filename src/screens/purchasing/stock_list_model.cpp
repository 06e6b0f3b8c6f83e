#include "screens/purchasing/stock_list_model.h"

namespace ravelin::purchasing {

namespace {

// The entries of the orders section for that many orders: the header, the orders and
// the gap, or none.
int sectionSize(qsizetype orders) { return orders == 0 ? 0 : int(orders) + 2; }

} // namespace

void StockListModel::setRows(StockTabRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    rowOfVariant_.clear();
    rowOfVariant_.reserve(rows_.rows.size());
    for (qsizetype i = 0; i < rows_.rows.size(); ++i)
        rowOfVariant_.insert(rows_.rows[i].variantId(), int(i));
    endResetModel();
}

void StockListModel::setRecentOrders(const QList<SupplierOrder>& orders)
{
    const QList<SupplierOrder> shown = orders.mid(0, kRecentOrders);
    const int before = sectionSize(orders_.size());
    const int after = sectionSize(shown.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        orders_ = shown;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        orders_ = shown;
        endInsertRows();
    } else {
        orders_ = shown;
    }
    if (after > 0)
        emit dataChanged(index(0), index(after - 1));
}

QList<int> StockListModel::setInCart(QSet<QString> variantIds)
{
    QList<int> changed;
    for (const QString& id : std::as_const(variantIds)) {
        if (!inCart_.contains(id) && rowOfVariant_.contains(id))
            changed.append(leading() + rowOfVariant_.value(id));
    }
    for (const QString& id : std::as_const(inCart_)) {
        if (!variantIds.contains(id) && rowOfVariant_.contains(id))
            changed.append(leading() + rowOfVariant_.value(id));
    }
    inCart_ = std::move(variantIds);
    return changed;
}

int StockListModel::leading() const { return sectionSize(orders_.size()) + 1; }

StockEntryKind StockListModel::kindAt(int listRow) const
{
    const int section = sectionSize(orders_.size());
    if (listRow < section) {
        if (listRow == 0)
            return StockEntryKind::recentHeader;
        return listRow == section - 1 ? StockEntryKind::gap : StockEntryKind::order;
    }
    return listRow == section ? StockEntryKind::stockHeader : StockEntryKind::row;
}

const StockRow* StockListModel::rowAt(int listRow) const
{
    const int at = listRow - leading();
    return at >= 0 && at < rows_.rows.size() ? &rows_.rows[at] : nullptr;
}

const SupplierOrder* StockListModel::orderAt(int listRow) const
{
    return kindAt(listRow) == StockEntryKind::order ? &orders_[listRow - 1] : nullptr;
}

int StockListModel::listRowOf(const QString& variantId) const
{
    const auto found = rowOfVariant_.constFind(variantId);
    return found == rowOfVariant_.cend() ? -1 : leading() + *found;
}

int StockListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : leading() + int(rows_.rows.size());
}

QVariant StockListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != KindRole)
        return {};
    return int(kindAt(index.row()));
}

} // namespace ravelin::purchasing
