/*
 * Links a bank line to an invoice by hand: the picker gives the invoice, linkPaymentOf() turns the
 * line into a payment, and the invoices notifier records it. A result of false covers a cancelled
 * choice, a host that has gone and a failed write alike.
 */
#include "screens/finance/bank/ledger_link_recording.h"

#include "providers/background_failures.h"
#include "providers/payables/invoices_provider.h"
#include "screens/finance/bank/invoice_link_picker_dialog.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <cmath>

namespace ravelin::payables {

// A line of -120.50 gives a payment of 120.50.
InvoicePayment linkPaymentOf(const BankLedgerEntry& line)
{
    return InvoicePayment::create({.amount = std::abs(line.amount), .paymentDate = line.date, .bankTransactionId = line.id});
}

QCoro::Task<bool> pickAndLinkInvoice(QWidget* host, state::ProviderContainer& container, BankLedgerEntry line)
{
    QPointer<QWidget> alive(host);
    const std::optional<Invoice> chosen = co_await InvoiceLinkPickerDialog::pick(container, line, host);
    // The host may be deleted or hidden while the picker is open, so both are tested before
    // anything is written.
    if (!chosen || !alive || !alive->isVisible())
        co_return false;
    try {
        co_await container.notifier(invoicesProvider).addPayment(chosen->id, linkPaymentOf(line), chosen->invoiceAmount);
    } catch (...) {
        // Must stay inside the handler: no exception is passed to it, and the current one exists
        // only here.
        reportCurrentFailure(container, QStringLiteral("The link was not recorded"), QStringLiteral("bank ledger link"));
        co_return false;
    }
    co_return true;
}

} // namespace ravelin::payables
