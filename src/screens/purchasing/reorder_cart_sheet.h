#pragma once

#include "models/purchasing/supplier_order.h"
#include "screens/purchasing/purchase_sheet.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

class CartLineRow;

// The reorder cart of one supplier over the lower part of the window: its lines, which
// follow the cart as it changes, the count and total (of whole pence), and "Create Draft
// Order", which stores the cart as a draft purchase order and empties the cart once it
// is stored; "View" then opens the order.
// It opens at 60 % of the window's height; its top edge drags it between 40 % and 90 %.
class ReorderCartSheet : public PurchaseSheet {
    Q_OBJECT
public:
    static constexpr double kOpenShare = 0.6;
    static constexpr double kLeastShare = 0.4;
    static constexpr double kMostShare = 0.9;

    ReorderCartSheet(state::ProviderContainer& container, QString supplierId, QWidget* parent);

    const QString& supplierId() const { return supplierId_; }
    bool isCreating() const { return creating_; }
    QLabel* title() const { return title_; }
    QPushButton* clearAllButton() const { return clearAll_; }
    QLabel* countText() const { return count_; }
    QLabel* totalText() const { return total_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* failureText() const { return failure_; }
    QPushButton* createButton() const { return create_; }
    const QList<CartLineRow*>& rows() const { return rows_; }

    // Stores the cart as a draft order; the cart is emptied and the sheet closed once the
    // store has it, else the cart stays and the failure is shown.
    QCoro::Task<> createDraftOrder();

private:
    void redraw();

    state::ProviderContainer& container_;
    QString supplierId_;
    bool creating_ = false;
    QLabel* title_ = nullptr;
    QPushButton* clearAll_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    QList<CartLineRow*> rows_;
    QLabel* empty_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* failure_ = nullptr;
    QPushButton* create_ = nullptr;
};

} // namespace ravelin::purchasing
