#pragma once

#include "models/orders/shopify_customer.h"
#include "state/subscription.h"

#include <QDialog>
#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

class NewCustomerDialog;

// Finds an online-store customer by name, e-mail or phone in the store's customer
// list, or creates one, and closes with the customer chosen (none when cancelled or
// dismissed): `closedWith` is emitted once, also when the dialog is destroyed open.
class CustomerPickerDialog : public QDialog {
    Q_OBJECT
public:
    CustomerPickerDialog(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~CustomerPickerDialog() override;

    QLineEdit* searchField() const { return search_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* cancelButton() const { return cancel_; }
    QListWidget* list() const { return list_; }
    // "loading", "empty" or "list": what the middle of the dialog shows.
    QString state() const;
    // The customers the rows show, in their order.
    const QList<ShopifyCustomer>& shown() const { return shown_; }
    // The new-customer dialog while it is open.
    NewCustomerDialog* newCustomerDialog() const { return newCustomer_; }
    const std::optional<ShopifyCustomer>& chosen() const { return chosen_; }

    void done(int result) override;

signals:
    void closedWith(const std::optional<ShopifyCustomer>& customer);

private:
    void refresh();
    void choose(const ShopifyCustomer& customer);
    void openNewCustomer();
    void announce();

    state::ProviderContainer& container_;
    QLineEdit* search_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QStackedWidget* middle_ = nullptr;
    QListWidget* list_ = nullptr;
    NewCustomerDialog* newCustomer_ = nullptr;
    QList<ShopifyCustomer> shown_;
    std::optional<ShopifyCustomer> chosen_;
    bool announced_ = false;
    state::Subscription watch_;
};

// Opens the picker over the parent and completes with the chosen customer, or none
// when it is cancelled, dismissed or destroyed with its parent.
QCoro::Task<std::optional<ShopifyCustomer>> showCustomerPicker(state::ProviderContainer& container, QWidget* parent);

} // namespace ravelin::pos
