/*
 * Supplies the written help for importing a supplier's invoice and opens it in the help dialog.
 * One function builds the texts as a list of titled sections, and the other hands that list to the
 * dialog under its own title. Nothing here reads the import session, so the wording is the same
 * whichever step the user has reached. The rules it quotes, such as the flat 30% margin, are plain
 * text and have to be kept in step by hand with the code that applies them.
 */
#include "screens/purchasing/invoice_import/help/invoice_import_help.h"

namespace ravelin::purchasing {

// Builds the whole list anew on each call and returns it by value, so a caller may change its copy
// without affecting what the next caller gets. It takes no argument and reads no shared state, so
// the result differs only when the text below is edited.
QList<HelpSection> invoiceImportHelp()
{
    // Each entry is a title and a body, in the order the sections are to be read. Adjacent
    // literals are joined with nothing between them, so a piece that continues on the next row
    // ends in its own space; without it two words would run together. A double newline starts a
    // new paragraph. Step numbers are typed into the titles, so adding or moving a step means
    // renumbering the later ones by hand.
    return {
        {QStringLiteral("Overview"),
            QStringLiteral(
                "Import a supplier's stock invoice to update stock levels, check costs and selling prices, and record the "
                "invoice for the accounts. Work through the steps in order: nothing is written until the final commit.\n\n"
                "Once an invoice has been extracted, your progress is saved automatically on this device: the extracted "
                "lines, the step you reached, the add-to-catalogue ticks, pack-size corrections, typed cost and sell "
                "overrides, the cost and sell ticks and confirmed quantities. Reopening the import for the same supplier "
                "offers to resume it, without uploading or extracting the invoice again. The saved progress clears when "
                "the import is committed. It is shared by everyone on this device, and the resume prompt names who saved "
                "it. A saved price edit that cannot be matched back to its line is dropped, and the message after resuming "
                "counts it.")},
        {QStringLiteral("Step 1 \u2014 File & Template"),
            QStringLiteral(
                "Drop or browse for the invoice: a PDF, a CSV file or a spreadsheet (.xlsx). Or choose Paste Text and paste "
                "rows copied from a spreadsheet or a CSV file.\n\n"
                "A PDF is read by the AI model from its text, falling back to images of its pages when the text cannot be "
                "read. The extraction hint guides it; the hint is saved for the supplier and filled in next time.\n\n"
                "For CSV files, spreadsheets and pasted text, give each column its role. Product Name and Case Price (WSP) "
                "are both required, and parsing names any that is missing. The singles suffix marks quantities counted "
                "in bottles (\"2s\" is 2 bottles). The column setup is saved and filled in next time.")},
        {QStringLiteral("How lines are matched to your catalogue"),
            QStringLiteral(
                "Each line is matched to the supplier's catalogue by supplier code first, then by name, allowing for "
                "packaging words. Only a confident match is applied: anything doubtful is left \"Not found\" for you to "
                "link by hand.")},
        {QStringLiteral("Step 2 \u2014 PO Link"),
            QStringLiteral("Optionally link this invoice to an existing Purchase Order or create a new one. Skip this step "
                           "for a stock-receipt-only import.")},
        {QStringLiteral("Step 3 \u2014 Price Review"),
            QStringLiteral(
                "Costs are compared per bottle. Suggested selling prices add VAT and keep a margin, with up to three "
                "options: the same margin as now, a flat 30% margin, or the RRP. Choose how prices are rounded and whether "
                "rises under 25p are ignored.\n\n"
                "Suggestions lower than the current price stay unticked, and so do flagged lines. The pack size can be "
                "corrected. Two lines of one product may both receive stock, but may not both carry the same price "
                "update.")},
        {QStringLiteral("Step 4 \u2014 Lines Needing Action"),
            QStringLiteral(
                "Shown only when lines could not be matched. Each line has a tick, on by default, to create and stock it "
                "on commit, and a way to link it to an existing product instead. An amber mark means the supplier's "
                "catalogue knows the product but the shop does not stock it; a grey mark means the product is unknown.")},
        {QStringLiteral("Step 5 \u2014 Stock Receipt"),
            QStringLiteral(
                "Choose the lines to receive and where their bottles go: all to the warehouse, all to the shop, or split "
                "between them. An automatic split tops the shop up to its maximum and sends the rest to the warehouse; a "
                "manual split lets you type each amount. New products get the default shop levels.\n\n"
                "A quantity that was not read cleanly from the invoice must be confirmed before the import can be "
                "committed.")},
        {QStringLiteral("Step 6 \u2014 Commit"),
            QStringLiteral(
                "The commit applies every approved change and records each price change. An import from a PDF also "
                "creates a finance invoice with the PDF attached. Afterwards you can view and print the import report, or "
                "roll the import back while the import's tab is still open: it reverses the stock received and restores the "
                "selling prices, and removes the products, catalogue rows, shelf labels, invoice and purchase order the "
                "import created; cost prices and the price history stay as they are.")},
    };
}

// Passes the context straight on as the dialog's first argument and returns nothing, so a caller
// cannot learn from here when the help is closed. The title given here is separate from the
// section titles.
void showInvoiceImportHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Invoice Import"), invoiceImportHelp()); }

} // namespace ravelin::purchasing
