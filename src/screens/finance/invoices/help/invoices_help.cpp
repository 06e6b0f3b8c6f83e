/*
 * Holds the help texts for the invoices, the aged payables report and the historic import, and
 * opens them. For each subject one function returns a freshly built list of title and text
 * sections, and a second passes that list with a dialog title to showHelpDialog(). The texts are
 * fixed wording and read no setting or constant, so a change in the behaviour they describe has to
 * be carried over here by hand.
 */
#include "screens/finance/invoices/help/invoices_help.h"

namespace ravelin::payables {

// The texts quote what users see, such as Add Payment, the green tick and the amber sign, so
// renaming or recolouring one of these means editing the matching section too.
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

// The bucket names and the day choices repeat in words what the report works with. By this text an
// invoice due on 1 March and aged as at 20 March is 19 days past due and falls under 1–30, while
// one without a due date stays under Current.
QList<HelpSection> financeApAgingHelp()
{
    // The remark on stronger tints rests on agingTintOpacity(), which steps from 0.15 through 0.30
    // to 0.50 for the overdue buckets.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("What the shop owes its suppliers on open invoices, split by how long each has been past its due "
                           "date, in total and supplier by supplier. Each invoice counts at what is still owed on it.")},
        {QStringLiteral("Reading the buckets"),
            QStringLiteral("Current: not yet due, or no due date. 1–30, 31–60 and 60+ days: whole days past the due date "
                           "as at the chosen day. Rows are tinted more strongly the older they are.")},
        {QStringLiteral("As-at date"),
            QStringLiteral("Age the invoices as at the end of today, of last month or of the last calendar quarter, for "
                           "instance to agree the report with the accounts of that period.")},
        {QStringLiteral("Actioning overdue invoices"),
            QStringLiteral("Pay the oldest first, or open the invoice from the invoices list to record a payment or a "
                           "planned payment date.")},
    };
}

// The report's header button calls this with the screen itself as the context.
void showFinanceApAgingHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("AP Aging Report"), financeApAgingHelp());
}

// This text quotes the most figures: a penny, 3 days, 60 days, 20 % and 50p. They are typed into
// the sentences, so a changed limit in the import leaves them as they are until edited.
QList<HelpSection> invoiceImportHelp()
{
    // Worked through as the texts put it: a payment dated 10 June looks for a bank payment from 7
    // to 13 June. A net amount of £100 without a VAT column becomes £120 gross, and with a VAT
    // figure of £20.60 it is flagged, being 60p off the expected £20, while £20.40 is not.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("Bring a list of past supplier invoices in from a CSV file, with their payments, in four steps: "
                           "upload, map the columns, match the suppliers, then check and import.")},
        {QStringLiteral("Required CSV columns"),
            QStringLiteral("Each line needs a supplier name, an invoice date and an amount above zero; lines without them "
                           "are skipped.")},
        {QStringLiteral("Column mapping"),
            QStringLiteral("Choose which column holds each field. The mapping is remembered for the next import. Without a "
                           "paid column, a line with a payment date is paid; otherwise the default you choose applies.")},
        {QStringLiteral("Supplier matching"),
            QStringLiteral("Names are matched to suppliers ignoring case, then by names remembered from earlier imports. "
                           "Confirm a suggestion, pick a supplier (the name is remembered) or add a new one.")},
        {QStringLiteral("Bank matching for paid invoices"),
            QStringLiteral("A paid invoice is linked to the bank payment of its amount (within a penny) dated within 3 days "
                           "of its payment date, or within 60 days of its due or invoice date when it has none. Tap the "
                           "bank chip to choose another payment or none.")},
        {QStringLiteral("Invoices with no bank match"),
            QStringLiteral("They are imported as paid without bank confirmation; link them later from the invoice.")},
        {QStringLiteral("VAT"),
            QStringLiteral("Amounts are taken as gross. A net amount gets its VAT column added, or 20 % without one; a VAT "
                           "figure more than 50p off 20 % of the net amount is flagged.")},
    };
}

void showInvoiceImportHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Import Historic Invoices"), invoiceImportHelp());
}

} // namespace ravelin::payables
