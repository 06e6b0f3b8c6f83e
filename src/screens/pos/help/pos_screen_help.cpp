/*
 * Builds the till's help: a title, one opening paragraph and a list of headed sections, all of it
 * fixed English text. showPosScreenHelp creates the dialog, and the constructor hands kOpening and
 * a fresh sections() list to TillHelpDialog, which builds and lays out the widgets. To change the
 * look of the help, edit that base; to change its words, edit here. Nothing is read from the till
 * or its settings, so the text is the same whatever state the till is in. The figures and button
 * labels quoted are copies, to be updated by hand when the behaviour they describe changes.
 */
#include "screens/pos/help/pos_screen_help.h"

namespace ravelin::pos {

// Adjacent literals are joined with nothing between them, so each piece but the last ends in a
// space; without it "customer," and "then" would run together. This is a static object, and the
// order in which statics of different source files are set up is not fixed, so a help built by
// another file's static initialiser could find it still empty. Build the dialog only once the
// application is running.
const QString PosScreenHelp::kOpening = QStringLiteral(
    "The POS screen is the main till for Kestrel Spirits. Build a cart of products, optionally attach a loyalty customer, "
    "then check out through Stripe Terminal (Tap to Pay or WisePad 3) or cash.");

// Static, so the constructor can call it before the base class exists, and so the text can be read
// without building a dialog. Each call returns a new list that the caller may change freely. In
// each entry the first string is the heading and the second the body. The dialog walks the list
// from front to back, so the order here is the order on screen. Headings are not used as keys in
// this code, so an entry can be added, moved or dropped without touching anything else here.
QList<HelpSection> PosScreenHelp::sections()
{
    // The dialog shows these strings as plain text: "\n\n" gives a blank line inside a body, while
    // markup would appear as typed. "Barcode not recognised" repeats the headline set in
    // InlineScanner::onCode, and the promise that the card stays rests on showFlash starting its
    // timer for successes only. As the discount text has it, with lines of £20 and £30 and the £30
    // line excluded, 10% takes off £2, and a fixed £25 is capped at £20. By the idle times given,
    // the screen may sleep two minutes after the return to sign-in.
    return {
        {QStringLiteral("POS (new) layout"),
            QStringLiteral("The till shows the shop's products as a searchable list and keeps every sale action — Bar item, "
                           "Custom, Gift card, Redeem, Add Customer, Add Discount, Clear, Park and Recall — together at "
                           "the bottom of the product panel, with the cart on the right and Total and Checkout on one "
                           "line. Use the 60/50/40 control at the top to choose how much width the cart gets "
                           "(remembered per device). The older till is still there as another tab; both share the same "
                           "live cart and card reader, so you can switch between them at any time.")},
        {QStringLiteral("Product browser"),
            QStringLiteral("The left panel lists the shop's products (bar products are left out). Search by name, or tap "
                           "a category chip, then tap a product to add it to the cart. A product with several variants "
                           "asks which one you want first.")},
        {QStringLiteral("Barcode scanner"),
            QStringLiteral("On an Android tablet the barcode icon to the right of the search box fills the product panel "
                           "with the camera, which stays open so you can scan several items in a row. Each match is "
                           "added once and flashed with its image; the same item scans again once it has been taken "
                           "out of view and shown again. Tap the search box or the × on the camera to return to "
                           "browsing. On Windows the icon opens a manual barcode-entry box instead.")},
        {QStringLiteral("When a barcode isn't recognised"),
            QStringLiteral("You hear a lower sound than the scan beep and see an orange \"Barcode not recognised\" card "
                           "with the number that was read. The card STAYS on screen until you dismiss it with the × or "
                           "scan something that does match.\n\n"
                           "It means the label scanned correctly but no product carries that barcode. Sell the item by "
                           "name for now, and add the barcode to the product in the online store.")},
        {QStringLiteral("Stock levels"),
            QStringLiteral("Each product and each cart line shows a badge with its stock, such as \"12 in stock\" "
                           "(green when in stock, red at zero). Shop products are counted at the shop and Brindle's "
                           "Bar products at the bar. The box icon next to the scanner hides out-of-stock products.")},
        {QStringLiteral("Cart"),
            QStringLiteral("The right panel lists the cart's lines with their thumbnails. Use + and − to change a "
                           "quantity and the bin icon to remove a line. The action buttons add lines (bar items, custom "
                           "sales, gift cards) or manage the cart (customer, discount, redemption, clear, park and "
                           "recall).")},
        {QStringLiteral("On a phone"),
            QStringLiteral("On a narrow screen the till switches to a single stacked layout: the search and scan toolbar "
                           "and the action buttons at the top, the cart in the middle, and the Total and Checkout stay "
                           "pinned at the bottom. The results area stays hidden until a search, a category or a scan "
                           "opens it above the cart.")},
        {QStringLiteral("Bar items in the POS"),
            QStringLiteral("The product browser shows shop products only; add bar items with \"Bar item\". Bar items are "
                           "always taken from the bar's stock, not the shop — so a bar sale (or a mixed shop + bar "
                           "basket) goes through even though the shop doesn't hold that stock. A whole bar tab can also "
                           "be moved into the till from the Bar Tabs screen with \"Transfer to POS\".")},
        {QStringLiteral("Transfer a bottle to the Bar"),
            QStringLiteral("The cocktail-glass button in the header moves a bottle out of shop stock into bar stock, "
                           "working out how many shots it holds and the cost per shot.\n\n"
                           "It is a stock movement, not a sale — nothing is added to the cart and no money is taken.")},
        {QStringLiteral("Custom sale"),
            QStringLiteral("A custom sale is a one-off line with a description, a price and a quantity. It is charged like "
                           "any other item and recorded on the online-store order as a custom line, but has no stock "
                           "behind it, so it never affects inventory.")},
        {QStringLiteral("Card reader"),
            QStringLiteral("On the Android tablet the reader chip shows the card reader: green when connected, amber while "
                           "connecting, grey when there is none. Tap it to connect or disconnect a reader; the reader "
                           "stays connected while the till is open. The tablet asks for the Bluetooth permission the "
                           "first time. To work without a real reader, turn on \"Use simulated card reader\" in "
                           "Settings → POS.")},
        {QStringLiteral("Reader is remembered (auto-connect)"),
            QStringLiteral("A device reconnects to its saved reader when the app starts and when the device wakes. "
                           "\"Forget reader\" clears the saved reader, while \"Disconnect\" is only for now. Simulated "
                           "readers are never remembered.")},
        {QStringLiteral("Closing the app"),
            QStringLiteral("Closing the app disconnects the reader, so an accidental close asks you to confirm, with a "
                           "warning when a reader is connected or a payment is running. On Windows this covers the close "
                           "and minimise buttons; on the tablet, the Back button.")},
        {QStringLiteral("Tap to Pay not showing?"),
            QStringLiteral("Settings → POS shows whether this device supports Tap to Pay and, when it does not, why not. "
                           "Tap \"Re-check\" to test again, or \"Force-enable Tap to Pay\" to turn it on anyway.")},
        {QStringLiteral("Customer & Loyalty"),
            QStringLiteral("\"Add Customer\" attaches an online-store customer found by name, e-mail or phone. Their "
                           "points balance shows as a chip on the Total line; tap it to redeem points as money off. "
                           "Redeeming defaults to using all the points (up to the value of the bill) but you can lower "
                           "the amount; the points are deducted on payment. Points are earned on the sale value, tips "
                           "excluded.")},
        {QStringLiteral("Discounts"),
            QStringLiteral("\"Add Discount\" takes a fixed £ amount or a percentage off the sale, with an optional reason; "
                           "it is shown in the totals and recorded on the order. While a discount is applied, each cart "
                           "line shows a \"£ off\" toggle — tap it to exclude that item from the discount (a percentage "
                           "then applies only to the remaining lines; a fixed amount is capped at their total). Excluded "
                           "lines are marked \"no discount\".")},
        {QStringLiteral("Gift cards"),
            QStringLiteral("To sell one, tap \"Gift card\": it fills the search with \"Gift Card\". A customer must be "
                           "attached (the card is registered to them). After payment the card is issued in the online "
                           "store and a dialog offers to e-mail or print it. To redeem one, scan, photograph or type its "
                           "code and choose the amount: it is applied as part-payment, and the rest is paid by card or "
                           "cash. Issuing gift cards needs the gift-card permission.")},
        {QStringLiteral("Park & recall"),
            QStringLiteral("Tap \"Park\" to save the current cart (with its customer, discount and any gift-card tender) "
                           "and clear the till for the next customer. Parked carts are stored on this device. A "
                           "\"Recall\" button with a count appears in the cart header when carts are parked — tap it to "
                           "bring one back and carry on.")},
        {QStringLiteral("Checkout"),
            QStringLiteral("Checkout creates the online-store order and goes on to payment. The amount shown is the sale "
                           "less any discount, loyalty redemption and gift-card tender. A tip selection screen can come "
                           "first.")},
        {QStringLiteral("Idle timeout & screensaver"),
            QStringLiteral("While the till is in use the display is kept awake. If it is left untouched, after 10 minutes "
                           "it returns to the user sign-in screen (the cart is kept, so signing back in resumes exactly "
                           "where you were), and after 12 minutes the screen is allowed to sleep. Any tap resets the "
                           "timer, and it never signs out or sleeps while a card payment is actually being taken.")},
        {QStringLiteral("Customer display"),
            QStringLiteral("The TV icon pairs a customer display and shows its state: green when the display is receiving "
                           "the sale; red with a crossed-out screen when no display has checked in for over a minute and "
                           "a half; grey when this till does not drive a display. Tap it to pair or re-pair.")},
        {QStringLiteral("End of Day"),
            QStringLiteral("The calendar icon opens the End of Day settlement screen. Closing the day records the card "
                           "and cash totals, works out the card fees and posts an expected payout to the Cash Flow "
                           "screen.")},
        {QStringLiteral("Test mode"),
            QStringLiteral("In card-payment test mode an amber banner is shown and no real payments are taken. With "
                           "\"Use simulated card reader\" on, the \"Simulated test card\" chosen in Settings → POS plays "
                           "out an approval or a decline.")},
    };
}

// sections() makes a temporary list that lives until the base constructor returns; by then each
// text has been handed to its label, so the dialog keeps no reference to the list. The constructor
// doesn't ask for deletion on close. A help made directly therefore stays in memory after closing
// until its parent is destroyed, or until its creator deletes it if it has no parent.
PosScreenHelp::PosScreenHelp(QWidget* parent) : TillHelpDialog(QStringLiteral("Shop POS"), kOpening, sections(), parent)
{
    // The base names only the inner widgets, so this name is what tells the till's help apart from
    // other dialogs built on the same base.
    setObjectName(QStringLiteral("posScreenHelp"));
}

// Takes the same three steps as the showTillHelp template: create, mark for deletion, open. Each
// call builds another dialog; there is no check for one already open. The call doesn't wait for
// the user, so code after it runs while the help is still on screen.
PosScreenHelp* showPosScreenHelp(QWidget* parent)
{
    // On the heap because the dialog must outlive this function. The parent owns it too, so
    // destroying the parent first also removes the help.
    auto* help = new PosScreenHelp(parent);
    // Must be set before the user can close the dialog. Without it each closed help would remain
    // as a hidden child of the parent, and repeated opening would pile them up. It covers "Got it"
    // as well, since QDialog::accept honours this flag just as closing the window does.
    help->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and makes the dialog window modal, blocking its parent window,
    // whereas exec() would run a nested event loop here until the help was closed.
    help->open();
    // The pointer is for short use only: it dangles once the user closes the help. A caller that
    // keeps it should hold it in a QPointer.
    return help;
}

} // namespace ravelin::pos
