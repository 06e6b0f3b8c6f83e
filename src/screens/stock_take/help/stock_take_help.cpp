/*
 * Holds the help texts of the stock take and spot check screens and opens them in a dialog. Each
 * screen has a pair of functions: one builds its list of titled sections, the other hands that
 * list, a dialog title and the caller's widget to showHelpDialog. The functions share no state and
 * read no settings, so the wording is the same whatever the user has configured. Numbers and the
 * names of settings and buttons are plain words in the texts, so a change of behaviour elsewhere
 * needs its sentence changed here by hand.
 */
#include "screens/stock_take/help/stock_take_help.h"

namespace ravelin::stock_take {

// Builds the list anew at each call, in the order in which the sections are handed on. A body is
// written as adjacent literals, which the compiler joins without adding anything, so each piece
// has to keep the space at its end or two words run together.
QList<HelpSection> stockTakeSetupHelp()
{
    // The default threshold of 20 % is typed into the text and does not follow the setting. As
    // worded, the share of items counted short must exceed it: of 50 items, 10 short ones are
    // exactly 20 % and give no warning, while 11 are 22 % and do.
    return {
        {QStringLiteral("Location"),
            QStringLiteral("Select the Shopify inventory location you are physically counting. All counted items will "
                           "be compared against, and corrections applied to, that location's stock levels.")},
        {QStringLiteral("Full count"),
            QStringLiteral("Loads every product at the location into the session upfront. Every variant with stock at "
                           "that location appears in the list ready to be counted.")},
        {QStringLiteral("Partial count"),
            QStringLiteral("Filters variants by product type, brand (vendor), or tag \u2014 useful for spot-checks or "
                           "counting a single category without disrupting the rest of the inventory.")},
        {QStringLiteral("Cycle count"),
            QStringLiteral("Starts with an empty item list. Items are added one by one as you scan barcodes \u2014 only "
                           "the variants you physically scan are included in the session. Ideal for ongoing rotation "
                           "counts. Enable \"Default to cycle count\" in Settings to pre-select this mode.")},
        {QStringLiteral("Joining vs starting new"),
            QStringLiteral("If an active session already exists at the chosen location, you can join it (share counts "
                           "with the other device) or start a separate parallel session. Both sessions are independent "
                           "\u2014 corrections from each are applied separately.")},
        {QStringLiteral("Discrepancy warning threshold"),
            QStringLiteral("Under Advanced settings, the threshold (default 20 %) controls when the report screen shows "
                           "a warning banner. If the percentage of items with a short count exceeds the threshold, a "
                           "warning is displayed before you apply corrections.")},
    };
}

// Takes no argument for the platform or the kind of session, so each section has to name the case
// it speaks of, such as a camera, a scanner on Windows or a cycle count. The reader gets them all,
// whichever applies.
QList<HelpSection> stockTakeCountHelp()
{
    // The last section has to agree with CountItemDelegate::buttonRect, which offers skip on
    // pending rows and the undo arrow on counted and skipped ones. That arrow is not the one in
    // the "Undo" section, which sits in the app bar and reverses the device's last scan. The last
    // body is also the only one with paragraph breaks, written as double newlines inside the
    // literals.
    return {
        {QStringLiteral("Scanning barcodes"),
            QStringLiteral("On phones and tablets with a camera, a live scanner is shown at the top of the screen. "
                           "Point it at the barcode on the bottle or shelf label. On Windows, use a USB or Bluetooth "
                           "barcode scanner \u2014 scan directly and the item is updated instantly without clicking "
                           "anything. The HID scanner can be disabled in Settings if it causes conflicts.")},
        {QStringLiteral("Cycle count \u2014 new items on scan"),
            QStringLiteral("In cycle count sessions the item list starts empty. Scanning a barcode looks the product up "
                           "in your Shopify catalogue and adds it to the session automatically. If the barcode is not "
                           "found in the catalogue at all, a red snackbar is shown.")},
        {QStringLiteral("Manual qty mode"),
            QStringLiteral("When \"Manual qty on scan\" is enabled in Settings, scanning a barcode opens a dialog "
                           "showing all variants for that product. Enter the counted quantity for each variant and tap "
                           "Save. Useful when you want to count a whole product's range in one go rather than scanning "
                           "each variant individually.")},
        {QStringLiteral("Multi-device counting"),
            QStringLiteral("Every scan from any device sharing this session appears on all devices within a second or "
                           "two. Divide the shelves between staff and count simultaneously. Progress percentage and the "
                           "item list update in real time. Each device is assigned a letter label (A, B, C\u2026) the "
                           "first time it records a count.")},
        {QStringLiteral("Counted by another device"),
            QStringLiteral("If you scan an item that has already been counted by a different device, a confirmation "
                           "dialog shows the existing count and asks whether you want to overwrite it. This prevents "
                           "accidental double-counting.")},
        {QStringLiteral("Undo"),
            QStringLiteral("Tap the undo arrow in the app bar to reverse your most recent scan. Only your own device's "
                           "last scan can be undone \u2014 it does not undo another device's count.")},
        {QStringLiteral("Skip, and putting an item back"),
            QStringLiteral("Tap the skip icon on an item row to leave it out of the count. You are asked to confirm "
                           "first, because skipping changes what happens to that line.\n\n"
                           "Skipped items count towards progress but are NOT included when corrections are applied "
                           "\u2014 the stock figure for that line is left exactly as it is. So a session can read as "
                           "complete while a skipped line has been left alone, which is why the confirmation spells it "
                           "out.\n\n"
                           "Changed your mind, or tapped it by accident? Tap the undo arrow on the row to put the item "
                           "back to be counted. This also works on an item you have already counted \u2014 it clears "
                           "the count as well as the status, so the item starts again cleanly rather than keeping a "
                           "figure you did not mean to enter.")},
    };
}

// The sections on the sales adjustment and on the reconciliation describe one formula, max(0,
// counted - sales), and have to be changed together. 10 counted and 2 sold give 8; 1 counted and 3
// sold would come to -2, so the default is 0.
QList<HelpSection> stockTakeReportHelp()
{
    // The setting "Show cost and price columns" is named in the first section and again in the
    // last, so a new name for it means two edits. Quotes inside the texts are escaped, as a bare
    // one would end the literal.
    return {
        {QStringLiteral("Inventory summary"),
            QStringLiteral("For completed sessions, an Inventory Summary table is shown at the top. It breaks down "
                           "Actual stock (what you counted), Shopify stock (what was in Shopify at session start), "
                           "Committed stock (reserved for unfulfilled orders), and the Difference. All three are shown "
                           "as quantities and retail values. Cost values appear when \"Show cost and price columns\" "
                           "is enabled in Settings.")},
        {QStringLiteral("Devices used"),
            QStringLiteral("The summary also shows which device labels (A, B, C\u2026) contributed counts, and the "
                           "total number of variants inventoried and updated.")},
        {QStringLiteral("Sales adjustment"),
            QStringLiteral("When you tap Apply, the system fetches sales that occurred after each item was counted. The "
                           "corrected quantity shown is your counted quantity minus any sales since the count \u2014 so "
                           "if you counted 10 bottles at 09:00 and 2 sold before you apply at 10:00, Shopify is set to "
                           "8, not 10.")},
        {QStringLiteral("Reviewing the reconciliation"),
            QStringLiteral("A table shows each item's counted qty, sales since count, and final corrected qty. Review "
                           "and adjust individual values before confirming. The corrected qty defaults to max(0, "
                           "counted - sales) but you can override it.")},
        {QStringLiteral("Email notification"),
            QStringLiteral("If notification email addresses are configured in Settings (Stock Take section), applying "
                           "corrections opens a draft email addressed to those recipients. Edit the subject and body "
                           "before sending \u2014 the email is not sent automatically.")},
        {QStringLiteral("Partial apply"),
            QStringLiteral("You can apply corrections for only the counted items without closing the session. Tap Apply "
                           "Selected, review the reconciliation, and confirm. The session remains open \u2014 return to "
                           "the count screen to finish counting the remaining items.")},
        {QStringLiteral("Closing the session"),
            QStringLiteral("Tap Close Session in the app bar when counting is complete. Uncounted items are left as-is "
                           "in Shopify. A closed session is kept as a read-only record and its inventory summary is "
                           "preserved.")},
        {QStringLiteral("PDF export"),
            QStringLiteral("Tap Export PDF to generate a report. The PDF includes the inventory summary (if available), "
                           "applied corrections, and remaining discrepancies. Enable \"Show cost and price columns\" in "
                           "Settings to include retail and cost values per line. Enable \"Sort PDF by scan time\" to "
                           "list items in the order they were scanned rather than by size of discrepancy.")},
    };
}

// Overlaps with the other lists, which have to tell the same story. That a session stays open
// after a partial apply is said again in stockTakeReportHelp, and sharing a session between
// devices is covered in stockTakeSetupHelp and stockTakeCountHelp as well.
QList<HelpSection> stockTakeListHelp()
{
    // Dashes are written as escapes, here as in the other lists, so the text does not depend on
    // the encoding the compiler assumes for the source. Such an escape takes exactly four hex
    // digits, so whatever follows it is read as ordinary text.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("Stock takes let you count physical inventory at a location and correct Shopify stock levels "
                           "to match. Sessions are stored in the cloud so multiple devices can count at the same time, "
                           "and interrupted sessions can be resumed on any device.")},
        {QStringLiteral("Session status"),
            QStringLiteral("In Progress \u2014 counting is underway. Partial \u2014 some corrections have been applied "
                           "but the session is still open. Completed \u2014 all corrections applied and session closed. "
                           "Cancelled \u2014 session was abandoned without applying.")},
        {QStringLiteral("Joining a shared session"),
            QStringLiteral("If another device has already started a stock take at a location, tap its card to join. You "
                           "will see each other's counts update in real time. There is no limit on the number of "
                           "devices counting simultaneously.")},
        {QStringLiteral("Resuming an interrupted session"),
            QStringLiteral("If you closed the app mid-count, a banner appears at the top offering to resume. Tap Resume "
                           "to return to the count screen exactly where you left off.")},
    };
}

