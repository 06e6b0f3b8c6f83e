/*
 * Holds the help texts for supplier detail, the supplier list and supplier due diligence as lists
 * of titled sections. Each function builds its list anew from string literals and reads no setting
 * or state, so a call has no side effects and the result is the same each time. The due diligence
 * list also has a function that opens it in a dialog; the other two are only returned. Two of the
 * lists share rules, such as the six-month review and the 120-day price-list period, and one
 * points into the other by section number, so their wording has to be changed together.
 */
#include "screens/suppliers/help/supplier_help.h"

#include "widgets/help_dialog.h"

namespace ravelin::suppliers {

// Returns the sections for the screen of a single supplier, in the order in which they stand in
// the initialiser. The first section divides suppliers into stock and service and says which tabs
// each kind has; the later ones on catalogue, mapping and reordering build on that and do not
// repeat that they concern stock suppliers. Mapping is spread over several sections, so a change
// to how products are mapped or suggested may touch the ones on mapping, shop products, one
// mapping per product, redoing suggestions, auto-map and backup alike.
QList<HelpSection> supplierDetailHelp()
{
    // Each inner pair of braces is one section, title first and body second. A body is split over
    // several source lines, which the compiler joins into one string without adding a space, so
    // each break inside a sentence needs its own space before the closing quote: without it,
    // "Brands & Prices, " followed by "Catalogue" would read "Prices,Catalogue". Line breaks in
    // the help exist only where \n is written, as between the bullets of the tabs section. Labels
    // in escaped quotes, such as "Map" or "Redo suggestions", are typed by hand and do not follow
    // a renamed button.
    return {
        {QStringLiteral("Stock vs Service supplier"),
            QStringLiteral("The \"Service supplier\" switch below the company name sets the type. A stock supplier (the "
                           "default) is one the shop buys stock from and shows all tabs (Contacts, Policy, Brands & Prices, "
                           "Catalogue, Invoice and Stock). Its invoices come in through the product and price-sheet import. A "
                           "service supplier is a non-stock cost (accountant, rent, software\u2026), shows only Contacts and "
                           "Invoice, needs an Expense type (where its costs land in the P&L), gets its invoices by PDF upload, "
                           "and its \"Brand Ambassador\" contact is shown as \"Company Contact\".")},
        {QStringLiteral("Tabs Overview (stock supplier)"),
            QStringLiteral("\u2022 Contacts (Brand Ambassador and Orders contact)\n\u2022 Policy (case policy, MOQ, lead time, "
                           "payment terms and invoice-reference patterns)\n\u2022 Brands & Prices (brands and imported price "
                           "sheets)\n\u2022 Catalogue (map supplier products to Shopify variants)\n\u2022 Invoice (import "
                           "invoices from a price sheet)\n\u2022 Stock (stock levels and reorder status for all mapped products)")},
        {QStringLiteral("Auto-save"),
            QStringLiteral("There is no Save button. Every change is saved a moment after typing stops and again on leaving the "
                           "screen. The indicator at the top right shows \"Saving\u2026\" and then \"Saved\". A new supplier is "
                           "created as soon as it has a name (and, for a service supplier, an expense type), after which the "
                           "Invoice, Catalogue and Stock tabs unlock.")},
        {QStringLiteral("Catalogue Mapping"),
            QStringLiteral("On the Catalogue tab \"Map\" links a supplier product to a Shopify variant, found with the search "
                           "box. A mapped product then shows on the Stock tab. Suggestions are computed in the background and "
                           "stored, so a large catalogue opens fast and only new or changed rows are matched again. A small "
                           "\"matching\u2026\" indicator beside the mapped count shows a running match. Accepted mappings are "
                           "saved to the cloud at once and shared by all devices.")},
        {QStringLiteral("Add shop products"),
            QStringLiteral("\"Add shop products\" on the Catalogue tab pulls products from the shop's own catalogue into this "
                           "supplier (searched by name, SKU or barcode, ticked, then \"Add\"). Each becomes a catalogue row "
                           "already mapped to its variant, shows on the Stock tab and can be reordered at once. Its cost starts "
                           "at the product's unit cost and can be edited on the row. Products already in the catalogue show "
                           "\"Added\" and are skipped. Brindle's Bar products are left out.")},
        {QStringLiteral("One product, one mapping"),
            QStringLiteral("A mapped Shopify product is no longer suggested for other rows of the same supplier, and the rows "
                           "that suggested it are matched again to their next-best candidate (a row with no alternative shows "
                           "no suggestion). Auto-map claims each Shopify product at most once per run, the stronger match "
                           "winning. Two supplier products may still be mapped to one Shopify product by hand (a normal and a "
                           "promotional code for the same bottle), after a confirmation that names the row holding it. "
                           "Unmapping releases the product for new suggestions.")},
        {QStringLiteral("Catalogue Sync"),
            QStringLiteral("The catalogue is cached on the device. The time beside the cloud icon is the last sync from the "
                           "store. Tapping the cloud icon refreshes, useful after imports made on another device.")},
        {QStringLiteral("Redo suggestions"),
            QStringLiteral("Clears the supplier's stored suggestions and recomputes them all against the current shop "
                           "catalogue. Use it after changing the supplier's name or brands or when suggestions look wrong. "
                           "Suggestions are also refreshed after a price-list import and whenever the shop's product cache is "
                           "synchronised again.")},
        {QStringLiteral("Auto-map"),
            QStringLiteral("Accepts every suggestion above the confidence threshold in one go. The rest stay unmapped for "
                           "review. The supplier's name and brands are stripped from the start of Shopify titles before scoring.")},
        {QStringLiteral("Mapping backup & restore"),
            QStringLiteral("Accepted mappings live in the cloud store and are also backed up on each Shopify product as the "
                           "\"supplierMappings\" metafield. \"Back up to Shopify\" writes all current mappings now. \"Restore "
                           "from Shopify\" fills in mappings missing on the device and never overwrites existing ones. \"Load "
                           "mapping\" imports a mapping spreadsheet (.csv or .xlsx) that matches supplier name or code to "
                           "Shopify SKU or id.")},
        {QStringLiteral("Stock Tab"),
            QStringLiteral("Total stock over all locations for each mapped product, with a bar coloured green above Min Stock, "
                           "amber below it and red when out of stock. The Min Stock badge shows the product's metafield value. "
                           "The cart icon on a row adds it to the reorder cart with the number of cases needed to reach Min "
                           "Stock. A banner shows when the cart has items.")},
        {QStringLiteral("Reorder Cart"),
            QStringLiteral("The cart banner opens the cart sheet to adjust quantities, remove items and \"Create Draft Order\", "
                           "which saves a draft supplier order and empties the cart.")},
        {QStringLiteral("Reorder Button"),
            QStringLiteral("\"Reorder\" on the Stock tab opens the Supplier Reorder screen for this supplier.")},
        {QStringLiteral("Set RRP Price"),
            QStringLiteral("Ticking mapped products with an RRP shows \"Set RRP Price (N)\" on the Catalogue tab. \"Sell at "
                           "RRP\" sets the selling price to the RRP and clears the compare-at price. \"Mark as RRP (sell "
                           "below)\" sets the compare-at price to the RRP and keeps the selling price. The Shopify price "
                           "changes on confirmation and a label change is queued in Price Labels for each product.")},
        {QStringLiteral("Importing a Price List"),
            QStringLiteral("Import on the price-list tab selects a file, which is parsed with a saved template or after the "
                           "columns are mapped.")},
        {QStringLiteral("Payment Terms (Policy tab)"),
            QStringLiteral("The Payment Terms choice records the agreed terms (for example \"30 days\", \"2nd Wed after "
                           "delivery\", \"End of month following\"). The cash-flow forecast uses days-based terms to date an "
                           "invoice without a due date (invoice date plus the days), falling back to 30 days for other terms. "
                           "The dashboard's admin summary flags invoices without a due date. The \"Payment terms note\" field "
                           "takes extra detail.")},
    };
}

// Returns the sections for the supplier list. Their order is more than a matter of taste:
// supplierDueDiligenceHelp() sends the reader to section 9 of this help, which is "Price list
// freshness" when "Purpose" counts as 1. Adding, removing or moving a section before it makes that
// reference point to the wrong place, whereas a new section after it leaves the number right.
QList<HelpSection> suppliersHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("The supplier records, each with a name, case policy and optional MOQ and lead time. Tapping a "
                           "supplier opens its price list, catalogue and stock.")},
        {QStringLiteral("Stock vs Service"),
            QStringLiteral("The Stock / Service toggle switches between stock suppliers and service suppliers. A supplier "
                           "becomes a service supplier with the \"Service supplier\" switch and an Expense type (its P&L "
                           "category). A service supplier has an invoice register instead of a catalogue, fed by \"Upload "
                           "invoice (PDF)\" on its Invoice tab (details read from the PDF and confirmed). Its bank and "
                           "credit-card payments link to the invoice by reference and post to operating expenses.")},
        {QStringLiteral("Registration details"),
            QStringLiteral("Under each name the card shows the registered identity (legal name, company number, registered "
                           "address, VAT and AWRS references), filled by the Companies House lookup on the Compliance tab, so "
                           "an unchecked supplier shows none. The bold name is the shop's everyday name, the legal name is what "
                           "HMRC and Companies House hold.")},
        {QStringLiteral("Compliance status"),
            QStringLiteral("Pills for the three checks (AWRS, VAT, Companies House) with the date of the last check. Green: "
                           "verified against the register. Amber: attention needed but no finding (\"No AWRS reference\", \"No "
                           "VAT number\", \"No company number\", \"Never checked\", \"Review overdue\", \"due soon\" with "
                           "checks valid for 6 months, \"Name mismatch\"). Red: a register actively says something is wrong "
                           "(not approved, not registered, company no longer active), naming the authority. Buy no alcohol "
                           "until resolved, but first confirm the reference. A missing company number is only ever amber. "
                           "Checks run from the Compliance tab or the Due Diligence register. Service suppliers show no pills.")},
        {QStringLiteral("Outstanding invoices"),
            QStringLiteral("The panel beside each card lists the supplier's unpaid invoices with the total owed and the number "
                           "overdue (the full history is on the Invoice tab). An invoice opens on tap, its PDF from the red PDF "
                           "icon. On a narrow window the panel moves below the details.")},
        {QStringLiteral("Case Policy"),
            QStringLiteral("\u2022 Split Case: orders by the bottle.\n\u2022 Full Cases Only: whole cases only.\n\u2022 Both: "
                           "either.")},
        {QStringLiteral("Adding a Supplier"),
            QStringLiteral("The + button creates a supplier, which must be saved before a price list can be imported or "
                           "products mapped.")},
        {QStringLiteral("Price Lists"),
            QStringLiteral("A supplier can have several price lists imported from CSV, Excel or PDF files, through the Brands & "
                           "Prices tab.")},
        {QStringLiteral("Price list freshness"),
            QStringLiteral("Price-list costs drive every margin, RRP suggestion and reorder total. The tag icon on the Brands & "
                           "Prices tab is green when the last import is within 120 days, amber with a clock when it falls due "
                           "within 30 days, amber with a warning when past due, amber with a price tag when no price list was "
                           "ever imported. On the list a \"Prices:\" pill shows only when there is something to do (past due or "
                           "none). Prices taken from invoices never count as a price list, however recent. Such suppliers show "
                           "\"Only invoice imports\". Service suppliers are never flagged.")},
    };
}

