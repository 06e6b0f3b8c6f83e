/*
 * Serves one tab's price labels to a list view, role by role. In the Pending tab a row number is
 * directly a place in entries_; in the Archived tab it goes through rows_, where each row holds a
 * place in entries_ or -1 for a month heading. entryAt covers that difference, so rowOf and data
 * work the same way for both tabs. The ticked ids are held apart from the entries and matched by
 * id when a row is drawn.
 */
#include "screens/pricing/price_label_list_model.h"

#include "utils/money_text.h"
#include "utils/pence.h"

namespace ravelin::pricing {

PriceLabelListModel::PriceLabelListModel(Tab tab, QObject* parent) : QAbstractListModel(parent), tab_(tab) {}

void PriceLabelListModel::setQueue(const QList<PriceLabelChange>& queue)
{
    // entries_ and rows_ change together inside the reset, so the view drops its old indexes
    // before it asks for rows again.
    beginResetModel();
    if (tab_ == Tab::Pending) {
        entries_ = pendingEntries(queue);
    } else {
        ArchivedList archived = archivedList(queue);
        entries_ = std::move(archived.entries);
        rows_ = std::move(archived.rows);
    }
    endResetModel();
}

void PriceLabelListModel::setSelection(QSet<QString> selected)
{
    selected_ = std::move(selected);
    // With no rows there is no last index to name, so nothing is sent.
    if (const int rows = rowCount(); rows > 0)
        emit dataChanged(index(0), index(rows - 1), {SelectedRole, Qt::CheckStateRole});
}

const PriceLabelChange* PriceLabelListModel::entryAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (tab_ == Tab::Pending)
        return &entries_[row];
    // A heading gives null just as a row out of range does, so callers must test the result. The
    // pointer reaches into entries_ and must not be kept past the next setQueue.
    const qsizetype at = rows_[row].entry;
    return at < 0 ? nullptr : &entries_[at];
}

int PriceLabelListModel::rowOf(const QString& id) const
{
    // Headings give a null entry and are passed over; an id this tab doesn't list ends in -1.
    for (int row = 0; row < rowCount(); ++row) {
        if (const PriceLabelChange* entry = entryAt(row); entry && entry->id == id)
            return row;
    }
    return -1;
}

int PriceLabelListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(tab_ == Tab::Pending ? entries_.size() : rows_.size());
}

QVariant PriceLabelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The row's range is checked above, so a null entry here can only be a month heading, and
    // rows_ may be read.
    const PriceLabelChange* entry = entryAt(index.row());
    if (!entry) {
        const QString& heading = rows_[index.row()].heading;
        return role == HeadingRole || role == Qt::DisplayRole ? QVariant(heading) : QVariant();
    }
    const PriceLabelChange& change = *entry;
    switch (role) {
    case Qt::DisplayRole:
        return labelTitle(change);
    case IdRole:
        return change.id;
    case HeadingRole:
        return QString();
    case NewProductRole:
        // False for every archived row, even one that began as a new product.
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
        // The RRP is added only for a price above zero: 18.00 ends in "· RRP £18.00", while 0
        // leaves the sentence alone.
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
        // An invalid value, not Unchecked, tells the view that archived rows have no tick box.
        return {};
    default:
        return {};
    }
}

} // namespace ravelin::pricing
