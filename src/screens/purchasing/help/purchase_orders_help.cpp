/*
 * Supplies the purchase orders help: fixed titles and texts, written in place and handed to the
 * shared help dialog in one call.
 */
#include "screens/purchasing/help/purchase_orders_help.h"

#include "widgets/help_dialog.h"

namespace ravelin::purchasing {

// Keeps no state and reads none, so the same text is shown whatever orders exist. Button names,
// column names and colours are quoted in the text as literals, and a renamed button or a changed
// colour needs its mention here edited by hand. Off-catalogue lines come up in several sections
// (no stock data, amber, stock not adjusted on receipt), so a change to how they behave touches
// more than the section named after them.
void showPurchaseOrdersHelp(QWidget* context)
{
    // The outer braces are the list and each inner pair is a title with its body. Within a body
    // \n\n starts a new paragraph, and the bullets are ordinary characters after a \n. Signs such
    // as the bullet, the arrow and the middle dot stand in the source as they are, so the file has
    // to be saved and compiled as UTF-8. The stock example has to add up when edited: stock 4
    // against threshold 5 is 5 - 4 = 1 below, which is amber; stock 5 would be green and stock 0
    // red.
    showHelpDialog(context, QStringLiteral("Purchase Orders"),
        {{QStringLiteral("Overview"),
             QStringLiteral(
                 "This screen lists every purchase order (PO) raised with any supplier — draft, sent, received or partial — "
                 "newest first. Use the filter chips at the top to narrow by status. Tap any order to open it, where you can "
                 "edit lines, mark it sent, or mark it received.\n\nA PO here is the same object created by the low-stock "
                 "Reorder screen and by receiving an invoice, so everything shows in one place.")},
            {QStringLiteral("From a supplier"),
                QStringLiteral("Each supplier also has its own \"Purchase Orders\" tab (open the supplier, then the Purchase "
                               "Orders tab) showing just that supplier's orders, with a \"New PO\" button that starts an order "
                               "already set to that supplier — so you don't have to pick it again.")},
            {QStringLiteral("Stock shown while ordering"),
                QStringLiteral("On a draft PO, each catalogue line shows the current stock and its threshold — e.g. \"Stock: 4 · "
                               "Threshold: 5 (1 below)\" — with a coloured bar (green = at/above the threshold, amber = below, "
                               "red = out of stock), the same as the supplier Stock tab, so you can see what you already hold "
                               "as you decide quantities. Off-catalogue lines (not linked to a stocked product) show \"No stock "
                               "data\".")},
            {QStringLiteral("Creating a PO you placed yourself"),
                QStringLiteral("Tap \"New PO\" to record an order you have already placed by phone or email (as opposed to the "
                               "Reorder screen, which suggests orders from low stock). Pick the supplier, then add the items you "
                               "ordered — three ways, mixable in one order:\n\n• Pick from catalogue — search the supplier's "
                               "price list and set a quantity.\n• Paste a list — paste the lines from the supplier's order "
                               "confirmation (copied from an email or a spreadsheet). Each line is matched to the catalogue "
                               "automatically; anything that doesn't match is kept as an editable line for you to confirm.\n• "
                               "Add a line manually — type a product name, quantity and price for something not in the "
                               "catalogue.")},
            {QStringLiteral("Pasting an order"),
                QStringLiteral("Paste the order (one product per line — tab-separated straight from Excel, or comma-separated), "
                               "tap \"Load as table\", then tell it which column is which using the drop-down on each column "
                               "heading: Code, Name, Qty, Price (anything else = Skip). This works with ANY supplier's layout — "
                               "the columns can be in any order. If the paste has a header line, set \"Header rows\" to 1 so "
                               "it's skipped.\n\nOnly the Name column is essential (a Code column improves matching). The "
                               "mapping you choose is REMEMBERED for that supplier, so next time you just paste and go. Matched "
                               "lines take their price and case size from the catalogue; unmatched lines are added as editable "
                               "amber lines to check. Adjust any quantity or price before saving.")},
            {QStringLiteral("Draft vs Sent"),
                QStringLiteral("Save as Draft while you are still preparing the order. Save as Sent when the order has actually "
                               "been placed with the supplier — this stamps today as the order date. Either way the PO appears "
                               "in the list and can be received against later (via Invoice Import → link to an existing order) "
                               "when the goods arrive.")},
            {QStringLiteral("Order reference & notes"),
                QStringLiteral("Use the reference / notes field to record the supplier's order or confirmation number and "
                               "anything else worth keeping (e.g. expected delivery date). It is shown on the order and in the "
                               "list.")},
            {QStringLiteral("Off-catalogue lines"),
                QStringLiteral("Lines that aren't linked to a catalogue product (a pasted line that didn't match, or one you "
                               "typed by hand) are highlighted amber. They are recorded on the order for reference, but because "
                               "they aren't linked to a Shopify product their stock is NOT adjusted when the order is received "
                               "— add that stock manually, or set the product up in the supplier's catalogue first so future "
                               "orders link to it.")}});
}

} // namespace ravelin::purchasing
