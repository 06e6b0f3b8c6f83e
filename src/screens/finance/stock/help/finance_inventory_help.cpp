/*
 * Supplies the wording of the inventory analytics help as a list of titled sections and opens it
 * in the shared help dialog.
 */
#include "screens/finance/stock/help/finance_inventory_help.h"

namespace ravelin::finance_stock {

// The limits are typed into the text and not read from the code that applies them, so a change to
// a category, the cost divisor or a class share has to be repeated here.
QList<HelpSection> financeInventoryHelp()
{
    // The figures have to agree with each other: the velocity categories run 0, 1 to 2, 3 to 5,
    // and 6 or more without a gap, and the shares of 70, 20 and 10 % add up to the whole. By the
    // divisor, a price of 14.40 gives an estimated cost of 10.00.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("Shows the retail and estimated cost value of all the stock held, and optionally how fast "
                           "each product sold over the last 90 days. The figures are read from the local product "
                           "cache, refreshed from the Products screen.")},
        {QStringLiteral("Stock Value"),
            QStringLiteral("Retail value = quantity \u00d7 selling price. Cost value uses the Shopify unit cost; where a "
                           "variant has none, the cost is estimated from the selling price (the price divided by "
                           "1.44) and labelled \"(est.)\".")},
        {QStringLiteral("Sales Velocity"),
            QStringLiteral("\"Load Velocity\" fetches the last 90 days of paid orders from Shopify and counts the units "
                           "sold per product. It is a live request, never made automatically.")},
        {QStringLiteral("Velocity Categories"),
            QStringLiteral("Fast: 6 or more units in 90 days.\nNormal: 3 to 5.\nSlow: 1 to 2.\nDead Stock: 0.")},
        {QStringLiteral("Weeks of Stock"),
            QStringLiteral("The bar in a product's detail shows the weeks of stock left at the current monthly sell "
                           "rate: red under 4 weeks, amber 4 to 8, green 8 or more.")},
        {QStringLiteral("ABC Analysis"),
            QStringLiteral("Products are ranked by their share of the total retail stock value: A is the smallest group "
                           "making up 70 % of the value, B the next 20 % (90 % cumulative), C the remaining 10 %. The "
                           "stacked bar and one tile per class show the product count, the share of value and the "
                           "share of the catalogue.")},
        {QStringLiteral("Sorting"),
            QStringLiteral("By retail value (the default), by velocity (fastest first), by total stock quantity or by "
                           "name.")},
    };
}

// Builds the sections anew at each opening, so nothing is kept between calls.
void showFinanceInventoryHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Inventory Analytics"), financeInventoryHelp());
}

} // namespace ravelin::finance_stock
