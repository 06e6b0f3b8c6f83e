/*
 * Supplies the wording of the accounting settings help and opens it in the shared help dialog. One
 * function builds the sections and the other hands them straight to the dialog, so the text is
 * kept in a single place. The text is fixed and reads no setting, so a default or a worked figure
 * quoted in it has to be edited by hand when the behaviour it describes changes.
 */
#include "screens/finance/accounting/help/accounting_settings_help.h"

namespace ravelin::finance {

// Builds a new list on each call, one heading and one body to a section, in the order in which the
// sections are written here.
QList<HelpSection> accountingSettingsHelp()
{
    // Adjacent literals join into one body, so each piece carries its own trailing space or line
    // break. The bar example can be checked by hand: 54.99 ÷ 26 = 2.115, quoted as £2.12, and
    // 54.99 ÷ 10 = 5.499, quoted as £5.50. A change to the default shots or divisor makes those
    // figures wrong.
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("These settings control how the accounting engine behaves for this store. They make the "
                           "accounts portable across businesses \u2014 nothing here is hardcoded to a single shop.")},
        {QStringLiteral("Revenue source"),
            QStringLiteral("Choose where the P&L recognises sales from.\n"
                           "\u2022 POS + Shopify orders: shop and bar sales come from End-of-Day POS settlements and "
                           "online sales from Shopify orders; bank deposits are used only for reconciliation.\n"
                           "\u2022 Bank ledger: revenue is taken from categorised bank credits (the original behaviour). "
                           "Switching sources never double-counts \u2014 only one source feeds revenue at a time.")},
        {QStringLiteral("Cash takings"),
            QStringLiteral("How physical cash is recognised.\n"
                           "\u2022 On deposit only (default): cash becomes revenue when the bank deposit line is "
                           "categorised as cash takings.\n"
                           "\u2022 On sale, reconcile on deposit: cash is recognised at day-close into an Undeposited "
                           "Funds account and cleared when the deposit reaches the bank.")},
        {QStringLiteral("Stock source"),
            QStringLiteral("Where inventory levels and unit costs live. Shopify is the only option for now; app-managed "
                           "stock is planned and shown as \"coming soon\".")},
        {QStringLiteral("Bar pricing (Brindle's Bar)"),
            QStringLiteral("Bar shots are priced from the bottle. Shot cost = base \u00F7 shots-for-size (e.g. 70cl "
                           "\u2192 26 shots, 50cl \u2192 18); shot price = base \u00F7 price-divisor (default \u00F710). "
                           "\"Base\" chooses whether the bottle figure is its retail price (default) or its cost. E.g. "
                           "\u00A354.99 retail \u2192 \u00A32.12 cost, \u00A35.50 price per shot. These values drive the "
                           "\"transfer bottle to bar\" action.\n\n"
                           "Tastings: set the shots poured per person (default 1.5, rounded up) and a default tasting "
                           "price per person (used for the tasting P&L; overridable per tasting).")},
        {QStringLiteral("Corporation tax provision"),
            QStringLiteral("An estimate only \u2014 not an HMRC filing. Set the small-profits and main rates, the "
                           "profit thresholds for marginal relief, and an optional manual override to fix the "
                           "provision to a specific figure.")},
        {QStringLiteral("Gift cards & loyalty"),
            QStringLiteral("Enable Shopify gift-card redemption in the POS, and set the cash value of a loyalty point "
                           "(used to value the loyalty liability on the balance sheet).")},
    };
}

void showAccountingSettingsHelp(QWidget* context)
{
    // The context is passed on as given, with no check for null here.
    showHelpDialog(context, QStringLiteral("Accounting Settings"), accountingSettingsHelp());
}

} // namespace ravelin::finance
