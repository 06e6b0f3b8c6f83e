#include "screens/suppliers/catalogue_list_model.h"

#include "models/online_store/shopify_product.h"

namespace ravelin::suppliers {

QString notStockedHeaderText(qsizetype count) { return QStringLiteral("Not stocked (%1)").arg(count); }

void CatalogueListModel::setContent(CatalogueRowIndex index, const CatalogueGroups& groups,
    QHash<QString, ProductMatch> suggestions, QHash<QString, ProductRecord> productsById, bool showNotStocked)
{
    beginResetModel();
    index_ = std::move(index);
    entries_ = catalogueListEntries(groups, showNotStocked);
    suggestions_ = std::move(suggestions);
    productsById_ = std::move(productsById);
    notStockedCount_ = groups.notStocked.size();
    showNotStocked_ = showNotStocked;
    endResetModel();
}

void CatalogueListModel::setSelection(RowSelection selected)
{
    if (selected == selected_)
        return;
    selected_ = std::move(selected);
    if (!entries_.isEmpty())
        emit dataChanged(index(0), index(int(entries_.size()) - 1));
}

std::optional<CatalogueListEntry> CatalogueListModel::entryAt(int row) const
{
    if (row < 0 || row >= entries_.size())
        return std::nullopt;
    return entries_[row];
}

CatalogueRowView CatalogueListModel::viewAt(int row) const
{
    const std::optional<CatalogueListEntry> entry = entryAt(row);
    if (!entry || entry->kind == CatalogueListEntry::Kind::notStockedHeader)
        return {};
    CatalogueRowView view;
    view.row = &index_.rows()[entry->row];
    if (entry->kind == CatalogueListEntry::Kind::notStockedRow)
        return view;
    const SupplierProduct& product = *view.row;
    const auto suggestion = suggestions_.constFind(product.id);
    if (suggestion != suggestions_.cend())
        view.suggestion = &*suggestion;
    if (product.shopifyProductId) {
        view.product = productsById_.value(*product.shopifyProductId);
        if (view.product && product.shopifyVariantId) {
            for (const ProductVariant& variant : view.product->variants) {
                if (variant.id == *product.shopifyVariantId) {
                    view.variant = &variant;
                    break;
                }
            }
        }
    }
    view.selected = selected_.contains(product.id);
    view.selectable = isSelectable(product, suggestions_);
    return view;
}

int CatalogueListModel::rowOf(const QString& id) const
{
    const std::optional<qsizetype> place = index_.indexOf(id);
    if (!place)
        return -1;
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].row == *place)
            return i;
    }
    return -1;
}

int CatalogueListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || entries_.isEmpty())
        return 0;
    return int(entries_.size()) + 1;
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const std::optional<CatalogueListEntry> entry = entryAt(index.row());
    if (role == KindRole)
        return entry ? int(entry->kind) : kFooterKind;
    if (!entry)
        return {};
    if (entry->kind == CatalogueListEntry::Kind::notStockedHeader)
        return role == Qt::DisplayRole ? QVariant(notStockedHeaderText(notStockedCount_)) : QVariant();
    const SupplierProduct& row = index_.rows()[entry->row];
    switch (role) {
    case Qt::DisplayRole:
        return row.supplierName;
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

} // namespace ravelin::suppliers
