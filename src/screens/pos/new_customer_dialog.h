#pragma once

#include "models/orders/shopify_customer.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace ravelin {
class ShopifyCustomersApi;
}

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::pos {

// Creates an online-store customer from a name, an e-mail address and a phone,
// prefilled from the picker's search text, and closes (accepted) with the created
// customer. A refused creation keeps the dialog open with what was typed and the
// store's reason.
class NewCustomerDialog : public QDialog {
    Q_OBJECT
public:
    NewCustomerDialog(state::ProviderContainer& container, const QString& search, QWidget* parent = nullptr);

    ui::FormField* firstName() const { return firstName_; }
    ui::FormField* lastName() const { return lastName_; }
    ui::FormField* email() const { return email_; }
    ui::FormField* phone() const { return phone_; }
    ui::BusyButton* createButton() const { return create_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString errorText() const;
    // The customer the store created; none until then.
    const std::optional<ShopifyCustomer>& created() const { return created_; }

private:
    void create();
    QCoro::Task<> run(std::shared_ptr<ShopifyCustomersApi> customers, NewCustomer customer);
    void setBusy(bool busy);
    void showError(const QString& message);

    state::ProviderContainer& container_;
    ui::FormField* firstName_ = nullptr;
    ui::FormField* lastName_ = nullptr;
    ui::FormField* email_ = nullptr;
    ui::FormField* phone_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    ui::BusyButton* create_ = nullptr;
    std::optional<ShopifyCustomer> created_;
};

} // namespace ravelin::pos
