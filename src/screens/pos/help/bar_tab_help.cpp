#include "screens/pos/help/bar_tab_help.h"

namespace ravelin::pos {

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

void showBarTabHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Bar Tab"), barTabHelp()); }

} // namespace ravelin::pos
