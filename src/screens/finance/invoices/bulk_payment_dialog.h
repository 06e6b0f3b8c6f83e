#pragma once

#include "models/payables/invoice_payment.h"

#include <QDateTime>
#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ravelin::payables {

// What the bulk payment records against each invoice.
struct BulkPaymentDetails {
    QDateTime paymentDate;
    PaymentMethod method = PaymentMethod::bacs;
    std::optional<QString> reference;
};

// "Pay n invoices": the payment date (now at first, "dd/MM/yyyy", picked between 2000
// and 2100), the method (BACS at first) and an optional reference, trimmed.
class BulkPaymentDialog : public QDialog {
    Q_OBJECT
public:
    BulkPaymentDialog(int count, const QDateTime& now, QWidget* parent = nullptr);

    QLineEdit* dateField() const { return date_; }
    QToolButton* pickDateButton() const { return pick_; }
    QComboBox* methodChoice() const { return method_; }
    QLineEdit* referenceField() const { return reference_; }
    QPushButton* payButton() const { return pay_; }
    void setPaymentDate(const QDateTime& date);
    BulkPaymentDetails details() const;

signals:
    void paymentChosen(BulkPaymentDetails details);

private:
    QDateTime paymentDate_;
    QLineEdit* date_ = nullptr;
    QToolButton* pick_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QPushButton* pay_ = nullptr;
};

} // namespace ravelin::payables
