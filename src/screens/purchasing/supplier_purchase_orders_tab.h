#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

class OrderSummaryTile;

// The Purchase Orders tab of a saved stock supplier: "New PO", then every order raised
// with the supplier, newest made first, each a tile that opens it; followed live, so an
// order made on another device shows here.
class SupplierPurchaseOrdersTab : public QWidget {
    Q_OBJECT
public:
    SupplierPurchaseOrdersTab(state::ProviderContainer& container, QString supplierId, QWidget* parent = nullptr);

    QPushButton* newOrderButton() const { return newOrder_; }
    QLabel* emptyText() const { return empty_; }
    const QList<OrderSummaryTile*>& tiles() const { return tiles_; }

private:
    void refresh();

    state::ProviderContainer& container_;
    QString supplierId_;
    QPushButton* newOrder_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* orders_ = nullptr;
    QList<OrderSummaryTile*> tiles_;
};

} // namespace ravelin::purchasing