// Returns the sections on checking suppliers against the registers. It is separate from
// showSupplierDueDiligenceHelp() so that the text can be had without opening a dialog. Some
// sections rely on each other: the one on the list's order numbers seven ranks by hand, and the
// one on the Compliance tab's light says that its colours follow that ordering, so a new rank
// means looking at both. The section on the Brands & Prices light leans on section 9 of
// suppliersHelp() for its four tag states and repeats just the day counts.
QList<HelpSection> supplierDueDiligenceHelp()
{
    // Two periods that look alike must be kept apart here: checks fall due for review after 6
    // months, while records are kept for 6 years. The six months also stand in the compliance
    // section of suppliersHelp(), and the 120 and 30 days in its section on freshness, so a
    // changed period has to be altered in both lists. The sample reference is written to match the
    // length stated before it: 4 letters and 11 digits make 15 characters, and a new sample should
    // keep to that.
    return {
        {QStringLiteral("Why this exists"),
            QStringLiteral("Buying alcohol for resale, the shop must be able to show HMRC what it checked, when, and the "
                           "evidence. Every check is stored permanently with a PDF certificate, records stay for 6 years, and "
                           "nothing can be deleted.")},
        {QStringLiteral("What an AWRS reference is"),
            QStringLiteral("The 15-character Alcohol Wholesaler Registration Scheme reference (shaped like XXAW00000123456) "
                           "identifies an approved wholesaler. HMRC's register can only be searched by it, not by name. It is "
                           "printed on the wholesaler's invoices, and importing one of their invoices offers to save it.")},
        {QStringLiteral("What the results mean"),
            QStringLiteral("Approved (nothing to do). NOT approved (do not buy until resolved, but check the reference first). "
                           "Not found on register (almost always a transcription error). Invalid reference (wrong format, no "
                           "check made, says nothing about the supplier). Check failed (HMRC was unreachable or its page "
                           "changed. Try again).")},
        {QStringLiteral("The most common confusion"),
            QStringLiteral("\"not found\" for a known-good supplier nearly always means a mistyped reference. The shape of the "
                           "reference is tested before HMRC is asked, so a typo reads \"invalid reference\", never \"not "
                           "approved\".")},
        {QStringLiteral("Name mismatch warnings"),
            QStringLiteral("A reference held by HMRC under a business name unlike the record is flagged, because a valid "
                           "reference of another company is a real risk. Small differences such as a \"Limited\" suffix are "
                           "allowed.")},
        {QStringLiteral("Checking, and re-checking"),
            QStringLiteral("A row's check icon checks one supplier, the toolbar's list icon checks all, one per second, and can "
                           "be stopped. Each check falls due for review after 6 months, overdue rows sort to the top, and a "
                           "failed check always counts as due.")},
        {QStringLiteral("The order of the list"),
            QStringLiteral("Rows sort by need, not name: 1 Not approved, 2 No AWRS reference, 3 Review overdue, 4 Never "
                           "checked, 5 Name mismatch, 6 Review due soon, 7 Everything in order. Filter chips narrow the list. "
                           "Tapping a name opens the supplier on its Compliance tab.")},
        {QStringLiteral("Certificates and the register export"),
            QStringLiteral("Each check has a PDF certificate (supplier, reference, HMRC's exact response, who and when), opened "
                           "from the row. The toolbar exports the whole register as PDF (supplier, AWRS reference, VAT number, "
                           "check dates, result, next review) or CSV (the same rows, dates as YYYY-MM-DD). Both export every "
                           "supplier regardless of filters, unchecked ones included. Certificates are never edited or deleted, "
                           "a correction is a new check.")},
        {QStringLiteral("Which suppliers appear"),
            QStringLiteral("Stock suppliers only. Service suppliers are left out because AWRS applies to alcohol wholesalers."
                           "Stock suppliers only. Service suppliers are left out because AWRS applies to alcohol wholesalers.")},
        {QStringLiteral("VAT checking"),
            QStringLiteral("Uses HMRC's official API, which returns a consultation number as proof of the check. It needs HMRC "
                           "Developer Hub credentials, and until they are set it reports \"not configured\" rather than a "
                           "failure.")},
        {QStringLiteral("Capturing references from invoices"),
            QStringLiteral("Importing a supplier's PDF invoice reads it for the AWRS reference and the VAT number and offers to "
                           "save what it finds (saved at once, on every device, whether or not the import is finished). A "
                           "reference that differs from the stored one is flagged, never overwritten. A VAT number is taken "
                           "only when labelled as one and passing HMRC's check-digit test. Numbers labelled as the customer's, "
                           "and the shop's own VAT number, are never taken.")},
        {QStringLiteral("The three checks"),
            QStringLiteral("AWRS (the one that legally matters for alcohol), VAT registration, Companies House (still actively "
                           "registered), each with its own column, result and date. \"Check now\" runs every check the supplier "
                           "has a reference for. \"Check all\" does so for every supplier, one at a time, and can be stopped. "
                           "Each check has its own certificate, and several certificates turn the PDF button into a menu.")},
        {QStringLiteral("Why a dissolved company matters most"),
            QStringLiteral("A supplier no longer actively registered at Companies House is the most serious finding, sorts to "
                           "the top with HMRC findings and is a line of its own under outstanding items in the PDF. A missing "
                           "company number is not a finding (amber, not red).")},
        {QStringLiteral("Companies House lookup"),
            QStringLiteral("On the Compliance tab, \"Look up at Companies House\" with the company number fetches the "
                           "registered record (legal name, status, type, incorporation date, registered office, SIC codes with "
                           "their descriptions, filing dates, current directors). \"Copy to supplier\" fills the supplier's "
                           "registration fields. A status other than active is called out. SIC codes unrelated to drink are "
                           "worth asking about.")},
        {QStringLiteral("Accounts summary"),
            QStringLiteral("Figures from the filed accounts (turnover, profit or loss, net assets, cash at bank, shareholders' "
                           "funds, average employees) for every available year, newest first, scrolled sideways. A blank cell "
                           "(\"\u2014\") means not reported, not zero. A year marked \"~ est.\" in italics was read from a "
                           "scanned PDF and is approximate. Older filings may give no figures.")},
        {QStringLiteral("The traffic light on the Brands & Prices tab"),
            QStringLiteral("The same four tag states as section 9 of the \"Suppliers\" help (120 days, due within 30 days). 120 "
                           "days because a duty change at a Budget makes suppliers reissue out of cycle. Invoice prices never "
                           "count as a price list (\"Only invoice imports\"). Nothing is shown in red, which is reserved for "
                           "compliance findings.")},
        {QStringLiteral("The traffic light on the Compliance tab"),
            QStringLiteral("GREEN, every runnable check run, passed and in date. AMBER, partly verified (a review overdue or "
                           "due, a check never run, a name mismatch). RED, not verified (an authority said no, no AWRS "
                           "reference held, or nothing ever checked). A failed lookup is amber, not red. A missing VAT number "
                           "or company number is not a gap, a missing AWRS reference is. The colours follow the register's "
                           "ordering and the navigation badge. Service suppliers have no Compliance tab.")},
        {QStringLiteral("Which name is checked"),
            QStringLiteral("Checks use the registered legal name from the Compliance tab when held, else the shop's name for "
                           "the supplier, because HMRC answers with the registered name and a short name would raise false "
                           "mismatch warnings. The Companies House lookup can fill the legal name.")},
    };
}

// Opens the due diligence help for a caller that has only a widget at hand, so the title and the
// text are paired in one place. The widget is passed on unchanged as the dialog's context. The
// other two lists have no such function here; their callers have to bring a title of their own to
// showHelpDialog(), as the Find Stock screen does with its help.
void showSupplierDueDiligenceHelp(QWidget* context)
{
    // The list is built for this call and holds section titles only, so the name of the whole help
    // has to be given here. Renaming the screen means changing this literal as well.
    showHelpDialog(context, QStringLiteral("Supplier Due Diligence"), supplierDueDiligenceHelp());
}

} // namespace ravelin::suppliers
