/*
 * Produces the help of the settings screen as an ordered list of titled sections and hands it to
 * the shared help dialog. Nearly all of the text is fixed; the caller's support address and the
 * example store domain are the two pieces joined in while the list is built. The section on
 * reporting a problem is prepared first, because its ending depends on that address, and is then
 * placed among the others. No state is kept between calls and no setting is read, so the text
 * describes the settings without showing their current values.
 */
#include "screens/settings/help/settings_help.h"

namespace ravelin::settings {

namespace {

// The online store's admin address form, shown as the example in the help.
constexpr auto kExampleStoreDomain = "your-store.myshopify.com";

} // namespace

// The support address is the one input, and it changes a single sentence: the number of sections,
// their titles and their order are the same with or without it. Only emptiness is tested, so a
// null string and an empty one both mean that there is no address to mention. Other text goes into
// the sentence exactly as given, with no trimming and no check of its form, so the caller has to
// pass it in the form the reader should see.
QList<HelpSection> settingsHelpSections(const QString& supportAddress)
{
    // Prepared ahead of the list because the list below is one braced expression with no room for
    // an if statement. The variable is an ordinary QString started from literal data; appending to
    // it gives it a buffer of its own and leaves the literal untouched. Inside the literal the
    // pieces are joined as they stand: "what you " followed by "were doing" reads correctly only
    // because the first piece ends in a space, so keep that space when rewrapping the lines.
    QString report = QStringLiteral(
        "If the app closes unexpectedly or misbehaves, tap \"Report a problem\" on the Account tab. Describe what you "
        "were doing (optional), tap Send, then pick your email app — the report is attached automatically, so there "
        "is nothing to find or copy. It includes the app version, which device and shop it came from, who was signed "
        "in, and the error log. It never includes passwords, card details or customer data.");
    // The added sentence brings its own leading space and closing full stop, because the fixed
    // text already ends in one. With an address A the paragraph finishes "... or customer data.
    // Send it to A."; with none it finishes at "customer data." and leaves no dangling phrase. The
    // address is added as plain text, not as a link, so this code gives it no markup.
    if (!supportAddress.isEmpty())
        report += QStringLiteral(" Send it to ") + supportAddress + QStringLiteral(".");

    // The position of an entry is its place in the help, so a new section belongs beside the
    // related ones, not simply at the end. In the bodies \n\n starts a new paragraph and a single
    // \n starts a bullet. Figures such as port 9100, 48 and 32 characters, the 1 second scan pause
    // and the A5 default are written into the prose, so changing that behaviour means editing the
    // text too. The example domain is a narrow string read as Latin-1, which suits it as long as
    // it stays plain ASCII.
    return {
        {QStringLiteral("Tabs"),
            QStringLiteral("Settings are grouped into tabs along the top: Connection (Shopify + API keys + data "
                           "refresh), Business (details, branding, shop hours, appearance, product filter), POS & Bar "
                           "(card payments, tips, receipts, loyalty, bar location), Stock (stock-take, spot check, "
                           "supplier receiving), Accounting & Tax (accounting method + HMRC), and Account (cloud sync, "
                           "organisation, sign-in, sign out). Swipe or tap a tab to switch.")},
        {QStringLiteral("Shop Hours"),
            QStringLiteral(
                "On the Business tab: when the shop is open, per day. Turn a day off to mark it closed.\n\nThree "
                "things use these times:\n• The new-sale alert and its repeat reminders only sound during shop "
                "hours.\n• The Sales Monitor polls Shopify more often while you are open.\n• A new roster shift "
                "starts and ends at that day's opening times by default, so the usual case is one tap rather than "
                "four.\n\nThe same editor also appears in Sales Monitor → settings, next to the poll intervals it "
                "governs — it is one setting shown in two places, not two settings.\n\nChanges save on this device "
                "immediately. Use \"Upload to cloud\" under Cloud configuration on the Account tab to copy them to "
                "your other devices.")},
        // The connection and the business details are shared through the cloud
        // configuration, so the help says so rather than that they stay on this device.
        {QStringLiteral("Shopify Connection"),
            QStringLiteral("Enter your Shopify store URL and Admin API access token to connect the app. The token is "
                           "kept in this device's secure credential store, and both are shared with your shop's other "
                           "devices through the cloud configuration, so each device connects without typing them "
                           "again.")},
        {QStringLiteral("Store URL"),
            QStringLiteral("Use the format: ") + QLatin1String(kExampleStoreDomain) + QStringLiteral(" (no https://).")},
        {QStringLiteral("API Token"),
            QStringLiteral("Generate an Admin API access token in Shopify Admin → Apps → Develop apps. The token needs "
                           "read/write access to products, inventory, orders, and draft orders.")},
        {QStringLiteral("Data Storage"),
            QStringLiteral("Product and order data is cached locally for fast access. Supplier data (catalogues, "
                           "orders, thresholds) is stored in Firestore and shared across all devices. Stock level "
                           "configurations (Min Stock, Max Stock) are stored as Shopify metafields.")},
        {QStringLiteral("Business Details"),
            QStringLiteral("Your VAT registration number and business address are printed on VAT receipts from the "
                           "Orders screen. They are shared with your shop's other devices, so setting them once is "
                           "enough.")},
        {QStringLiteral("Point of Sale"),
            QStringLiteral(
                "Stripe Terminal settings for card payments. The Location ID comes from Stripe Dashboard → Terminal → "
                "Locations — it must be set before any card reader can connect. Test mode uses Stripe test keys so "
                "you can verify the payment flow without real money; a banner appears on the payment screen as a "
                "reminder. The tip prompt shows a tip selection screen before card payment on bar tabs. Loyalty earn "
                "rate controls how many points a customer earns per £1 spent (excluding tips). Card fee settings are "
                "used by the End of Day settlement screen to estimate the Stripe payout net of fees. The Bar section "
                "sets the bar stock location and the paper size (A4 / A5, default A5) the Brindle's Bar menus print "
                "and export at. \"Scan pause\" sets how long after a POS camera scan before the same item can be "
                "scanned again (default 1 second) — increase it if a single scan ever adds two. \"Beep on scan\" (per "
                "device, default on) plays a short beep on every accepted scan, so a second beep tells you a second "
                "item was added — an audible cue for a double-scan. A successful card payment plays a distinct "
                "rising tone and a declined/failed one a lower buzzer, so staff can tell the outcome without "
                "watching the screen.")},
        // The printer is always reached on port 9100; an address with a port is refused.
        {QStringLiteral("Receipt printer"),
            QStringLiteral(
                "Set the till printer here so receipts, gift cards and the End of Day slip print straight to it. "
                "Enter the printer's IP address (e.g. 192.168.1.67) on its own, without a port: the app always "
                "reaches the printer on port 9100.\n\nThe shop's Star TSP143IIIW is a WI-FI printer, not Bluetooth. "
                "Find its address by holding FEED while switching it on — it prints its own settings page with the "
                "IP on it. Give it a reserved address in the router if you can: a printer that gets a new address "
                "from DHCP simply stops printing one day, with nothing on screen to say why.\n\nIt cannot be shared "
                "with Shopify POS at the same time — whichever app holds the connection has it.\n\n• Check "
                "connection tests the printer answers without using paper.\n• Test print proves the layout, the £ "
                "sign and the paper width are right.\n• Open drawer pops the cash drawer plugged into the "
                "printer.\n\n58mm paper: only turn on for a small roll — the layout narrows from 48 to 32 "
                "characters. Print automatically after each sale prints the receipt as soon as the payment screen "
                "appears, with no dialog.\n\nThese are PER DEVICE and are never synced: each till has its own "
                "printer, so copying one address to every device would send the shop's receipts to the wrong "
                "printer. If nothing prints, check the printer and the tablet are on the same wi-fi network first — "
                "that is nearly always the cause.")},
        {QStringLiteral("Locations (roles)"),
            QStringLiteral(
                "On the Stock tab, tell the app what each Shopify location IS — Shop, Bar or Warehouse. This drives "
                "where stock is received (invoice import), restocked from (warehouse → shop), and deducted, instead "
                "of the app guessing from location names. Each role can have several locations; when one does, pick "
                "its default. Assign a Warehouse so deliveries are received to the right place rather than "
                "defaulting to the bar or shop. The bar/shop shortcuts elsewhere (Sales Monitor settings, POS & Bar "
                "tab) still work and keep this in step. Roles sync across your devices.")},
        {QStringLiteral("Stock Take"),
            QStringLiteral(
                "Controls stock take behaviour on this device. Notification emails open an email draft after "
                "corrections are applied. Product visibility settings control which Shopify product statuses are "
                "included in sessions. Cycle count mode creates items lazily on first scan rather than pre-loading "
                "all products. Cost and price columns are hidden by default — enable them to see monetary values in "
                "the report.")},
        {QStringLiteral("App version"),
            QStringLiteral(
                "On the Account tab, \"Check for updates\" checks whether a newer version of Ravelin has been "
                "released and, if so, offers to install it (download the APK / run the Windows installer). The app "
                "also checks automatically in the background; this button is for checking on demand.")},
        {QStringLiteral("Report a problem"), report},
        {QStringLiteral("Crash log"),
            QStringLiteral(
                "On the Account tab, \"View crash log\" shows a rolling record of any unexpected errors the app has "
                "caught (with timestamps) — useful for looking at a problem on the spot. Prefer \"Report a problem\" "
                "for sending it on. It is capped in size and never contains your Shopify credentials.")},
        {QStringLiteral("Cloud Configuration"),
            QStringLiteral(
                "Shopify credentials, branding, business details, locations and POS settings sync automatically "
                "across your devices — change a setting on one and it appears on the others within seconds, and a "
                "reinstalled or new device pulls them on sign-in. The \"Upload to cloud\" / \"Pull from cloud\" "
                "buttons are a manual force-sync for seeding the first device or recovering one. Per-device "
                "preferences (theme, product filter, simulated card reader, nav/dashboard layout, "
                "receiving-location default) stay local and are never synced.")},
        {QStringLiteral("Organisation (admins only)"),
            QStringLiteral(
                "The invite code allows new staff to join your organisation. Share it with a colleague and they can "
                "enter it on the Organisation Setup screen after registering. Regenerate the code if it has been "
                "shared too widely.")},
        {QStringLiteral("Sign Out"),
            QStringLiteral("Signing out returns you to the login screen. Your local configuration is preserved — you "
                           "will not need to re-enter credentials after signing back in.")},
    };
}

// Passes the address on unchanged, so an empty one has the same meaning here as in
// settingsHelpSections: the reporting section simply ends without naming a recipient. The caller
// looks up the address before calling, since this function has no access to the provider container
// and cannot find it by itself. The same holds for a changed address: it shows up the next time
// the help is opened through this function, with the new value passed in.
void showSettingsHelp(QWidget* context, const QString& supportAddress)
{
    // The sections are built at the moment of the call and given to the dialog as a temporary, so
    // nothing has to be cached or refreshed between two openings. "Settings" is the heading of the
    // whole dialog and is separate from the section titles in the list; renaming a section does
    // not affect it, and renaming the screen means changing it here.
    showHelpDialog(context, QStringLiteral("Settings"), settingsHelpSections(supportAddress));
}

} // namespace ravelin::settings
