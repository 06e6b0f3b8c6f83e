/*
 * Supplies the stock check help as fixed sections handed to the shared help dialog.
 */
#include "screens/purchasing/help/stock_check_help.h"

#include "widgets/help_dialog.h"

namespace ravelin::purchasing {

// The text tells users that the screen leaves Shopify's stock alone, so it has to be rewritten if
// the screen ever starts to save counts there.
void showStockCheckHelp(QWidget* context)
{
    // The sign described is counted minus held: 7 counted against 10 in Shopify is -3, a deficit.
    // A blank field means not counted, which is not the same as a count of 0.
    showHelpDialog(context, QStringLiteral("Stock Check"),
        {{QStringLiteral("Purpose"),
             QStringLiteral("Record physical counts for all mapped products from this supplier and compare them against the "
                            "quantities Shopify currently holds.")},
            {QStringLiteral("How to use"),
                QStringLiteral("Enter the counted quantity in the field next to each product. The difference column updates "
                               "instantly — positive means surplus, negative means deficit.\n\nLeave a field blank if you are "
                               "not counting that product in this session.")},
            {QStringLiteral("Export"),
                QStringLiteral("Tap the PDF icon in the top-right to export a report showing expected vs. counted quantities "
                               "and all discrepancies. The PDF is saved to your Downloads folder and opened automatically.")},
            {QStringLiteral("Updating Shopify"),
                QStringLiteral("This screen does not write back to Shopify. Use it as a paper record. To update Shopify stock "
                               "levels, use the full Stock Take feature.")}});
}

} // namespace ravelin::purchasing
