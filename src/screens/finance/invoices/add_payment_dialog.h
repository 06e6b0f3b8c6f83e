#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "screens/finance/invoices/ledger_picker_dialog.h"

#include <QDateTime>
#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::payables {

class InvoiceDateField;

// Payment methods as a choice shows them: "BACS", "CARD", "CHEQUE", "OTHER".
QString paymentMethodLabel(PaymentMethod method);

// "Record Payment" of a new payment on the invoice, or "Edit Payment" of one of its
// payments. A new payment may be matched to a bank line and a card line picked here,
// which fill the amount, date and reference. "Record"/"Save" stores it through the
// invoices list and closes; an amount that is no amount above £0 does nothing; a
// refused write shows "Payment failed: " and the error and keeps the dialog, and
// recording again writes the same payment; one another device recorded from the same
// payments meanwhile refuses it, saying so.
class AddPaymentDialog : public QDialog {
    Q_OBJECT
public:
    // `made`: the invoice's stored payments as shown (its other payments for an edit),
    // which the amount owed and a new payment's id are worked out from.
    AddPaymentDialog(state::ProviderContainer& container, Invoice invoice, QList<InvoicePayment> made,
        std::optional<InvoicePayment> editing, QWidget* parent = nullptr);

    // Opens the dialog over the parent and ends once it has closed.
    static QCoro::Task<> open(state::ProviderContainer& container, Invoice invoice, QList<InvoicePayment> made,
        std::optional<InvoicePayment> editing, QWidget* parent);

    bool isEditing() const { return editing_.has_value(); }
    ui::FormField* amountField() const { return amount_; }
    ui::FormField* referenceField() const { return reference_; }
    InvoiceDateField* dateField() const { return date_; }
    QComboBox* methodChoice() const { return method_; }
    ui::BusyButton* confirmButton() const { return confirm_; }
    QPushButton* bankButton() const { return bankButton_; }
    QPushButton* cardButton() const { return cardButton_; }
    QLabel* error() const { return error_; }
    const std::optional<PickerLine>& bankLine() const { return bankLine_; }
    const std::optional<PickerLine>& cardLine() const { return cardLine_; }
    // The outstanding the lines are matched against.
    double outstanding() const;

    void applyBankLine(PickerLine line);
    void applyCardLine(PickerLine line);
    void clearBankLine();
    void clearCardLine();
    QCoro::Task<> confirm();

private:
    QCoro::Task<> pickLine(LedgerPickerDialog::Ledger ledger);
    // The line becomes the linked one, its amount, date and (when it has one) reference
    // taken into the fields.
    void applyLine(PickerLine line, std::optional<PickerLine>& linked);
    void resetAmount();
    void redrawLinks();
    QWidget* linkArea(LedgerPickerDialog::Ledger ledger);

    state::ProviderContainer& container_;
    Invoice invoice_;
    double paidSoFar_;
    std::optional<InvoicePayment> editing_;
    // The id a new payment is written under, kept across retries: named by the payments
    // it was worked out from, so that another device's payment made from the same ones
    // at once refuses it (InvoicePayment::idWorkedOutFrom).
    QString newId_;
    std::optional<PickerLine> bankLine_;
    std::optional<PickerLine> cardLine_;
    ui::FormField* amount_ = nullptr;
    ui::FormField* reference_ = nullptr;
    InvoiceDateField* date_ = nullptr;
    QComboBox* method_ = nullptr;
    QPushButton* bankButton_ = nullptr;
    QPushButton* cardButton_ = nullptr;
    QWidget* bankBox_ = nullptr;
    QWidget* cardBox_ = nullptr;
    QLabel* bankText_ = nullptr;
    QLabel* cardText_ = nullptr;
    QLabel* error_ = nullptr;
    ui::BusyButton* confirm_ = nullptr;
};

} // namespace ravelin::payables
