/*
 * Supplies the wording of the payment help and hands it to the TillHelp base class, which receives
 * the title, opening sentence and sections in its constructor. The class adds only an object name
 * of its own.
 */
#include "screens/pos/help/pos_payment_help.h"

namespace ravelin::pos {

const QString PosPaymentHelp::kOpening
    = QStringLiteral("Choose the payment method that matches how the customer is paying.");

// Builds a new list on each call. The idle times of 10 and 12 minutes and the name of the
// test-mode setting are plain text, so they do not follow a change made elsewhere.
QList<HelpSection> PosPaymentHelp::sections()
{
    return {
        {QStringLiteral("Tap to Pay"),
            QStringLiteral("On the Android till the customer taps their card or phone on the back of the device, which "
                           "reads it over NFC.")},
        {QStringLiteral("WisePad 3"),
            QStringLiteral("On the Android till a Bluetooth card reader, paired from the list of readers found nearby, "
                           "takes tap, chip and PIN.")},
        {QStringLiteral("Cash"),
            QStringLiteral("Enter the amount tendered. The change due is worked out for you and the order is marked "
                           "paid.")},
        {QStringLiteral("If the tap fails and chip & PIN is needed"),
            QStringLiteral("A card that insists on chip and PIN has not been declined: insert it into the reader and key "
                           "the PIN on the same payment.")},
        {QStringLiteral("If a card is declined or you need to stop"),
            QStringLiteral("A declined card takes no money. The cart stays as it is until a payment succeeds, so you can "
                           "try again or take another method.")},
        {QStringLiteral("The screen stays awake"),
            QStringLiteral("The screen does not sleep during a payment. An idle till returns to the staff sign-in after "
                           "10 minutes and lets the screen sleep after 12.")},
        {QStringLiteral("Test mode"),
            QStringLiteral("The amber \"TEST MODE\" banner means payments go to the Stripe sandbox and no real money is "
                           "taken. It follows the setting \"Use Stripe test mode\".")},
    };
}

// The opening and the sections are static, so they can be used here before the object itself has
// been constructed.
PosPaymentHelp::PosPaymentHelp(QWidget* parent) : TillHelp(QStringLiteral("Taking payment"), kOpening, sections(), parent)
{
    // The object name lets this window be found or styled apart from other help windows.
    setObjectName(QStringLiteral("posPaymentHelp"));
}

} // namespace ravelin::pos
