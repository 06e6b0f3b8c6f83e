#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

class FinanceInvoiceDetailScreen;

// The tab of "/finance/invoices/:id": the detail screen of the listed invoice of the id,
// once the list holds it; until then, and once it has been deleted, a page saying it
// was not found.
class FinanceInvoiceDetailById : public QWidget {
    Q_OBJECT
public:
    FinanceInvoiceDetailById(state::ProviderContainer& container, QString invoiceId, QWidget* parent = nullptr);

    FinanceInvoiceDetailScreen* screen() const { return screen_; }
    QLabel* notFound() const { return notFound_; }

private:
    void redraw();

    state::ProviderContainer& container_;
    QString invoiceId_;
    QWidget* missing_ = nullptr;
    QLabel* notFound_ = nullptr;
    FinanceInvoiceDetailScreen* screen_ = nullptr;
};

} // namespace ravelin::payables
