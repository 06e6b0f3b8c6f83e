#pragma once

#include "models/bank_category.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

class SectionCard;
class ServiceInvoiceUploadButton;
class SupplierInvoiceRow;

// The Invoice tab of a saved supplier: the way in to recording its invoices ("Add
// invoice" with the PDF upload for a service supplier; "Invoice Import" with "Start
// Invoice Import" for any other, also one gone from the list), and the invoices carrying
// its id, newest first. It follows the suppliers and the invoices.
class InvoiceTab : public QWidget {
    Q_OBJECT
public:
    InvoiceTab(state::ProviderContainer& container, QString supplierId, QWidget* parent = nullptr);

    SectionCard* wayInCard() const { return wayIn_; }
    // The wording under the way in.
    QLabel* wayInText() const { return wayInText_; }
    // The import button of a stock supplier's card; none for a service supplier.
    QPushButton* importButton() const { return import_; }
    // The upload of a service supplier's card; none for a stock supplier.
    ServiceInvoiceUploadButton* uploadButton() const { return upload_; }
    SectionCard* invoicesCard() const { return invoices_; }
    const QList<SupplierInvoiceRow*>& rows() const { return rows_; }
    // "No invoices recorded for this supplier." while there are none.
    QLabel* emptyText() const { return empty_; }

private:
    // The way in of a service supplier, with its expense type, or of a stock supplier.
    struct Kind {
        bool service = false;
        std::optional<BankCategory> expenseType;
        bool operator==(const Kind&) const = default;
    };
    Kind kindNow() const;
    // Makes the way in again when the supplier turns service or stock; a new expense
    // type changes only the wording, so an upload under way stays.
    void refreshWayIn();
    void refreshInvoices();

    state::ProviderContainer& container_;
    QString supplierId_;
    std::optional<Kind> shown_;
    QVBoxLayout* column_ = nullptr;
    SectionCard* wayIn_ = nullptr;
    QLabel* wayInText_ = nullptr;
    QPushButton* import_ = nullptr;
    ServiceInvoiceUploadButton* upload_ = nullptr;
    SectionCard* invoices_ = nullptr;
    QLabel* empty_ = nullptr;
    QList<SupplierInvoiceRow*> rows_;
};

} // namespace ravelin::suppliers
