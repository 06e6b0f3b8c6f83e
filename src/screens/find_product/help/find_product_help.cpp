/*
 * Holds the wording of the screen's help as titled sections and passes it to the shared help
 * dialog. The list is built anew at each call and no state is kept. The help button in the page
 * header of FindProductScreen leads here.
 */
#include "screens/find_product/help/find_product_help.h"

namespace ravelin::lookup {

// The texts promise things that other code does, and nothing checks that the two agree. The focus
// at opening is set in the constructor of FindProductScreen, the "Editable" tag comes from
// ProductDetailView::section, the pencils from its addRow, and the figure a stock edit started
// from is passed on by editStock. A change to any of those needs a look at the words here.
QList<HelpSection> findProductHelp()
{
    // Each entry is a heading followed by its text. The pieces of a text are adjacent string
    // literals joined with nothing between them, so a piece must end with its own space or two
    // words run together at the break.
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("Scan a barcode, or type a barcode / SKU / product name, to pull up the matching Shopify "
                           "product from the local catalogue \u2014 its picture, price and full details, with the "
                           "selling price shown large at the top. Use it at the shelf to answer \"what is this and how "
                           "much?\" without hunting through Inventory.")},
        {QStringLiteral("Scanning"),
            QStringLiteral("On the Windows till a hand-held barcode scanner acts like a keyboard: the search box is "
                           "focused when the screen opens, so just scan and the lookup runs automatically. On an "
                           "Android/iOS device the camera opens as a live scan window \u2014 point it at the barcode "
                           "and it reads it. You can also type a barcode or SKU and press Enter / tap Find.")},
        {QStringLiteral("What is matched"),
            QStringLiteral("An exact barcode or SKU (e.g. from a scan) opens that product straight away. Otherwise the "
                           "term is treated as a search across product name, barcode and SKU across the whole "
                           "catalogue (shop and bar): one match opens directly, several show a tappable list of "
                           "results, and none shows the \"no product found\" state. Brindle's Bar products are "
                           "included here (unlike supplier/catalogue screens) so any physical barcode resolves.")},
        {QStringLiteral("Results"),
            QStringLiteral("The matched product shows its image, title, the variant's price (large, at the fore) and any "
                           "compare-at price, plus vendor, type and status, the SKU and barcode, unit cost and margin "
                           "where known, and live stock at each location together with the MinStock / MaxStockShop "
                           "levels.")},
        {QStringLiteral("Editing (permission-based)"),
            QStringLiteral("The Pricing, Stock and Reorder levels sections can be edited in place when your role has the "
                           "matching permission \u2014 Pricing (selling price and compare-at), Inventory (stock per "
                           "location) and Max Restock (MinStock, MaxStockShop and its December value). A \"Editable\" "
                           "tag and a pencil icon appear on the rows you can change; tap the pencil, enter the new "
                           "value and save \u2014 the change is written to Shopify immediately. Admins have all three. "
                           "Without a permission the section is shown read-only. Stock edits set the absolute "
                           "available quantity at that location.")},
        {QStringLiteral("Shelf labels"),
            QStringLiteral("A new selling price is queued on the shelf-label list, so the label on the shelf can be "
                           "changed to match what the till now charges.")},
        {QStringLiteral("Stock that changed meanwhile"),
            QStringLiteral("A stock edit is only written while Shopify still holds the figure the dialog started from. "
                           "If a sale or another device changed it in the meantime, nothing is written and the message "
                           "gives the figure Shopify holds now, so you can check and enter it again.")},
        {QStringLiteral("Customers and restocking"),
            QStringLiteral("Customers waiting for the variant are listed above the details; those whose product has "
                           "arrived but who have not been told yet are shown in bold. The person icon in the Stock "
                           "section records a new customer request, and the list icon puts the variant on the restock "
                           "list.")},
    };
}

// The dialog's title is written out here and again as the page header's title in
// FindProductScreen::build, so a new name has to be entered in both places.
void showFindProductHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Find Product"), findProductHelp()); }

} // namespace ravelin::lookup
