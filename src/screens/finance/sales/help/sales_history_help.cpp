/*
 * Holds the wording of two help dialogs as lists of heading and text pairs, and passes each list,
 * with the widget it was called from, to showHelpDialog(). No state is kept between calls. The
 * figures in the sentences, such as the £2.00 limit or the 10 payouts, are plain text and are not
 * read from the code that applies them, so a change to such a rule has to be carried over here by
 * hand.
 */
#include "screens/finance/sales/help/sales_history_help.h"

#include "widgets/help_dialog.h"

namespace ravelin::sales {

// The sections follow the screen from top to bottom: the income by month, then the Shopify, Stripe
// and Reconcile tabs in turn. Keep that order when a part of the screen is added or moved.
void showFinanceSalesHistoryHelp(QWidget* context)
{
    // As the Reconcile text has it, £100.00 of recorded card sales on a day with a settlement and
    // £30.00 of till cash leaves £70.00 to compare. Reader charges of £72.00 are then not flagged,
    // as the difference must be more than £2.00; £72.01 is.
    showHelpDialog(context, QStringLiteral("Sales History"),
        {
            {QStringLiteral("Overview"),
                QStringLiteral("What the shop has taken, day by day and month by month: the online store's orders, the "
                               "shop's own card reader and how the two compare. Refresh fetches the daily sales, the "
                               "sales by channel and the card reader's takings and payouts again.")},
            {QStringLiteral("Income by month"),
                QStringLiteral("The six newest months split by where the money was taken. Terminal is what this "
                               "program's till and bar tabs took on the shop's own reader; On reader is its share of "
                               "the total. Gross is sales less the cost of goods; Net also takes off card fees and "
                               "Capital repayments, but not wages, rent or other overheads.")},
            {QStringLiteral("Shopify"),
                QStringLiteral("Each past day's sales with its refunds, card fees and Capital repayments, and the net "
                               "that is left. Open a month for its days and for the split of its sales by channel with "
                               "the cost of the goods sold. Where an item has no cost price its cost is estimated from "
                               "its selling price, and the notes say how much of the cost that is.")},
            {QStringLiteral("Stripe"),
                QStringLiteral("What the shop's card reader charged each day of the last year, and the payouts on "
                               "their way to the bank or already paid.")},
            {QStringLiteral("Reconcile"),
                QStringLiteral("Each day's card reader charges against the card sales this program recorded in the "
                               "online store. The cash taken at the till that day is taken off the recorded sales "
                               "first when the day has a till settlement. A difference of more than £2.00 either way "
                               "is flagged, as are units that left stock on £0.00 bar-tab orders with no money taken. "
                               "Nothing is changed: the flags are for you to check.")},
        });
}

// The dialog is titled after the Transaction Fees screen, not after this function's name.
void showFinancePaymentAnalyticsHelp(QWidget* context)
{
    // An example of the variance text: rates of 2.0% online and 1.6% in person give a Config% of
    // 1.8. An Actual% of 1.9 is then green, 2.1 is orange and 1.5 is blue.
    showHelpDialog(context, QStringLiteral("Transaction Fees"),
        {
            {QStringLiteral("Overview"),
                QStringLiteral("The card fees Shopify Payments actually charged, put beside the rates you have "
                               "contracted, payment method by payment method.")},
            {QStringLiteral("Actual breakdown"),
                QStringLiteral("Taken from the charges and refunds of the 10 most recent settled payouts. Sales are "
                               "net of refunds; Actual% is the fees over those net sales.")},
            {QStringLiteral("Config% and variance (Δ)"),
                QStringLiteral("Config% is the plain mean of the online and in-person percentage rates you entered; "
                               "the fixed parts are not included. Δ is Actual% less Config%: green within 0.2 "
                               "percentage points, orange when you were charged more, blue when less.")},
            {QStringLiteral("Configured fee rates"),
                QStringLiteral("Add a rate for each payment method with its online (card not present) and in-person "
                               "(card present) percentage and fixed fee per transaction. Saving a method that already "
                               "has a rate replaces it. Every device of the shop shares these rates.")},
            {QStringLiteral("Method ID"),
                QStringLiteral("The payment method's key as Shopify gives it in the balance transactions' "
                               "source_type: for example visa, master, american_express, maestro or shop_pay. It is "
                               "stored in lower case.")},
            {QStringLiteral("Refreshing"),
                QStringLiteral("The payout transactions are read when the screen first needs them and again only when "
                               "you press Refresh.")},
        });
}

} // namespace ravelin::sales
