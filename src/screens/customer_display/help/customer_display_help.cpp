/*
 * Holds the customer display's help as a list of titled sections and opens it in the shared help
 * dialog.
 */
#include "screens/customer_display/help/customer_display_help.h"

namespace ravelin::pos {

// Builds the list afresh on each call, one title and one body per section. Some bodies quote
// on-screen labels word for word, such as "Print my receipt" on PaidView's button, so a renamed
// label has to be changed here too.
QList<HelpSection> customerDisplayHelp()
{
    // The compiler joins neighbouring literals with nothing between them, so each piece that runs
    // on must end in a space, or two words would merge.
    return {
        {QStringLiteral("What it does"),
            QStringLiteral("A spare tablet or screen becomes a customer-facing display: it mirrors the items and the "
                           "running total while a sale is rung up, thanks the customer at payment and offers the "
                           "receipt.")},
        {QStringLiteral("How it connects"),
            QStringLiteral("The till and the display meet through the shop's cloud document store that the program "
                           "already uses. There is no direct link between the devices, and after a dropped connection "
                           "the display catches up with the latest sale by itself.")},
        {QStringLiteral("Setting it up"),
            QStringLiteral("On the display, turn on \"This device is a customer display\" in Settings; it starts in "
                           "the display and asks to pair. On the till, tap the \"Pair customer display\" icon on the "
                           "till screen and scan its QR code with the display's camera, or type the code shown under "
                           "it. The code carries the till and the store, so the display needs no online-store setup "
                           "of its own.")},
        {QStringLiteral("Paired but still showing the welcome screen"),
            QStringLiteral("Unpair from the faint settings icon and pair again from the QR code: older pairings kept "
                           "only the till, not the store.")},
        {QStringLiteral("Getting the receipt to the customer"),
            QStringLiteral("By e-mail, typed on the display while the sale is rung up; by \"Print my receipt\", which "
                           "prints at the till; or by scanning the receipt QR code on the display with a phone.")},
        {QStringLiteral("Leaving display mode"),
            QStringLiteral("The faint settings icon in the top corner unpairs the till or leaves display mode.")},
    };
}

// The returned dialog is the one showHelpDialog made; nothing here keeps a pointer to it.
QDialog* showCustomerDisplayHelp(QWidget* context)
{
    return showHelpDialog(context, QStringLiteral("Customer Display"), customerDisplayHelp());
}

} // namespace ravelin::pos
