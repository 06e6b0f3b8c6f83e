#include "screens/pricing/price_label_list_model.h"

#include "utils/money_text.h"
#include "utils/pence.h"

namespace ravelin::pricing {

PriceLabelListModel::PriceLabelListModel(Tab tab, QObject* parent) : QAbstractListModel(parent), tab_(tab) {}

void PriceLabelListModel::setQueue(const QList<PriceLabelChange>& queue)
{
    beginResetModel();
    rows_.clear();
    entries_.clear();
    if (tab_ == Tab::Pending) {
        entries_ = pendingEntries(queue);
        for (const PriceLabelChange& change : entries_)
            rows_.append(ArchivedRow{QString(), change});
    } else {
        rows_ = archivedRows(queue);
        for (const ArchivedRow& row : rows_) {
            if (row.entry)
                entries_.append(*row.entry);
        }
    }
    endResetModel();
}

void PriceLabelListModel::setSelection(QSet<QString> selected)
{
    selected_ = std::move(selected);
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1), {SelectedRole, Qt::CheckStateRole});
}

const PriceLabelChange* PriceLabelListModel::entryAt(int row) const
{
    if (row < 0 || row >= rows_.size() || !rows_[row].entry)
        return nullptr;
    return &*rows_[row].entry;
}

int PriceLabelListModel::rowOf(const QString& id) const
{
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_[i].entry && rows_[i].entry->id == id)
            return int(i);
    }
    return -1;
}

int PriceLabelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PriceLabelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const ArchivedRow& row = rows_[index.row()];
    if (!row.entry)
        return role == HeadingRole || role == Qt::DisplayRole ? QVariant(row.heading) : QVariant();
    const PriceLabelChange& change = *row.entry;
    switch (role) {
    case Qt::DisplayRole:
        return labelTitle(change);
    case IdRole:
        return change.id;
    case HeadingRole:
        return QString();
    case NewProductRole:
        return tab_ == Tab::Pending && change.isNewProduct;
    case PricesRole:
        return priceChangeText(change.oldPrice, change.newPrice).prices;
    case DifferenceRole:
        return priceChangeText(change.oldPrice, change.newPrice).difference;
    case RiseRole:
        return priceChangeText(change.oldPrice, change.newPrice).rise;
    case ModeRole:
        return modeLabel(change.priceMode);
    case CompareAtRole:
        return change.priceMode == PriceUpdateMode::compareAtRrp;
    case SupplierRole:
        return change.supplierName;
    case PrintLineRole:
        return QStringLiteral("Print a price label for this product")
            + (change.newPrice > 0 ? QStringLiteral(" \u00b7 RRP ") + money::pounds(pence::fromPounds(change.newPrice))
                                   : QString());
    case DatesRole:
        if (tab_ == Tab::Archived)
            return QStringLiteral("Updated ") + labelDate(change.changedAt)
                + QStringLiteral("  \u00b7  Label acknowledged ") + labelDate(change.labelAcknowledgedAt);
        return QStringLiteral("Digital \u2713  ") + labelDate(change.changedAt);
    case SelectedRole:
        return selected_.contains(change.id);
    case Qt::CheckStateRole:
        if (tab_ == Tab::Pending)
            return selected_.contains(change.id) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

} // namespace ravelin::pricing
