/*
 * Puts together the help text for barcode lookup as fixed titled sections and opens it in the
 * shared help dialog.
 */
#include "screens/barcode/help/barcode_help.h"

namespace ravelin::lookup {

QList<HelpSection> barcodeHelp()
{
    // The dialog gets the sections in this order. Neighbouring literals join into one string, so
    // the space ending a piece keeps two words apart.
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("Scan a product barcode to instantly look up the matching Shopify product and variant.")},
        {QStringLiteral("Scanning"),
            QStringLiteral("Point the camera at a barcode or enter it manually. The app searches the local product cache "
                           "for a matching barcode or SKU.")},
        {QStringLiteral("Results"),
            QStringLiteral("If a match is found, the product detail is shown including stock levels, price, and supplier "
                           "information. You can adjust stock directly from this screen.")},
        {QStringLiteral("No Match"),
            QStringLiteral("If no product is found in the local cache, try downloading the latest products from the "
                           "Product Inventory screen first.")},
    };
}

// The sections are built anew for each opening, so no state is kept.
void showBarcodeHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Barcode Lookup"), barcodeHelp()); }

} // namespace ravelin::lookup
