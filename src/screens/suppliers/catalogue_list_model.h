#pragma once

#include "models/online_store/catalogue.h"
#include "utils/suppliers/catalogue_tab_rows.h"

#include <QAbstractListModel>
#include <QHash>

namespace ravelin::suppliers {

// What one row card of the catalogue tab shows: the row, and for a row of the stocked
// group its suggestion, its shop product and variant and whether it offers its tick box.
// The pointers stay good until the model changes.
struct CatalogueRowView {
    const SupplierProduct* row = nullptr;
    const ProductMatch* suggestion = nullptr;
    ProductRecord product;
    const ProductVariant* variant = nullptr;
    bool selected = false;
    bool selectable = false;
};

// The catalogue tab's list: the stocked rows, the not-stocked group's header and, while
// it is expanded, the not-stocked rows, then an empty entry that lets the last row
// scroll clear of a button floating over the tab. Its entries are worked out per change
// of what it shows; a row's view is made only when it is drawn.
class CatalogueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, IdRole };
    // The kind of the trailing empty entry.
    static constexpr int kFooterKind = -1;

    using QAbstractListModel::QAbstractListModel;

    void setContent(CatalogueRowIndex index, const CatalogueGroups& groups, QHash<QString, ProductMatch> suggestions,
        QHash<QString, ProductRecord> productsById, bool showNotStocked);
    void setSelection(RowSelection selected);

    const QList<CatalogueListEntry>& entries() const { return entries_; }
    // The entry at the list row; none for the trailing one.
    std::optional<CatalogueListEntry> entryAt(int row) const;
    CatalogueRowView viewAt(int row) const;
    qsizetype notStockedCount() const { return notStockedCount_; }
    bool showsNotStocked() const { return showNotStocked_; }
    // The list row of the catalogue row with the id; -1 when it is not listed.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    CatalogueRowIndex index_;
    QList<CatalogueListEntry> entries_;
    QHash<QString, ProductMatch> suggestions_;
    QHash<QString, ProductRecord> productsById_;
    RowSelection selected_;
    qsizetype notStockedCount_ = 0;
    bool showNotStocked_ = false;
};

// "Not stocked (n)", the not-stocked group's header.
QString notStockedHeaderText(qsizetype count);

} // namespace ravelin::suppliers
