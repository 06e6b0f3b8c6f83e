/*
 * Holds the help text of the customer requests screen as a list of titled sections, and shows it
 * in the shared help dialog.
 */
#include "screens/purchasing/help/customer_requests_help.h"

namespace ravelin::purchasing {

// Builds a new list at each call and needs no widget, so the sections can be read without opening
// a dialog. The status names, the fortnight and the amber banner are plain words here, not values
// read from the program, so a change to one of them on the screen leaves this text as it was until
// it is edited too.
QList<HelpSection> customerRequestsHelpSections()
{
    // Each entry is a title followed by its body. The quoted pieces within one QStringLiteral are
    // joined with nothing between them, so the space at a break has to stand inside the quotes,
    // and a line break has to be written as \n, as between the statuses. Three sections lean on
    // one another: Arrived is described as still open under the statuses, which is why the section
    // on contacting and the one on nudges can speak of a bottle that has arrived for a customer
    // not yet told. Change them together.
    return {
        {QStringLiteral("What this is for"),
            QStringLiteral("This list replaces the shop's old requests spreadsheet. Its job is to show which customers are "
                           "owed a phone call: who asked for what, and which of those bottles have come in.")},
        {QStringLiteral("Taking a request"),
            QStringLiteral("Only the product wanted and the customer matter. Everything else — phone, notes, quantity, price "
                           "quoted, budget — is optional, and taking a request should take well under a minute.")},
        {QStringLiteral("Who to order it from"),
            QStringLiteral("The supplier is filled in only when the product matches a supplier's price list confidently; a "
                           "request without one shows as needing a supplier. Choosing a supplier fills in the price when its "
                           "price list has the bottle. The search includes products marked as not stocked in the shop.")},
        {QStringLiteral("Statuses"),
            QStringLiteral("Noted: written down, nothing done yet.\nSourcing: finding out whether it can be had and at what "
                           "cost.\nOrdered: on a purchase order.\nArrived: the bottle is in the shop — still open, because "
                           "the customer may not know yet.\nCompleted: handed over or otherwise finished.\nNot available: "
                           "cannot be had.\nCancelled: the customer no longer wants it.")},
        {QStringLiteral("\"Contacted\" is a separate record, not a status"),
            QStringLiteral("Whether the customer has been told is kept apart from the status, so a request can be Arrived "
                           "and not yet contacted. Such a request stays in the amber banner and on the sidebar badge until "
                           "Contacted is tapped. A contact can be logged at any stage. A \"Don't call — text only\" chip "
                           "must be honoured.")},
        {QStringLiteral("Long-term requests"),
            QStringLiteral("Long-term requests are hidden by default but still found by the search, and are not counted in "
                           "the nudges.")},
        {QStringLiteral("Getting it ordered"),
            QStringLiteral("Add to order puts the request on a draft purchase order for its supplier, offering an existing "
                           "draft when there is one. The request moves to Ordered and stays on this list, and the order "
                           "carries a note naming who is waiting.")},
        {QStringLiteral("Nudges"),
            QStringLiteral("Two banners at the top of the screen: bottles that have arrived while the customer has not been "
                           "told, and open requests nobody has touched for a fortnight.")},
        {QStringLiteral("What this does not do (yet)"),
            QStringLiteral("It does not e-mail or text the customer: tapping Contacted only records that a person did. It "
                           "does not reserve stock: the purchase order's note and the Arrived status are what keep a "
                           "spoken-for bottle from being sold, so put a bottle set aside where the shop floor will not sell "
                           "it from.")},
    };
}

// Adds the title and passes the widget on; the wording lives in the section list alone.
void showCustomerRequestsHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Customer Requests"), customerRequestsHelpSections());
}

} // namespace ravelin::purchasing
