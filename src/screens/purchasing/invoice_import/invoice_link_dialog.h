#pragma once

#include "models/purchasing/invoice_line.h"
#include "utils/purchasing/invoice_linking.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListWidget;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

// "Link: " and the line's name: a search of the shop's products that follows every
// keystroke; a tap on a product of one variant links the line to it, on one of several
// lists its variants (those of the line's bottle size first) to pick from.
class InvoiceLinkDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceLinkDialog(InvoiceImportSession& session, qsizetype position, InvoiceLine line, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QListWidget* results() const { return results_; }
    // The centred text shown instead of results, empty when there are results.
    QString messageText() const;
    // Acts on the result at that row: a product, or a variant of the product picked.
    void pick(int row);

private:
    void showProducts(const QString& text);
    void showVariants(const ProductRecord& product);
    QCoro::Task<> link(ProductRecord product, QString variantId);

    InvoiceImportSession& session_;
    qsizetype position_;
    InvoiceLine line_;
    ProductLinkSearch index_;
    QList<ProductRecord> shown_;
    ProductRecord choosing_;
    QList<qsizetype> variants_;
    QLineEdit* search_ = nullptr;
    QListWidget* results_ = nullptr;
    QLabel* message_ = nullptr;
    bool linking_ = false;
};

// Opens the link dialog for the line at that position, window-modal.
InvoiceLinkDialog* showLinkDialog(InvoiceImportSession& session, qsizetype position, const InvoiceLine& line, QWidget* parent);

// Asks "Remove this match?" and, when confirmed, removes the line's match with its
// saved mapping and says so.
QCoro::Task<> askToClearMatch(InvoiceImportSession& session, qsizetype position, InvoiceLine line, QWidget* parent);

} // namespace ravelin::purchasing
