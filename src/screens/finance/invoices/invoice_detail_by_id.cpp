/*
 * Shows the detail screen of an invoice known only by its id, and swaps it with a "not found" page
 * as the invoices list changes. The constructor builds that page and follows invoicesProvider;
 * redraw() then looks the id up and makes or removes the screen.
 */
#include "screens/finance/invoices/invoice_detail_by_id.h"

#include "providers/payables/invoices_provider.h"
#include "screens/finance/invoices/invoice_detail_screen.h"
#include "state/provider_container.h"
#include "widgets/dialog_title.h"
#include "widgets/provider_follow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::payables {

FinanceInvoiceDetailById::FinanceInvoiceDetailById(state::ProviderContainer& container, QString invoiceId, QWidget* parent)
    : QWidget(parent), container_(container), invoiceId_(std::move(invoiceId))
{
    setObjectName(QStringLiteral("financeInvoiceDetailById"));
    auto* column = new QVBoxLayout(this);
    missing_ = new QWidget(this);
    auto* page = new QVBoxLayout(missing_);
    page->addWidget(ui::dialogTitle(QStringLiteral("Invoice"), missing_));
    notFound_ = new QLabel(QStringLiteral("Invoice not found \u2014 it may still be loading or has been deleted."), missing_);
    notFound_->setTextFormat(Qt::PlainText);
    notFound_->setAlignment(Qt::AlignCenter);
    page->addWidget(notFound_, 1);
    column->addWidget(missing_);
    ui::follow(this, container_, invoicesProvider, [this](const auto&) { redraw(); });
}

void FinanceInvoiceDetailById::redraw()
{
    std::optional<Invoice> listed;
    for (const Invoice& invoice : container_.read(invoicesProvider)) {
        if (invoice.id == invoiceId_)
            listed = invoice;
    }
    // An existing screen is kept when the list changes, so that what has been typed into its form
    // is not lost; it follows the provider itself.
    if (listed && !screen_) {
        screen_ = new FinanceInvoiceDetailScreen(container_, *listed, InvoiceType::supplierInvoice, this);
        layout()->addWidget(screen_);
    }
    if (!listed && screen_) {
        // deleteLater() lets a call still running in the screen finish first; clearing the pointer
        // lets a returning invoice get a new screen.
        screen_->deleteLater();
        screen_ = nullptr;
    }
    missing_->setVisible(!screen_);
}

} // namespace ravelin::payables
