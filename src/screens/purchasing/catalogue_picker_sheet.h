#pragma once

#include "models/suppliers/supplier_product.h"
#include "screens/purchasing/purchase_sheet.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;

namespace ravelin::purchasing {

// The catalogue rows a picker lists: the supplier's name for the product over its code,
// price, pack and link, as plain text.
class CataloguePickerModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SupplierProduct> rows);
    const QList<SupplierProduct>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SupplierProduct> rows_;
};

// Picks one row of a supplier's catalogue: a search of the names and codes, the rows
// found, a tap choosing one and closing the sheet. Opens at three quarters of the
// window's height and drags to 95 %.
class CataloguePickerSheet : public PurchaseSheet {
    Q_OBJECT
public:
    CataloguePickerSheet(QList<SupplierProduct> catalogue, QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    QLabel* emptyText() const { return empty_; }
    // The row tapped; none when the sheet closed another way.
    const std::optional<SupplierProduct>& chosen() const { return chosen_; }
    // Chooses the listed row and closes the sheet.
    void choose(int listed);

private:
    QList<SupplierProduct> catalogue_;
    std::optional<SupplierProduct> chosen_;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    CataloguePickerModel* model_ = nullptr;
    QLabel* empty_ = nullptr;
};

} // namespace ravelin::purchasing
