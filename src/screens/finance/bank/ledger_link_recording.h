#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// The payment a link by hand records: the line's amount without its sign, on the line's
// date, carrying the line.
InvoicePayment linkPaymentOf(const BankLedgerEntry& line);

// Opens the invoice picker for the line over the host and, when an invoice comes back
// while the host still stands, records the link (InvoicesNotifier::addPayment). Gives
// whether it was recorded. A failure is logged and shown over the window as "The link was
// not recorded: …"; what was written before it stays.
QCoro::Task<bool> pickAndLinkInvoice(QWidget* host, state::ProviderContainer& container, BankLedgerEntry line);

} // namespace ravelin::payables
