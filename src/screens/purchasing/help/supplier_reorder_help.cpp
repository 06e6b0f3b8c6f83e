/*
 * Supplies the supplier reorder help as fixed sections handed to the shared help dialog, one text
 * for both the single-supplier and the global view.
 */
#include "screens/purchasing/help/supplier_reorder_help.h"

#include "widgets/help_dialog.h"

namespace ravelin::purchasing {

// Takes no argument for the view, so the first section has to explain both. The word draft has two
// meanings in the text: the saved quantities, which can be resumed later, and the draft order that
// \"Create Order\" makes. Creating the second clears the first, so keep the two apart when
// rewording.
void showSupplierReorderHelp(QWidget* context)
{
    // The figures in the quantities section follow from the rule beside them. A deficit of 8 with
    // cases of 6 needs 8 / 6 rounded up, which is 2 cases or 12 bottles, 4 more than the deficit;
    // a split-case supplier would be asked for 8 bottles. A chip of 0 / 6 is a deficit of 6, one
    // full case of that size. Min Stock is compared with warehouse and shop stock together, so an
    // example giving one of them alone would mislead.
    showHelpDialog(context, QStringLiteral("Supplier Reorder"),
        {{QStringLiteral("Overview"),
             QStringLiteral("This screen has two modes.\n\nThe supplier view, opened from a supplier's Stock tab, shows every "
                            "product in that supplier's catalogue with its current stock, Min Stock and pricing, so you can "
                            "build a purchase order for that supplier.\n\nThe global view, opened from the Reorder menu, "
                            "shows only the products currently below their Min Stock level, grouped by supplier, for a quick "
                            "overview across all suppliers.")},
            {QStringLiteral("Min Stock"),
                QStringLiteral("Min Stock is the minimum combined stock (warehouse + shop) below which a reorder should be "
                               "triggered. It is stored as a Shopify metafield on the product, so the Restock screen and "
                               "every device show the same value.\n\nThe inline [−] N [+] stepper edits it right here; "
                               "changes are saved to Shopify automatically after a short pause, shown by a spinner. The stock "
                               "chip in the top-right of each card shows current stock / Min Stock.")},
            {QStringLiteral("Reorder Quantities"),
                QStringLiteral("The chip reads current stock / Min Stock: a chip of \"0 / 6\" means 0 in stock and Min Stock "
                               "6.\n\nFor split-case suppliers (order by bottle) the suggested quantity is the deficit in "
                               "bottles. For full-case suppliers it is the fewest cases that bring stock to Min Stock "
                               "(deficit 8, case size 6 → 2 cases).\n\nSetting a quantity to 0 leaves the product out of the "
                               "order.")},
            {QStringLiteral("Recalc & Save Draft"),
                QStringLiteral("The refresh icon (↺) in the footer resets every quantity to its suggestion — useful after "
                               "editing Min Stock.\n\nThe save icon saves the current quantities as a draft kept in the "
                               "cloud, so you can close the screen and resume later. The draft is cleared when \"Create "
                               "Order\" is tapped.")},
            {QStringLiteral("Competing Suppliers"),
                QStringLiteral("When the same Shopify variant is stocked by more than one supplier, an \"Also from\" strip is "
                               "shown at the bottom of the card. Tap it to expand a comparison of per-bottle and per-case "
                               "prices from each other supplier.")},
            {QStringLiteral("Other Products"),
                QStringLiteral("The \"Other Products\" section lists the supplier's catalogue items not yet linked to a "
                               "Shopify variant. They can still be ordered by setting a quantity, and appear on the purchase "
                               "order with the supplier's product name and code.")},
            {QStringLiteral("Creating the Order"),
                QStringLiteral("Tapping \"Create Order\" saves a draft order in the app, visible under the supplier's "
                               "orders.")},
            {QStringLiteral("Exporting"),
                QStringLiteral("The download icon in the footer exports the current order as a PDF or a spreadsheet, or "
                               "emails it to the supplier. Only lines with a quantity greater than zero are included.")}});
}

} // namespace ravelin::purchasing
