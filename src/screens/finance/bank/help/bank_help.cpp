/*
 * Supplies the help texts of three bank screens as lists of title-and-body sections, and opens
 * each list in the shared help dialog under its screen's title. The text functions build a new
 * list from literals on every call and read no settings or data, so they depend on no order of
 * calls. Limits, menu names and colours quoted in the texts are plain words: when the behaviour
 * they describe changes, they have to be changed here by hand.
 */
#include "screens/finance/bank/help/bank_help.h"

namespace ravelin::payables {

// The sections follow the user's work from setup and import, through the ledger and categories, to
// rules, recurring costs and checking the balance. Later ones lean on earlier ones: "Checking your
// balance" takes up the opening balance that "Bank Ledger" introduces, so a new section belongs
// where its terms are already known.
QList<HelpSection> financeBankHelp()
{
    // Adjacent literals are joined with nothing between them, so a piece that runs on has to end
    // in a space. Worked through the texts: an opening balance of 100 with lines of +50 and -30
    // gives a running balance of 120. The recurring bands leave gaps: a cost returning after 30
    // days is monthly and after 90 quarterly, but one after 14 days fits none. A card purchase of
    // 40 on 3 May counts as spent that day, and paying the card bill later adds nothing, so it is
    // not counted twice.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("Import the shop's bank statements here. The latest statement's balance starts the cash-flow "
                           "forecast, and each transaction can be matched to an invoice or a Shopify payout.")},
        {QStringLiteral("Bank account details"),
            QStringLiteral("Press \"Set up\", or the edit icon, to store the account's sort code and account number. They "
                           "are used to warn you when a CSV file you import belongs to another account.")},
        {QStringLiteral("Supported formats"),
            QStringLiteral("CSV and OFX files, told apart by the file's extension. An OFX file is read straight away; a CSV "
                           "file goes through the column mapping first.")},
        {QStringLiteral("Column mapping"),
            QStringLiteral("Common headings are recognised, such as a Lloyds export's \"Transaction Date\", \"Debit Amount\" "
                           "and \"Credit Amount\"; the drop-downs change any column. Amounts come either from one signed "
                           "amount column or from separate debit and credit columns. The mapping you confirm is saved for "
                           "the next import.")},
        {QStringLiteral("Account validation"),
            QStringLiteral("When the CSV file has sort code and account number columns, its first row is compared with the "
                           "account set up here: a green tick when they agree, amber when they do not.")},
        {QStringLiteral("Starting balance"),
            QStringLiteral("The closing balance of the most recent statement starts the forecast, so import statements in "
                           "date order.")},
        {QStringLiteral("Spent this financial year"),
            QStringLiteral("The figure beside the balance is what trading has cost this financial year: stock purchases and "
                           "every overhead, uncategorised debits included. Not counted: credit-card payments (the card's "
                           "purchases count on the day they were charged), directors' loan movements and \"Cash Takings "
                           "Banked\". The period runs from the start of the financial year to the date of the last imported "
                           "line, not to today. It is a cash view; for profit, use the accounting screen.")},
        {QStringLiteral("Matching transactions"),
            QStringLiteral("A line can be matched to an invoice payment, a Shopify payout or a capital repayment, or marked "
                           "as Other.")},
        {QStringLiteral("Bank Ledger"),
            QStringLiteral("One list of every transaction across all statements: where statements overlap, each line shows "
                           "once. The running balance starts from the opening balance of the earliest statement.\n\n"
                           "• Search by description.\n"
                           "• The filter panel offers Status (All, Uncategorised, Categorised), Category and a date range "
                           "(This Month, Last Month, Last 3 Months, Last 6 Months, This Year, or your own From and To), shown "
                           "in a bar with \"Clear\".\n"
                           "• Sort by date, amount, category or description.\n"
                           "• An amber banner counts the uncategorised lines and offers \"Re-apply Rules\".\n"
                           "• Select mode offers \"Categorise selected\".\n"
                           "• \"Export to PDF\" in the menu saves the filtered view to the Downloads folder and opens it.")},
        {QStringLiteral("Categories"),
            QStringLiteral("Use the built-in categories or your own. Income: Shopify Payout, Shopify Capital, Other Income. "
                           "Expense: Supplier Payment, Bank Charges, Utilities, Rent & Rates, Wages, Insurance, "
                           "Entertainment, Travel & Subsistence, Directors Loan, Other. For money in the picker shows the "
                           "income group first, for money out the expense group, with the other group folded. "
                           "Uncategorised lines are shown in amber.")},
        {QStringLiteral("Custom categories"),
            QStringLiteral("\"Manage categories\" in the menu adds categories with a name and a group (Income, Expense or "
                           "Both), stored in the cloud. \"Add category…\" at the foot of a picker section creates one and "
                           "selects it. Deleting a custom category leaves the lines that use it unchanged.")},
        {QStringLiteral("Auto-assign rules"),
            QStringLiteral("Tick \"Auto-assign all matching transactions\" while categorising to make a rule: descriptions "
                           "containing the text, in any letter case, get the category in future imports, and so do the "
                           "uncategorised lines now. \"Manage auto-assign rules\" searches, sorts, adds, edits and deletes "
                           "rules. A rule matches by Contains (the default), Starts with or Regex; Contains and Starts with "
                           "ignore letter case. Deleting a rule leaves categorised lines as they are.")},
        {QStringLiteral("Detect recurring costs"),
            QStringLiteral("\"Detect recurring costs\" in the menu groups the debits by description and finds those that come "
                           "back weekly (every 6–8 days), monthly (25–37), quarterly (80–100) or annually (340–390). Each "
                           "candidate shows its typical amount, how often it comes and how many times it was seen. \"Add "
                           "selected\" saves them as recurring costs, which the forecast uses from their next date; costs "
                           "already registered are greyed out.")},
        {QStringLiteral("Checking your balance"),
            QStringLiteral("The running balance is the first statement's opening balance plus every line since; it is not a "
                           "formal reconciliation. Compare the latest line's balance with the bank's closing balance for "
                           "that date, and mend a difference by importing the missing lines or by correcting the opening "
                           "balance in the bank account settings.")},
    };
}

