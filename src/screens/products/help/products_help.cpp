/*
 * Supplies the product browser's help as a fixed list of heading-and-text sections and opens it in
 * the shared help dialog. The list is built afresh on each call and holds no state, so it can be
 * read without showing a dialog.
 */
#include "screens/products/help/products_help.h"

namespace ravelin::lookup {

QList<HelpSection> productsHelp()
{
    // The sections appear in the order written here. Adjacent literals inside one QStringLiteral
    // are joined with nothing between them, so each continued line has to end in its own space.
    // Button names quoted in the texts, such as "Clear filters", repeat captions set in the
    // screen's code and have to be changed together with them.
    return {
        {QStringLiteral("Browsing Products"),
            QStringLiteral("Shows all Shopify products loaded from the local cache. Use the search bar to filter by name, "
                           "SKU, or barcode. Clear the search with the \u2715 that appears at the end of the search box, "
                           "or tap \"Clear filters\" in the top bar to reset the search along with every other filter "
                           "and sort. The Brindle's Bar toggle at the top filters between shop products and bar "
                           "products.")},
        {QStringLiteral("Scan to Filter"),
            QStringLiteral("Tap the barcode-scanner button next to the search bar to filter by scanning. On a tablet it "
                           "opens the camera; on the Windows till it opens a small box for the hand-held scanner (its "
                           "Enter filters automatically) \u2014 you can also type a code there. The scanned code is "
                           "dropped into the search box, so the list narrows to the matching product. Clear it with "
                           "the \u2715 to return to the full list.")},
        {QStringLiteral("Downloading Products"),
            QStringLiteral("Tap the cloud download icon to fetch the latest product data from Shopify. This updates the "
                           "local cache and refreshes stock levels, prices, and metafields (including Min Stock and "
                           "Max Stock).")},
        {QStringLiteral("Stock Levels"),
            QStringLiteral("Each product row shows the stock available at each location. Tap a variant to edit its stock "
                           "level directly or scan its barcode.")},
        {QStringLiteral("Cache Date"),
            QStringLiteral("The bar below the app bar shows when the data was last downloaded. If it looks stale, tap the "
                           "download icon to refresh.")},
    };
}

// Passes the caller's widget to the dialog as its context, under the same title as the page
// header.
void showProductsHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Product Inventory"), productsHelp()); }

} // namespace ravelin::lookup