// Speaks of the daily spot check and not of stock take sessions, so it shares no section with the
// lists above. By the rollover it describes, a check left unfinished on Monday is still the one to
// finish on Tuesday, and no second one is made beside it.
QList<HelpSection> spotCheckHelp()
{
    return {
        {QStringLiteral("What is a Spot Check?"),
            QStringLiteral("Each day the shop is open, a random selection of products is automatically chosen for a "
                           "quick stock count. Confirming the quantities helps catch discrepancies early.")},
        {QStringLiteral("Auto-generation"),
            QStringLiteral("Sessions are created automatically when you open this screen or the dashboard, for each "
                           "location that has spot checks enabled. If yesterday's check was not completed it rolls "
                           "over \u2014 no new session is created until the existing one is finished.")},
        {QStringLiteral("Configuration"),
            QStringLiteral("Use Settings \u2192 Daily Spot Check to choose which locations participate, how many items "
                           "to check, and which days of the week to generate sessions.")},
    };
}

// The pattern for all five functions from here on: context is passed on unread, so what a null
// widget means is decided in showHelpDialog. The sections are a temporary that ends with the call,
// so anything kept for longer has to be copied or moved out of it there.
void showStockTakeSetupHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("New Stock Take \u2014 Setup"), stockTakeSetupHelp());
}

void showStockTakeCountHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Stock Take \u2014 Counting"), stockTakeCountHelp());
}

// Title and sections are paired by hand. Nothing checks that they belong together, so a mix-up
// would compile and show the wrong help under a right title.
void showStockTakeReportHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Stock Take \u2014 Report & Apply"), stockTakeReportHelp());
}

void showStockTakeListHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Stock Take"), stockTakeListHelp()); }

// Goes through the same dialog as the stock take screens, so a change to the arguments of
// showHelpDialog touches this line and the four functions above.
void showSpotCheckHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Daily Spot Check"), spotCheckHelp()); }

} // namespace ravelin::stock_take
