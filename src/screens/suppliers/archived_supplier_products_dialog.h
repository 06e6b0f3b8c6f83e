#pragma once

#include "models/suppliers/supplier_product.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::suppliers {

// One supplier's archived catalogue rows with a tick box each: the name over the code
// and "mapped to Shopify", as plain text. The ticked ids are kept across changes of the
// rows, including ids whose rows have left the list.
class ArchivedRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The rows shown: ordered by name in character-code order.
    void setRows(QList<SupplierProduct> rows);
    const QList<SupplierProduct>& rows() const { return rows_; }
    const QSet<QString>& ticked() const { return ticked_; }
    void clearTicks();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void tickedChanged();

private:
    QList<SupplierProduct> rows_;
    QSet<QString> ticked_;
};

// "Archived products": the supplier's archived rows as the catalogue holds them now,
// the supplier being that of the first row given at opening. Ticked rows are restored
// to the catalogue; the dialog stays open and the restored rows leave its list.
class ArchivedSupplierProductsDialog : public QDialog {
    Q_OBJECT
public:
    ArchivedSupplierProductsDialog(
        state::ProviderContainer& container, const QList<SupplierProduct>& archived, QWidget* parent = nullptr);

    // Opens the dialog on the archived rows over the parent and ends once it has closed.
    static QCoro::Task<> review(state::ProviderContainer& container, QList<SupplierProduct> archived, QWidget* parent);

    ArchivedRowsModel* model() const { return model_; }
    QListView* list() const { return list_; }
    QLabel* title() const { return title_; }
    QLabel* note() const { return note_; }
    QLabel* error() const { return error_; }
    QPushButton* restoreButton() const;
    QPushButton* closeButton() const { return close_; }

    QCoro::Task<> restore();

private:
    void showRows(const QList<SupplierProduct>& archived);
    void redrawActions();

    state::ProviderContainer& container_;
    QString supplierId_;
    ArchivedRowsModel* model_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* close_ = nullptr;
    ui::BusyButton* restore_ = nullptr;
};

} // namespace ravelin::suppliers
