#pragma once

#include "providers/suppliers/supplier_payables.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// One invoice of a supplier: its date ("d MMM yyyy"), "Inv " and its number when it has
// one, its amount in bold, a button that opens its stored PDF when it has one, its
// status pill, and a button that opens the invoice itself where the payables side has an
// editor for it.
class SupplierInvoiceRow : public QWidget {
    Q_OBJECT
public:
    SupplierInvoiceRow(state::ProviderContainer& container, const SupplierInvoice& invoice, QWidget* parent = nullptr);

    const QString& invoiceId() const { return invoiceId_; }
    QLabel* dateText() const { return date_; }
    // None without a number.
    QLabel* numberText() const { return number_; }
    QLabel* amountText() const { return amount_; }
    QLabel* pill() const { return pill_; }
    // None without a stored PDF.
    QToolButton* pdfButton() const { return pdf_; }
    // None without an invoice editor.
    QToolButton* openButton() const { return open_; }

    // Opens the stored PDF; a failure is shown over the window.
    QCoro::Task<> openPdf();

private:
    state::ProviderContainer& container_;
    QString invoiceId_;
    QLabel* date_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* amount_ = nullptr;
    QLabel* pill_ = nullptr;
    QToolButton* pdf_ = nullptr;
    QToolButton* open_ = nullptr;
};

} // namespace ravelin::suppliers
