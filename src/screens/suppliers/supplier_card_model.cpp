#include "screens/suppliers/supplier_card_model.h"

namespace ravelin::suppliers {

void SupplierCardModel::setCards(QList<SupplierCardView> cards)
{
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
}

int SupplierCardModel::rowOf(const QString& supplierId) const
{
    for (qsizetype row = 0; row < cards_.size(); ++row) {
        if (cards_[row].id == supplierId)
            return int(row);
    }
    return -1;
}

int SupplierCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cards_.size()); }

QVariant SupplierCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= cards_.size())
        return {};
    const SupplierCardView& card = cards_.at(index.row());
    if (role == SupplierIdRole)
        return card.id;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return card.name;
    return {};
}

} // namespace ravelin::suppliers
