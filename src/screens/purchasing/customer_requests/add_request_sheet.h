#pragma once

#include "models/purchasing/customer_request.h"
#include "providers/purchasing/customer_requests_notifier.h"
#include "screens/purchasing/purchase_sheet.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::purchasing {

// What the sheet opens with: from Find Product, the product's title as the text and
// its link; from the requests screen, nothing.
struct AddRequestArguments {
    std::optional<QString> initialProductText;
    std::optional<QString> productId;
    std::optional<QString> productTitle;
    std::optional<QString> variantId;
    std::optional<QString> variantTitle;
};

// "Customer request": the product wanted and the customer, the rest optional and
// partly hidden, with the supplier the product can come from shown as it is typed.
// "Save request" waits for the store; a refused write keeps the sheet open with what
// was typed and says so.
class AddCustomerRequestSheet : public PurchaseSheet {
    Q_OBJECT
public:
    static inline const QString kSaveFailed = QStringLiteral("Couldn't save the request — please try again");

    AddCustomerRequestSheet(state::ProviderContainer& container, AddRequestArguments arguments, QWidget* parent = nullptr);

    const std::optional<CustomerRequest>& saved() const { return saved_; }

    QLineEdit* productField() const { return product_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    QLineEdit* quantityField() const { return quantity_; }
    QLineEdit* priceQuotedField() const { return quoted_; }
    QLineEdit* budgetField() const { return budget_; }
    QLineEdit* emailField() const { return email_; }
    QComboBox* contactBy() const { return contactBy_; }
    QLabel* supplierLine() const { return supplierLine_; }
    QLabel* linkLine() const { return linkLine_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* findCustomerButton() const { return find_; }
    QPushButton* unlinkButton() const { return unlink_; }
    QPushButton* detailToggle() const { return detail_; }
    QCheckBox* longTermBox() const { return longTerm_; }
    QLabel* failure() const { return failure_; }

    // What Save would pass to the requests' add.
    NewCustomerRequest typed() const;

private:
    void refresh();
    QCoro::Task<> findCustomer();
    QCoro::Task<> saveRequest();

    state::ProviderContainer& container_;
    AddRequestArguments link_;
    std::optional<QString> customerId_;
    std::optional<CustomerRequest> saved_;
    bool saving_ = false;
    QLineEdit* product_ = nullptr;
    QLabel* linkLine_ = nullptr;
    QPushButton* unlink_ = nullptr;
    QWidget* linkRow_ = nullptr;
    QLabel* supplierLine_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* find_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QComboBox* contactBy_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* detail_ = nullptr;
    QWidget* detailSection_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* quoted_ = nullptr;
    QLineEdit* budget_ = nullptr;
    QLineEdit* email_ = nullptr;
    QCheckBox* longTerm_ = nullptr;
    QLabel* failure_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

// Opens the sheet over the parent; completes with the saved request, or none when it
// is cancelled or dismissed.
QCoro::Task<std::optional<CustomerRequest>> showAddCustomerRequestSheet(
    state::ProviderContainer& container, QWidget* parent, AddRequestArguments arguments = {});

} // namespace ravelin::purchasing
