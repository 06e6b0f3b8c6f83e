#pragma once

#include "models/orders/shopify_customer.h"

#include <QDialog>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::customers {

// One customer's details: e-mail (with a copy button), phone, address, orders, spend,
// dates and tags, the suspicious sign-up reasons in amber, "Close" and, for a customer
// without orders, a two-step "Delete". A failed deletion stays open with the failure
// in red; a deletion that went through closes it.
class CustomerDetailDialog : public QDialog {
    Q_OBJECT
public:
    CustomerDetailDialog(state::ProviderContainer& container, ShopifyCustomer customer, QStringList reasons,
        QWidget* parent = nullptr);

    QPushButton* closeButton() const { return close_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* confirmText() const { return confirm_; }
    QLabel* errorText() const { return error_; }
    QLabel* warningText() const { return warning_; }
    bool deleting() const { return deleting_; }

private:
    void setConfirming(bool confirming);
    void setDeleting(bool deleting);
    QCoro::Task<> doDelete();

    state::ProviderContainer& container_;
    ShopifyCustomer customer_;
    QPushButton* close_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLabel* confirm_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* warning_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool confirming_ = false;
    bool deleting_ = false;
};

} // namespace ravelin::customers
