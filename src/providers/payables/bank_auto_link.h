#pragma once

#include "models/payables/bank_category_rule.h"
#include "models/payables/invoice.h"

#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// One run of the automatic linking of bank ledger lines to the invoices they pay, over
// the invoice list read once when the run starts and the ledger as held when each pass
// starts:
// - the supplier-payment pass pairs each unlinked line of the rule's category that the
//   rule matches with the rule's supplier's one open invoice of that amount (within
//   0.02) dated within 45 days, recording its payment; a line with none, or several,
//   gets the supplier as a suggestion;
// - the expense-receipt pass does the same for lines in an expense category and the
//   rule's payee's open expense receipts, and records the payment too, so that the
//   receipt is paid and counted once;
// - the invoice-reference pass (invoiceReferences) finds a supplier's invoice number in
//   a line's description with the supplier's reference patterns.
// No invoice is paid twice in a run: an invoice a line took, or one its stored payments
// already cover, leaves the candidates of every later line and pass of the run, so a
// line left over gets the suggestion. Store failures end the pass and reach the caller;
// what was written before stays.
class BankAutoLink {
public:
    // Reads every invoice for the run.
    static QCoro::Task<BankAutoLink> start(state::ProviderContainer& container);
    // Reads the invoices again, keeping what the run has taken.
    QCoro::Task<> readInvoicesAgain();

    QCoro::Task<> supplierPayments(BankCategoryRule rule);
    QCoro::Task<> expenseReceipts(BankCategoryRule rule);

    // The invoice-reference pass for every supplier with reference patterns, in the
    // suppliers' order, over the invoices taken once (the invoice list as held while its
    // live query runs, else read from the store): each unlinked line that an active
    // rule of the supplier books to the line's category, whose description a pattern
    // finds a reference in (the whole text the first matching pattern matches,
    // case-insensitive), is linked to the supplier's one invoice of that number (lower
    // case, exact), whatever its status. A line whose invoice holds a payment not yet
    // linked of the line's amount is linked to that payment; otherwise its payment is
    // recorded, at most what the invoice still owes (none once it is paid). A pattern
    // that does not compile is passed over and named in the crash log. Gives the lines
    // linked.
    static QCoro::Task<int> invoiceReferences(state::ProviderContainer& container);

private:
    enum class Pass { supplier, payee };

    explicit BankAutoLink(state::ProviderContainer& container) : container_(&container) {}
    QCoro::Task<> amountPass(BankCategoryRule rule, Pass pass);

    state::ProviderContainer* container_;
    QList<Invoice> invoices_;
    // Invoices paired in this run, or found covered by their stored payments.
    QSet<QString> taken_;
};

} // namespace ravelin
