#pragma once

#include "models/purchasing/supplier_order.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

// Every purchase order of the store, newest made first, with a status filter: a card
// per order opens it; "New PO" starts one. Followed live.
class PurchaseOrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrdersScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setFilter(std::optional<SupplierOrderStatus> filter);

private:
    void rebuild();

    state::ProviderContainer& container_;
    std::optional<SupplierOrderStatus> filter_;
    QList<QPushButton*> chips_;
    QStackedWidget* stack_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* noneOfStatus_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
};

} // namespace ravelin::purchasing
