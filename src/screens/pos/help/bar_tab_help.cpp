/*
 * Supplies the help texts of the single-tab screen and of the tab list, and opens them in the
 * shared help dialog. Each text is a list of sections, a title followed by a body, built anew on
 * each call, with no state kept between calls. The show functions add the window title and pass
 * the list on, so wording changes belong in the lists and not in the functions that open them.
 */
#include "screens/pos/help/bar_tab_help.h"

namespace ravelin::pos {

// Follows the work on one tab: filling it, saving it, and then the ways it can end, which are
// payment, transfer to the till, closing at zero, deletion or write-off. Button and menu names are
// quoted as fixed text, so renaming one on the screen means changing it here too.
QList<HelpSection> barTabHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("View and edit one bar tab: add or remove drinks, change quantities, and take payment when "
                           "the customer is ready.")},
        {QStringLiteral("Adding Bar Items"),
            QStringLiteral("The quick-add search bar at the top searches the Brindle's Bar products and adds them to the "
                           "tab.")},
        {QStringLiteral("Adding Shop Items"),
            QStringLiteral("The shop icon in the toolbar adds items from the main shop, for example miniatures.")},
        {QStringLiteral("Saving a Tab"),
            QStringLiteral("\"Save Tab\" leaves the tab open, returns to the bar tabs page and refreshes its list so a "
                           "new tab shows at once.")},
        {QStringLiteral("Taking Payment"),
            QStringLiteral("\"Take Payment\" takes the money in the program (card reader or cash) and records a paid "
                           "order in the online store. With the tip prompt on in the settings, the tip screen comes "
                           "first.")},
        {QStringLiteral("Transfer to POS"),
            QStringLiteral("The button between Save Tab and Take Payment (also in the \u22EE menu, and in the \u22EE menu of "
                           "each tab card on the bar tabs page) moves the tab's items into the till cart, still "
                           "fulfilled from bar stock, switches to the till and removes the tab. Use it for a customer "
                           "who pays for bar drinks and shop items together.")},
        {QStringLiteral("Paid on the Shopify POS"),
            QStringLiteral("When the money was taken on the online store's own POS terminal, the menu entry \"Close \u2014 "
                           "paid on Shopify POS (\u00A30)\" closes the order at \u00A30 while still deducting the stock. "
                           "Only use it for payments already taken.")},
        {QStringLiteral("Discarding"),
            QStringLiteral("\"Delete Tab\" cancels a tab without recording a sale and removes the draft order from the "
                           "online store for good.")},
        {QStringLiteral("Writing off"),
            QStringLiteral("\"Write off tab\u2026\" in the \u22EE menu removes the tab without a sale and records the "
                           "reason. Written-off tabs appear in the write-off log and can be reinstated.")},
        {QStringLiteral("On a narrow screen"),
            QStringLiteral("The toolbar keeps only the \u22EE menu and Help: Rename, Print, Add Shop Item and Delete move "
                           "into the \u22EE menu. The Save Tab, Transfer to POS and Take Payment buttons stay pinned at "
                           "the bottom, above the keyboard.")},
    };
}

// Covers the list of tabs, so it describes actions on a card and not the editing of a tab.
// Payment, closing at zero, writing off and narrow screens are also described in barTabHelp; a
// change in how they work needs both texts updated.
QList<HelpSection> barTabsHelp()
{
    // The section about closing at zero names the discount used, and the one about writing off
    // says that stock is deducted. These details are missing from the matching sections of the
    // single-tab help, so the two texts cannot simply be copied over each other.
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("The open tabs of the bar. Each tab is a draft order in the online store.")},
        {QStringLiteral("Creating a Tab"),
            QStringLiteral("+ opens a tab named after a customer or a table. Drinks come from the bar product "
                           "catalogue.")},
        {QStringLiteral("Taking Payment"),
            QStringLiteral("\"Pay\" on a card, or \"Take Payment\" in the tab, leads to payment by card reader or cash. "
                           "With the tip prompt on, the tip screen comes first.")},
        {QStringLiteral("Bar Products"),
            QStringLiteral("Only bar products appear in the bar tab product picker.")},
        {QStringLiteral("Printing"),
            QStringLiteral("The print icon prints a summary of all open tabs. A single tab is printed from its own "
                           "screen.")},
        {QStringLiteral("Paid on the Shopify POS"),
            QStringLiteral("The \u22EE item \"Close \u2014 paid on Shopify POS (\u00A30)\" closes the order at \u00A30 with a "
                           "100 % discount named \"POS Payment\" and still deducts the stock. \"Pay\" takes payment in "
                           "the application instead.")},
        {QStringLiteral("Writing off a tab"),
            QStringLiteral("The \u22EE item \"Write off\" removes the tab without a sale, deducts the stock and asks for "
                           "a reason. Written-off tabs are listed in the write-off log and can be reinstated.")},
        {QStringLiteral("On a phone"),
            QStringLiteral("Narrow screens stack full-width cards and move all actions but Refresh and Help into the "
                           "\u22EE menu.")},
    };
}

// The title is singular here and plural in the function below, which is how a reader tells the two
// help windows apart. The context widget is passed on unchanged.
void showBarTabHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Bar Tab"), barTabHelp()); }

void showBarTabsHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Brindle's Bar Tabs"), barTabsHelp()); }

} // namespace ravelin::pos
