#include "screens/finance/invoices/help/invoices_help.h"

namespace ravelin::payables {

QList<HelpSection> financeInvoicesHelp()
{
    return {
        {QStringLiteral("Invoices vs Expenses"),
            QStringLiteral("Invoices are bills from suppliers, for stock or for services. Expense receipts are what the shop "
                           "pays to anyone else (utilities, rent, postage…), each booked to an expense category.")},
        {QStringLiteral("Recording payments"),
            QStringLiteral("Open an invoice and press Add Payment. Link the payment to the bank or credit-card transaction "
                           "that shows the money leaving, so the books and the bank agree. An invoice is paid once its "
                           "payments reach its amount.")},
        {QStringLiteral("Confirmed payments"),
            QStringLiteral("A payment with a green tick is matched to a bank or card transaction. An amber sign means it is "
                           "not confirmed yet: use the payment's menu to link it.")},
        {QStringLiteral("Invoice documents"),
            QStringLiteral("Upload the PDF of each invoice so it can be opened from here at any time.")},
        {QStringLiteral("Planned payments"),
            QStringLiteral("Schedule when a supplier invoice will be paid; planned payments feed the cash-flow forecast.")},
    };
}

void showFinanceInvoicesHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Invoices"), financeInvoicesHelp()); }

} // namespace ravelin::payables
