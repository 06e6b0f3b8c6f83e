/*
 * Shows the dashboard's help by handing a title and a fixed list of sections to the shared help
 * dialog. Nothing here is computed or read from the app's state, so the wording stays as written
 * whatever the dashboard shows. The sections name tiles, icons, periods and settings that live
 * elsewhere, so a change to one of those needs its paragraph changed here by hand.
 */
#include "screens/dashboard/help/dashboard_help.h"

#include "widgets/help_dialog.h"

namespace ravelin::sales {

// The widget is passed on to showHelpDialog as it comes, without a test for null here.
void showDashboardHelp(QWidget* context)
{
    // Each inner pair is a heading and then its text, passed on in the order written. Neighbouring
    // literals are joined when compiled with nothing put between them, so a piece that breaks
    // between words has to end in its own space: without it "supplier " and "orders" would run
    // together. The \n under Quick Actions starts the second action on a new line. The % signs are
    // plain text, since no arg() is applied. The texts are literals and don't pass through tr(),
    // so a translation wouldn't reach them.
    showHelpDialog(context, QStringLiteral("Dashboard"),
        {{QStringLiteral("Overview"),
             QStringLiteral("The Dashboard shows a live snapshot of your store: product count, customer orders, supplier "
                            "orders, today's sales, customers, and how many products are below their reorder threshold.")},
            {QStringLiteral("Today's Sales"),
                QStringLiteral("Today's totals, split into Online and In-shop, with the number of orders and their £ value. "
                               "Online orders are those placed through the website (they have a shipping address); "
                               "in-shop orders are the till's walk-in sales. Fully voided or refunded orders are excluded. "
                               "Values are based on the order total at point of sale and are not adjusted for partial "
                               "refunds. The time at the top says when the figures were fetched; \u21bb refreshes them.")},
            {QStringLiteral("Sales vs Last Year tile"),
                QStringLiteral("This period's sales against the same period last year, for the period chosen with the "
                               "chips (Week / Month / Quarter / 3M / 6M / 12M). Always like for like: on the 15th of the "
                               "month, this month means the 1st\u201315th and is compared with the 1st\u201315th last year, "
                               "never with the whole of last month. The solid bar is this year and the hollow bar last "
                               "year, on one scale; a missing last-year bar means there is no record for that day. With "
                               "no last-year figures at all it says \"no comparison\" rather than showing a 100 % fall. "
                               "The history reaches back as far as the shop has traded. The tile opens the Sales History "
                               "screen, and the period setting is shared with it.")},
            {QStringLiteral("Customer Orders tile"),
                QStringLiteral("A breakdown of the online store's orders by fulfilment status. The calendar icon filters "
                               "them by a rolling period or a custom date range. The tile opens the Orders screen.")},
            {QStringLiteral("Supplier Orders tile"),
                QStringLiteral("Purchase orders by status (Draft / Sent / Received). Active orders (draft and sent) are "
                               "listed, each opening its order.")},
            {QStringLiteral("Quick Actions"),
                QStringLiteral("Create Restock Transfer \u2014 move stock from the warehouse to the shop.\n"
                               "View Reorder List \u2014 see all products below their minimum stock level.")},
            {QStringLiteral("Customising the layout"),
                QStringLiteral("The tune icon enters customise mode, where tiles are dragged up or down. Tap Done when "
                               "finished. Your layout is saved on this device.")},
            {QStringLiteral("Refreshing Data"),
                QStringLiteral("\u21bb reloads products, orders, today's sales and customers. Products also refresh "
                               "automatically when the cache is older than the period set in Settings \u2192 Product "
                               "auto-refresh.")},
            {QStringLiteral("Product cache age"),
                QStringLiteral("The Products card shows when the catalogue was last downloaded; its colour turns amber "
                               "when the cache is older than the auto-refresh threshold.")}});
}

} // namespace ravelin::sales
