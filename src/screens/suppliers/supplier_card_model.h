#pragma once

#include "screens/suppliers/supplier_card_view.h"

#include <QAbstractListModel>

namespace ravelin::suppliers {

// The suppliers screen's cards, one per listed supplier in order, each as its view; a
// card is laid out only when the list sizes or draws it.
class SupplierCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SupplierIdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setCards(QList<SupplierCardView> cards);

    const QList<SupplierCardView>& cards() const { return cards_; }
    const SupplierCardView& cardAt(int row) const { return cards_.at(row); }
    // The list row of the supplier; -1 when it is not listed.
    int rowOf(const QString& supplierId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SupplierCardView> cards_;
};

} // namespace ravelin::suppliers
