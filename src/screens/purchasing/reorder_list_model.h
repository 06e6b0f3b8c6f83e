#pragma once

#include "utils/purchasing/reorder_lines.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <optional>

namespace ravelin::purchasing {

// What one entry of a reorder list is.
enum class ReorderEntryKind { groupHeader, groupItem, productsHeader, othersHeader, mapped, unmapped };

struct ReorderEntry {
    ReorderEntryKind kind = ReorderEntryKind::mapped;
    int group = -1; // groups: the group; its items: theirs
    int index = -1; // the item in its group, the mapped line or the other product
};

// Where a group's "Create Order" stands: saving, or made (its order offered with "View"
// until a quantity of the group changes). An order whose save failed is kept, so that
// trying again with the same lines saves that order, never a second one.
struct ReorderGroupState {
    bool saving = false;
    std::optional<QString> orderId;
    std::optional<SupplierOrder> unsaved;
};

// The reorder screen's list: in the all-suppliers view each group's header and its
// items; in one supplier's view the "Products" header and the mapped lines that pass the
// search and filter, then the "Other Products" header and the others that pass. The
// quantities, the minimums being edited and the offers opened are held beside the
// lines: a change repaints only the entries it touches.
class ReorderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setGroups(QList<ReorderGroup> groups);
    void setLines(SupplierReorderLines lines);
    void setView(QString search, ReorderViewFilter filter);

    const QList<ReorderGroup>& groups() const { return groups_; }
    const SupplierReorderLines& lines() const { return lines_; }
    const ReorderQuantities& quantities() const { return quantities_; }
    // Sets or clears (none) the quantity of a line key; repaints its entries.
    void setQuantity(const QString& key, std::optional<qint64> quantity);
    // Puts every quantity set by hand in place at once (a reset, a restored draft).
    void setQuantities(ReorderQuantities quantities);

    ReorderGroupState groupState(int group) const;
    void setGroupState(int group, ReorderGroupState state);

    // The minimum shown on a product's cards while it is edited or saved; none once the
    // catalogue's own value shows again.
    std::optional<qint64> minEdit(const QString& productId) const;
    bool minSaving(const QString& productId) const { return minSaving_.contains(productId); }
    void setMinEdit(const QString& productId, std::optional<qint64> value, bool saving);
    // The minimum a mapped line's card shows.
    qint64 shownMinimum(const ReorderLine& line) const;

    // Whether a mapped line's offers are open: as the user set them, else open when an
    // offer is cheaper.
    bool offersOpen(const ReorderLine& line) const;
    void toggleOffers(int listRow);

    const ReorderEntry& entryAt(int listRow) const { return entries_[listRow]; }
    const ReorderGroup* groupAt(int listRow) const;
    const ReorderGroupItem* groupItemAt(int listRow) const;
    const ReorderLine* lineAt(int listRow) const;
    const SupplierProduct* otherAt(int listRow) const;
    // The quantity an item or line entry shows; 0 for the headers.
    qint64 quantityAt(int listRow) const;
    // The line key of an item or line entry; empty for the headers.
    QString keyAt(int listRow) const;
    // The list row of the entry with the line key; -1 when none is shown.
    int listRowOf(const QString& key) const;
    // The group an item's line key belongs to; -1 when none.
    int groupOfKey(const QString& key) const;

    int shownMapped() const { return shownMapped_; }
    int shownOthers() const { return shownOthers_; }
    bool allSuppliers() const { return allSuppliers_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    void quantitiesChanged();
    // Entries whose look changed but not their size: the view repaints them alone (a
    // change of the model's data would lay the whole list out again).
    void repaintRows(QList<int> rows);

private:
    void rebuildEntries();
    void repaintKey(const QString& key);
    void repaintProduct(const QString& productId);

    bool allSuppliers_ = true;
    QList<ReorderGroup> groups_;
    SupplierReorderLines lines_;
    QString search_;
    ReorderViewFilter filter_ = ReorderViewFilter::all;
    ReorderQuantities quantities_;
    QHash<QString, ReorderGroupState> groupStates_; // by supplier id
    QHash<QString, qint64> minEdits_; // by product id
    QSet<QString> minSaving_;
    QHash<QString, bool> offersOpen_; // by row id
    QList<ReorderEntry> entries_;
    QHash<QString, int> rowOfKey_;
    QHash<QString, QList<int>> rowsOfProduct_;
    QHash<QString, int> groupOfKey_;
    int shownMapped_ = 0;
    int shownOthers_ = 0;
};

} // namespace ravelin::purchasing
