/*
 * Turns either all suppliers' groups or one supplier's lines into one flat list of entries,
 * headers included, which a delegate can paint through the accessors. setGroups() and setLines()
 * choose the mode; like setView(), they replace the rows inside a model reset by calling
 * rebuildEntries(). Quantities, minimum edits, open strips and group states are held apart, under
 * ids instead of rows, so they outlast a rebuild. Changing them repaints rows but does not rebuild
 * the list.
 */
#include "screens/purchasing/reorder_list_model.h"

namespace ravelin::purchasing {

void ReorderListModel::setGroups(QList<ReorderGroup> groups)
{
    beginResetModel();
    allSuppliers_ = true;
    // A group's state follows its supplier, wherever the group now stands.
    groups_ = std::move(groups);
    groupOfKey_.clear();
    // A variant found in more than one group ends up with the last of them, as insert() replaces
    // the earlier value.
    for (int g = 0; g < groups_.size(); ++g) {
        for (const ReorderGroupItem& item : std::as_const(groups_[g].items))
            groupOfKey_.insert(item.threshold.variantId, g);
    }
    rebuildEntries();
    endResetModel();
}

void ReorderListModel::setLines(SupplierReorderLines lines)
{
    beginResetModel();
    allSuppliers_ = false;
    lines_ = std::move(lines);
    rebuildEntries();
    endResetModel();
}

// Search and filter apply to one supplier's lines; in the other mode the groups are listed in full
// whatever is set here.
void ReorderListModel::setView(QString search, ReorderViewFilter filter)
{
    beginResetModel();
    search_ = std::move(search);
    filter_ = filter;
    rebuildEntries();
    endResetModel();
}

// Needs an open model reset around it, as entries_ changes without row signals of its own. Two
// mapped lines and one other give header 0, cards 1 and 2, header 3 and tile 4.
void ReorderListModel::rebuildEntries()
{
    entries_.clear();
    rowOfKey_.clear();
    rowsOfProduct_.clear();
    shownMapped_ = 0;
    shownOthers_ = 0;
    const auto add = [&](ReorderEntry entry, const QString& key) {
        if (!key.isEmpty())
            rowOfKey_.insert(key, int(entries_.size()));
        entries_.append(entry);
    };
    if (allSuppliers_) {
        for (int g = 0; g < groups_.size(); ++g) {
            add({ReorderEntryKind::groupHeader, g, -1}, {});
            for (int i = 0; i < groups_[g].items.size(); ++i)
                add({ReorderEntryKind::groupItem, g, i}, groups_[g].items[i].threshold.variantId);
        }
        return;
    }
    // The matching indices are gathered first because a section with no match gets no header.
    QList<int> mapped;
    for (int i = 0; i < lines_.mapped.size(); ++i) {
        const ReorderLine& line = lines_.mapped[i];
        if (matchesSearch(line.product->title, search_) && passesFilter(line, quantityOf(line, quantities_), filter_))
            mapped.append(i);
    }
    QList<int> others;
    for (int i = 0; i < lines_.unmapped.size(); ++i) {
        const SupplierProduct& other = lines_.unmapped[i];
        if (matchesSearch(other.supplierName, search_) && passesFilter(quantityOf(other, quantities_), filter_))
            others.append(i);
    }
    shownMapped_ = int(mapped.size());
    shownOthers_ = int(others.size());
    if (!mapped.isEmpty()) {
        add({ReorderEntryKind::productsHeader, -1, -1}, {});
        for (const int i : std::as_const(mapped)) {
            // A product can stand on several cards, so its rows are kept as a list. This must come
            // before add(), while the size is still the number of the coming row.
            rowsOfProduct_[lines_.mapped[i].product->id].append(int(entries_.size()));
            add({ReorderEntryKind::mapped, -1, i}, lines_.mapped[i].row.id);
        }
    }
    if (!others.isEmpty()) {
        add({ReorderEntryKind::othersHeader, -1, -1}, {});
        for (const int i : std::as_const(others))
            add({ReorderEntryKind::unmapped, -1, i}, lines_.unmapped[i].id);
    }
}

// No value removes the entry, which differs from storing 0; quantityOf() then settles what is
// shown. The rows are not filtered again, so a line stays in view while its quantity is stepped.
void ReorderListModel::setQuantity(const QString& key, std::optional<qint64> quantity)
{
    if (quantity)
        quantities_.insert(key, *quantity);
    else
        quantities_.remove(key);
    repaintKey(key);
    emit quantitiesChanged();
}

void ReorderListModel::setQuantities(ReorderQuantities quantities)
{
    quantities_ = std::move(quantities);
    if (!entries_.isEmpty())
        emit dataChanged(index(0), index(int(entries_.size()) - 1));
    emit quantitiesChanged();
}

ReorderGroupState ReorderListModel::groupState(int group) const
{
    if (group < 0 || group >= groups_.size())
        return {};
    return groupStates_.value(groups_[group].supplierId);
}

void ReorderListModel::setGroupState(int group, ReorderGroupState state)
{
    if (group < 0 || group >= groups_.size())
        return;
    groupStates_.insert(groups_[group].supplierId, std::move(state));
    // With one supplier's lines there are no group headers, so the state is stored and nothing is
    // repainted.
    for (int row = 0; row < entries_.size(); ++row) {
        if (entries_[row].kind == ReorderEntryKind::groupHeader && entries_[row].group == group)
            emit repaintRows({row});
    }
}

// The edit and the saving mark are set independently of each other. Both are held by product, so
// all its shown cards are repainted.
void ReorderListModel::setMinEdit(const QString& productId, std::optional<qint64> value, bool saving)
{
    if (value)
        minEdits_.insert(productId, *value);
    else
        minEdits_.remove(productId);
    if (saving)
        minSaving_.insert(productId);
    else
        minSaving_.remove(productId);
    repaintProduct(productId);
}

// The optional keeps an edit to 0 apart from no edit at all.
std::optional<qint64> ReorderListModel::minEdit(const QString& productId) const
{
    const auto found = minEdits_.constFind(productId);
    if (found == minEdits_.cend())
        return std::nullopt;
    return *found;
}

qint64 ReorderListModel::shownMinimum(const ReorderLine& line) const
{
    return minEdits_.value(line.product->id, cardMinStock(line));
}

bool ReorderListModel::offersOpen(const ReorderLine& line) const
{
    // Until a strip is toggled it follows cheaperElsewhere(); afterwards the stored choice wins,
    // even when new lines are set.
    return offersOpen_.value(line.row.id, cheaperElsewhere(line));
}

void ReorderListModel::toggleOffers(int listRow)
{
    const ReorderLine* line = lineAt(listRow);
    if (!line || line->offers.isEmpty())
        return;
    offersOpen_.insert(line->row.id, !offersOpen(*line));
    // Names the size role since opening or closing the strip changes the card's height.
    emit dataChanged(index(listRow), index(listRow), {Qt::SizeHintRole});
}

// The pointer leads into groups_, so it must not be kept past the next setGroups(). Returning null
// for rows of another kind lets callers try one accessor after another.
const ReorderGroup* ReorderListModel::groupAt(int listRow) const
{
    if (listRow < 0 || listRow >= entries_.size() || entries_[listRow].kind != ReorderEntryKind::groupHeader)
        return nullptr;
    return &groups_[entries_[listRow].group];
}

const ReorderGroupItem* ReorderListModel::groupItemAt(int listRow) const
{
    if (listRow < 0 || listRow >= entries_.size() || entries_[listRow].kind != ReorderEntryKind::groupItem)
        return nullptr;
    return &groups_[entries_[listRow].group].items[entries_[listRow].index];
}

const ReorderLine* ReorderListModel::lineAt(int listRow) const
{
    if (listRow < 0 || listRow >= entries_.size() || entries_[listRow].kind != ReorderEntryKind::mapped)
        return nullptr;
    return &lines_.mapped[entries_[listRow].index];
}

const SupplierProduct* ReorderListModel::otherAt(int listRow) const
{
    if (listRow < 0 || listRow >= entries_.size() || entries_[listRow].kind != ReorderEntryKind::unmapped)
        return nullptr;
    return &lines_.unmapped[entries_[listRow].index];
}

qint64 ReorderListModel::quantityAt(int listRow) const
{
    if (const ReorderGroupItem* item = groupItemAt(listRow))
        return quantityOf(*item, quantities_);
    if (const ReorderLine* line = lineAt(listRow))
        return quantityOf(*line, quantities_);
    if (const SupplierProduct* other = otherAt(listRow))
        return quantityOf(*other, quantities_);
    return 0;
}

// Has to return the same ids that rebuildEntries() registers, or listRowOf() would not lead back
// to the row.
QString ReorderListModel::keyAt(int listRow) const
{
    if (const ReorderGroupItem* item = groupItemAt(listRow))
        return item->threshold.variantId;
    if (const ReorderLine* line = lineAt(listRow))
        return line->row.id;
    if (const SupplierProduct* other = otherAt(listRow))
        return other->id;
    return {};
}

int ReorderListModel::listRowOf(const QString& key) const { return rowOfKey_.value(key, -1); }

int ReorderListModel::groupOfKey(const QString& key) const { return groupOfKey_.value(key, -1); }

void ReorderListModel::repaintKey(const QString& key)
{
    // groupOfKey_ keeps its contents after setLines(), hence the check of allSuppliers_ further
    // down.
    const int row = listRowOf(key);
    if (row >= 0)
        emit repaintRows({row});
    // The group's header shows whether it has anything to order.
    if (const int group = groupOfKey(key); allSuppliers_ && group >= 0) {
        // Walks up from the item to its header: with headers at 0 and 3, a key at row 4 finds 3. A
        // key without a row starts at -1, so the loop does not run.
        for (int header = row; header >= 0; --header) {
            if (entries_[header].kind == ReorderEntryKind::groupHeader) {
                emit repaintRows({header});
                break;
            }
        }
    }
}

void ReorderListModel::repaintProduct(const QString& productId)
{
    const QList<int> rows = rowsOfProduct_.value(productId);
    if (!rows.isEmpty())
        emit repaintRows(rows);
}

int ReorderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

QVariant ReorderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (const ReorderGroup* group = groupAt(index.row()))
            return group->supplierName;
        if (const ReorderGroupItem* item = groupItemAt(index.row()))
            return item->product->title;
        if (const ReorderLine* line = lineAt(index.row()))
            return line->product->title;
        if (const SupplierProduct* other = otherAt(index.row()))
            return other->supplierName;
    }
    return {};
}

} // namespace ravelin::purchasing
