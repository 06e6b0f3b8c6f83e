/*
 * Builds the fixed help text of the customers screen as titled sections and hands it to the shared
 * help dialog under the title "Customers". The list is made afresh on each call, so a caller owns
 * what it gets.
 */
#include "screens/customers/help/customers_help.h"

namespace ravelin::customers {

QList<HelpSection> customersHelp()
{
    // The wording is plain literals, tied to the screen by nothing but care: a change to its
    // filters, or to which customers can be deleted, needs the matching section changed by hand.
    return {
        {QStringLiteral("Customer List"),
            QStringLiteral("Shows all customers from Shopify. Tap a customer to see their email, address, and order "
                           "history.")},
        {QStringLiteral("Search & Filter"),
            QStringLiteral("Type to instantly filter by name or email. Use the sort chips to reorder the list.")},
        {QStringLiteral("Suspicious Accounts"),
            QStringLiteral("The \"Suspicious\" chip filters to accounts that match known fake-account patterns: "
                           "disposable email domains (such as mailinator.com), test, demo or bot keywords in the name "
                           "or email, or names that appear auto-generated. All suspicious accounts have zero orders. "
                           "Tap the checklist icon and then \"Select all\" to bulk-select them for deletion.")},
        {QStringLiteral("Bulk Delete"),
            QStringLiteral("Tap the checklist icon to enter selection mode. Only customers with no orders can be "
                           "selected and deleted. \"Select all\" selects every visible deletable account at once.")},
    };
}

void showCustomersHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Customers"), customersHelp()); }

} // namespace ravelin::customers
