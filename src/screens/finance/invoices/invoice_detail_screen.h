#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "state/async_value.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::payables {

class InvoiceDateField;
class InvoiceNameField;

// The expense categories a receipt can be booked to, in the order offered.
const QList<BankCategory>& receiptCategories();

// The one form of a supplier invoice or expense receipt: a new one of the default type,
// or the record given, with (for a record) its PDF, its planned payments and its payment
// history, whose rows are edited, deleted and matched to ledger lines from their menus.
// It follows the invoice list and the payments live; the form keeps what was typed.
// "Save" writes a new record, or only the fields the form changed on a record, then
// asks to be closed.
class FinanceInvoiceDetailScreen : public QWidget {
    Q_OBJECT
public:
    FinanceInvoiceDetailScreen(state::ProviderContainer& container, std::optional<Invoice> invoice,
        InvoiceType defaultType = InvoiceType::supplierInvoice, QWidget* parent = nullptr);

    // Opens the sheet over the parent (92 % of its window's height) and returns at once.
    static FinanceInvoiceDetailScreen* openSheet(state::ProviderContainer& container, std::optional<Invoice> invoice,
        InvoiceType defaultType, QWidget* parent);

    // Opens the sheet over the parent on a new supplier invoice filled from the prepared
    // one (a purchase order's), which is stored, with its purchase order, only when
    // saved there.
    static FinanceInvoiceDetailScreen* openNewSheet(state::ProviderContainer& container, Invoice prepared, QWidget* parent);
    // Fills a new form from the prepared invoice, which a save creates.
    void prepareFrom(const Invoice& prepared);

    QString title() const;
    InvoiceNameField* nameField() const { return name_; }
    QComboBox* categoryChoice() const { return category_; }
    QLabel* categoryError() const { return categoryError_; }
    ui::FormField* numberField() const { return number_; }
    ui::FormField* amountField() const { return amount_; }
    InvoiceDateField* invoiceDateField() const { return invoiceDate_; }
    InvoiceDateField* dueDateField() const { return dueDate_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* addPaymentButton() const { return addPayment_; }
    ui::BusyButton* saveButton() const { return save_; }
    QToolButton* closeButton() const { return close_; }
    QWidget* history() const { return history_; }
    const std::optional<QString>& supplierId() const { return supplierId_; }
    const std::optional<BankCategory>& expenseCategory() const { return expenseCategory_; }

    QCoro::Task<> save();
    QCoro::Task<> addPayment();
    // A payment row's menu: "edit", "delete", "link_bank", "link_cc", "unlink_bank",
    // "unlink_cc", for the payment of the list as shown.
    QCoro::Task<> onPaymentAction(QString value, InvoicePayment payment, QList<InvoicePayment> payments);

signals:
    void closeRequested();

private:
    bool isEdit() const { return record_.has_value(); }
    bool isReceipt() const { return type_ == InvoiceType::expenseReceipt; }
    InvoiceStatus liveStatus() const;
    void followRecord();
    void redrawActions();
    void redrawHistory();
    void redrawDocument();
    void redrawPlanned();
    QWidget* paymentRow(const InvoicePayment& payment, const QList<InvoicePayment>& payments);
    QWidget* mismatchChip(const InvoicePayment& payment);
    void askToDelete(const InvoicePayment& payment);
    void fail(const QString& text);
    QCoro::Task<> runRowAction(QCoro::Task<> action, QString failedText);

    state::ProviderContainer& container_;
    std::optional<Invoice> record_;
    // The new invoice the form was filled from, if any.
    std::optional<Invoice> prepared_;
    InvoiceType type_;
    std::optional<QString> supplierId_;
    std::optional<QString> payeeId_;
    std::optional<BankCategory> expenseCategory_;
    state::AsyncValue<QList<InvoicePayment>> payments_;
    bool saving_ = false;

    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QPushButton* addPayment_ = nullptr;
    ui::BusyButton* save_ = nullptr;
    InvoiceNameField* name_ = nullptr;
    QComboBox* category_ = nullptr;
    QLabel* categoryError_ = nullptr;
    ui::FormField* number_ = nullptr;
    ui::FormField* amount_ = nullptr;
    InvoiceDateField* invoiceDate_ = nullptr;
    InvoiceDateField* dueDate_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QWidget* document_ = nullptr;
    QWidget* planned_ = nullptr;
    QWidget* history_ = nullptr;
    std::optional<QString> shownPdfPath_;
};

} // namespace ravelin::payables
