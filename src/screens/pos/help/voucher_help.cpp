/*
 * Holds the voucher help as a list of sections and opens it through the shared showHelpDialog.
 * Unlike the till helps, it has no dialog class and no separate opening paragraph, so the first
 * section does that job.
 */
#include "screens/pos/help/voucher_help.h"

namespace ravelin::pos {

QList<HelpSection> voucherHelpSections()
{
    // The sections follow the order of work: get the code in by photo, scan or typing, present it,
    // then clear it for the next customer. As described, a scanned code produces the QR at once,
    // while a photographed or typed one only fills the field and still needs Generate QR. Button
    // labels are quoted as plain words, so a renamed button needs its mention here changed too.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("Convert a voucher code into a QR code that Shopify POS can scan at the till. Use this when a "
                           "customer has a text code (e.g. a Shopify gift card printed with a code like 7KQM P3XW R8NJ "
                           "TB5V) rather than a ready-made QR code.")},
        {QStringLiteral("Reading printed text (gift cards)"),
            QStringLiteral("Tap the scanner icon (document icon) to photograph a physical gift card or voucher. The app "
                           "reads the text printed on the card and shows you a list of recognised lines. Tap the line "
                           "that contains the code — it will be loaded into the code field ready to generate the QR. "
                           "Works best in good lighting with the card held flat and still.")},
        {QStringLiteral("Scanning a barcode or QR code"),
            QStringLiteral("If the voucher already has a barcode or QR code printed on it, tap the camera icon and point "
                           "the tablet at it. The code is read automatically and the QR is generated instantly.\n\n"
                           "If you are in the live scanner view and the voucher only has printed text (no barcode), tap "
                           "the \"Capture printed text\" button at the bottom of the camera view to switch to text "
                           "recognition.")},
        {QStringLiteral("Typing a code"),
            QStringLiteral("If you prefer, type the code directly into the Voucher code field and tap Generate QR.")},
        {QStringLiteral("Presenting to POS"),
            QStringLiteral("Hold the tablet screen up to the Shopify POS barcode scanner. The scanner reads the QR and "
                           "applies the voucher or gift card to the current transaction. Alternatively, tap Copy code to "
                           "paste the code into Shopify POS manually.")},
        {QStringLiteral("New voucher"),
            QStringLiteral("Tap 'New Voucher' to clear the current code and start again for the next customer.")},
    };
}

// Builds the list afresh for each opening and returns nothing, so the caller gets no handle on the
// dialog.
void showVoucherHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Voucher"), voucherHelpSections()); }

} // namespace ravelin::pos
