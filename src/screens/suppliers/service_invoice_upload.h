#pragma once

#include "models/suppliers/supplier.h"
#include "providers/suppliers/supplier_payables.h"
#include "services/suppliers/invoice_reader.h"

#include <QDialog>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// "Confirm invoice": the number, date, gross total and expense category read from a
// service supplier's PDF, for the user to correct; a reading that failed shows what
// the reader said under the failure line. Gives the invoice on "Save invoice"
// when the total reads as more than 0; nothing on "Cancel".
class ServiceInvoiceConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ServiceInvoiceConfirmDialog(const Supplier& supplier, const InvoiceExtractResult& result, QWidget* parent = nullptr);

    QLineEdit* numberField() const { return number_; }
    QLineEdit* amountField() const { return amount_; }
    QComboBox* categoryChoice() const { return category_; }
    QPushButton* saveButton() const { return save_; }
    QString errorText() const;
    bool showsReadFailure() const;
    // The reader's diagnostic under the failure line; empty when none shows.
    QString diagnosticText() const;
    const QDateTime& invoiceDate() const { return date_; }
    void setInvoiceDate(const QDateTime& date);
    // What "Save invoice" gave; none before or after a cancel.
    const std::optional<ServiceInvoice>& confirmed() const { return confirmed_; }

    void confirm();

private:
    Supplier supplier_;
    std::optional<QDateTime> dueDate_;
    QDateTime date_;
    QLabel* failure_ = nullptr;
    QLabel* diagnostic_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QComboBox* category_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* save_ = nullptr;
    std::optional<ServiceInvoice> confirmed_;
};

// "Upload invoice (PDF)" of a service supplier's Invoice tab: reads the chosen PDF with
// the AI reader, asks for confirmation and adds the invoice to the register with its PDF.
class ServiceInvoiceUploadButton : public QWidget {
    Q_OBJECT
public:
    ServiceInvoiceUploadButton(state::ProviderContainer& container, QString supplierId, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    QPushButton* button() const { return button_; }

    // Reads, confirms and saves the PDF at the path.
    QCoro::Task<> uploadFile(QString path);

private:
    void setBusy(bool busy);
    void say(const QString& text);

    state::ProviderContainer& container_;
    QString supplierId_;
    bool busy_ = false;
    QPushButton* button_ = nullptr;
};

} // namespace ravelin::suppliers
