/*
 * Holds the help text of the orders screen and opens it in the help dialog. ordersHelp() builds
 * the list of sections, and showOrdersHelp() hands that list on under the title "Orders". Nothing
 * is kept between calls, so each opening gets a freshly built list.
 */
#include "screens/orders/help/orders_help.h"

namespace ravelin::orders {

// Each entry pairs a heading with its body. The text quotes captions of the order tile, such as
// "Mark Ready to Collect" and "Mark Collected", so a caption changed there has to be changed here
// as well.
QList<HelpSection> ordersHelp()
{
    return {
        {QStringLiteral("Viewing Orders"),
            QStringLiteral("Lists Shopify orders with their status, customer, and fulfilment state. Use the filter chips to "
                           "narrow by status (Unfulfilled, Scheduled, etc.) and the date range picker for a specific "
                           "period.")},
        {QStringLiteral("Printing & Export"),
            QStringLiteral("The print icon prints whatever is currently showing \u2014 select the Unfulfilled "
                           "filter first to get a packing list of outstanding orders. The \u22EE menu also offers Export "
                           "CSV and Save as PDF.")},
        {QStringLiteral("Fulfilling Orders"),
            QStringLiteral("Tap an order and use the Fulfil action to mark it as fulfilled in Shopify. The customer will be "
                           "notified automatically.")},
        {QStringLiteral("Collect in shop"),
            QStringLiteral("Local-pickup orders show a \"Collect in shop\" badge next to the fulfilment status and "
                           "\"Collect in Shop Order\" on the Postage line. When the goods are ready, open the order and "
                           "tap \"Mark Ready to Collect\": this sends Shopify's \"Ready for Pickup\" notification to the "
                           "customer and turns the badge green (\"Ready to collect\"). When they take them, tap \"Mark "
                           "Collected\" \u2014 this fulfils the order in Shopify (without emailing them again, since they "
                           "collected in person) and moves it to the Fulfilled list.")},
        {QStringLiteral("Done in Shopify?"),
            QStringLiteral("The app also reflects actions taken in the Shopify admin/POS: an order marked picked up there "
                           "shows as Fulfilled here. (Shopify provides no dedicated \"ready for pickup\" flag in its API, "
                           "so a \"ready\" set in the Shopify UI is only detected best-effort; marking ready here is "
                           "reliable.)")},
        {QStringLiteral("Scheduling & Location"),
            QStringLiteral("You can schedule a delivery date and change the fulfilment location directly from the order "
                           "detail. Use the menu (\u22EE) on each order row.")},
        {QStringLiteral("Holds"),
            QStringLiteral("Orders on hold are excluded from normal fulfilment queues. Release the hold when ready to "
                           "process.")},
    };
}

// The context widget is passed straight on to the dialog.
void showOrdersHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Orders"), ordersHelp()); }

} // namespace ravelin::orders