// The title given here is separate from the list, whose first section has a title of its own; this
// function is where the two are paired. The context is passed on unchanged.
void showFinanceBankHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Bank Statements"), financeBankHelp());
}

// Unlike the other two lists, this one states the screen's limits before its "Overview": it sets
// payments against invoices and leaves the bank balance to the ledger. The bank help describes
// that balance check too, so the two texts have to agree.
QList<HelpSection> financeReconciliationHelp()
{
    // The three colours cover each case of a payment once: its invoice is paid, its invoice is
    // still open, or it has none. The last two name the action that moves the payment on, "Mark
    // paid" and "Link manually". As for patterns, WC- followed by digits would find WC-1042 both
    // in an invoice number and in a bank description such as "PAYMENT WC-1042", and that shared
    // text is what joins the two.
    return {
        {QStringLiteral("What this screen reconciles"),
            QStringLiteral("Supplier payments (bank lines categorised \"Supplier Payment\") against their invoices. It is not a "
                           "reconciliation of the bank balance: for that, compare the bank ledger's last running balance "
                           "with the bank's closing balance.")},
        {QStringLiteral("Overview"),
            QStringLiteral("Every supplier payment beside the invoice it is matched to, so you can check that each payment has "
                           "an invoice and mark invoices paid.")},
        {QStringLiteral("Payments tab"),
            QStringLiteral("Supplier payments, newest first:\n"
                           "• Green: matched to an invoice that is paid.\n"
                           "• Amber: matched to an invoice still outstanding (\"Mark paid\").\n"
                           "• Red: no invoice (\"Link manually\" opens the invoice picker).")},
        {QStringLiteral("By Supplier tab"),
            QStringLiteral("One card per supplier with how many of its payments are matched and a progress bar, the largest "
                           "total first.")},
        {QStringLiteral("Mark paid"),
            QStringLiteral("Records a payment of the invoice's amount, filled in for you, against the linked invoice once you "
                           "confirm.")},
        {QStringLiteral("Rematch supplier invoices"),
            QStringLiteral("The menu entry runs the reference matching again over every unlinked payment, with each "
                           "supplier's patterns.")},
        {QStringLiteral("Configuring patterns"),
            QStringLiteral("On a supplier's Policy tab, \"Invoice Reference Matching\" holds a regular expression (such as WC- "
                           "followed by digits) found both in its invoice numbers and in bank descriptions. The wand icon "
                           "suggests one from existing invoices and bank lines.")},
    };
}

void showFinanceReconciliationHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Supplier Reconciliation"), financeReconciliationHelp());
}

// The formula in the first section carries the rest. Gross 120 with VAT 20 leaves net 100 and a
// rate of 20; gross 105 with VAT 5 also leaves net 100, but a rate of 5, which is an anomaly.
// Dividing by gross would give 16.67 for the first line, so the text has to name Net as the
// divisor.
QList<HelpSection> financeBankVatHelp()
{
    // By the wording of the anomaly rule a rate of 20.4 passes and one of 20.6 is listed. Lines
    // with no VAT amount have no rate to test, so "Missing VAT tab" covers them. A mixed view
    // shifts the overall rate: gross 120 and 105 with VAT 20 and 5 total 225 and 25, leaving net
    // 200 and a rate of 12.5. The minus, division and multiplication signs stand in the literals
    // as themselves, so the compiler has to read the file as UTF-8.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("Checks every bank line that carries a VAT amount against the standard rate. Gross is the line's "
                           "amount, VAT the input VAT coded on it, Net is Gross − VAT, and Rate is VAT ÷ Net × 100.")},
        {QStringLiteral("Anomalies tab"),
            QStringLiteral("Lines whose rate is not within 0.5 of 20 %, each with an amber warning and its rate. Common causes: "
                           "a reduced rate such as 5 % on energy, a mistyped amount, or a change of rate.")},
        {QStringLiteral("All VAT tab"),
            QStringLiteral("Every expense line with VAT, newest first, anomalies in amber, with a date range filter (a VAT "
                           "quarter, for example).")},
        {QStringLiteral("Missing VAT tab"),
            QStringLiteral("Expense lines in a category where VAT applies (Utilities, Rent, Professional Services, Shop "
                           "Supplies, Postage, Marketing, Travel) with no VAT amount and not marked exempt: reclaims you may "
                           "have missed. Fix them from the ledger.")},
        {QStringLiteral("Summary bar"),
            QStringLiteral("Total Gross, Total VAT and Total Net of the filtered view, and its overall rate, in amber when it is "
                           "not 20 %.")},
    };
}

// Returns nothing, like the other two openers, so a caller cannot learn from it when the reader
// closes the help.
void showFinanceBankVatHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("VAT Analysis"), financeBankVatHelp());
}

} // namespace ravelin::payables
