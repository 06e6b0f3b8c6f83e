/*
 * Holds the help texts of three pricing screens and opens them in the shared help dialog. For each
 * screen one function builds the sections and a second hands them, with a dialog title, to
 * showHelpDialog over the caller's widget. Nothing is stored between calls, so the text is built
 * again at each opening. The wording is fixed here and reads no setting or rule, so a change in a
 * screen's behaviour has to be carried over by hand.
 */
#include "screens/pricing/help/pricing_help.h"

namespace ravelin::pricing {

QList<HelpSection> markupHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("Define markup rules that calculate the recommended selling price from the supplier cost "
                           "price. Rules can be set by product type, supplier, or applied globally.")},
        {QStringLiteral("Markup Rules"),
            QStringLiteral("Each rule specifies a multiplier or percentage applied to the unit cost to arrive at the "
                           "selling price. For example, a 2.5\u00D7 markup on a \u00A310 cost gives a \u00A325 selling "
                           "price.")},
        {QStringLiteral("Applying Markups"),
            QStringLiteral("After setting rules, use the Pricing screen to preview and push the calculated prices to "
                           "Shopify.")},
    };
}

// MarkupScreen calls this from its header's help button and passes itself as the context. The
// dialog title is set here and does not follow the title in that header.
void showMarkupHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Pricing Markup"), markupHelp());
}

// The sections stand in reading order: what the screen is for, finding a product, saving prices,
// then where the suggested price and the RRP come from and what happens to shelf labels. Button
// names such as "Save Prices" are quoted as plain text, so renaming a button does not change them
// here.
QList<HelpSection> pricingHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("View and manage product selling prices. Compare the current Shopify price against the "
                           "calculated price based on markup rules and the latest supplier cost.")},
        {QStringLiteral("Scan to Filter"),
            QStringLiteral("Tap the barcode-scanner button next to the search bar to filter by scanning. On a tablet it "
                           "opens the camera; on the Windows till it opens a small box for the hand-held scanner (its "
                           "Enter filters automatically) \u2014 you can also type a code there. The scanned code drops "
                           "into the search box so the list narrows to the matching product.")},
        {QStringLiteral("Updating Prices"),
            QStringLiteral("Tick the products you want to update and tap \"Save Prices\" to push the new prices to "
                           "Shopify in bulk.")},
        {QStringLiteral("Price Sources"),
            QStringLiteral("The suggested price is calculated from the supplier catalogue cost using the markup rules "
                           "defined in the Markup screen. If no rule applies, the existing price is shown unchanged.")},
        {QStringLiteral("RRP"),
            QStringLiteral("The RRP (Recommended Retail Price) from the supplier catalogue is shown for reference. You "
                           "can use it to set compare-at prices (strike-through prices) in Shopify.")},
        {QStringLiteral("Price Labels"),
            QStringLiteral("When prices are updated from this screen, a price label change record is automatically "
                           "created. Check the Price Labels screen to see which physical shelf labels in the shop need "
                           "to be reprinted.")},
    };
}

// Separate from pricingHelp() so that the sections can be had without opening a dialog.
void showPricingHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Pricing"), pricingHelp());
}

// Describes the rows that PriceLabelDelegate paints. The captions "Done" and "Acknowledge", the
// undo arrow and the highlight of new products are all set in the delegate, so a change there
// needs the matching change in this text. The split is the same too: new products are finished
// with "Done", while price changes can be acknowledged or rejected, and only as long as they are
// pending.
QList<HelpSection> priceLabelsHelp()
{
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("This screen tracks two kinds of pending action: price changes, for existing products whose "
                           "Shopify price was updated and which need a new shelf label, and new products, created as "
                           "drafts in Shopify by the invoice import and highlighted in amber, which need a printed "
                           "label and then activating in the Shopify admin before they can be sold.")},
        {QStringLiteral("New Products (amber highlight)"),
            QStringLiteral("Importing an invoice with products not yet in the catalogue creates them as drafts in "
                           "Shopify and queues them here. Print a label, then review the product in the Shopify admin "
                           "and set it to active. Tap \"Done\" once both steps are done and the item moves to the "
                           "Archived tab.")},
        {QStringLiteral("Digital \u2713 Indicator"),
            QStringLiteral("Price-change items carry the green \"Digital \u2713\" mark confirming that the Shopify "
                           "price was updated. New-product items do not, because their price is confirmed when the "
                           "product is activated.")},
        {QStringLiteral("Price Update Modes"),
            QStringLiteral("\"Sell at RRP\" sets the selling price to the RRP and clears any crossed-out compare-at "
                           "price. \"Mark as RRP (sell below)\" sets the compare-at price to the RRP and leaves the "
                           "selling price, so the customer sees the RRP crossed out above the actual price.")},
        {QStringLiteral("Acknowledging Labels"),
            QStringLiteral("Once the new label is printed and fitted in the shop, tap \"Acknowledge\" on the item, or "
                           "select several and acknowledge them together. The item moves to the Archived tab as a "
                           "permanent record.")},
        {QStringLiteral("Rejecting a change (restore the original price)"),
            QStringLiteral("The undo icon, after confirmation, reverses the change in Shopify: a sell-at-RRP change "
                           "restores the old selling price, a compare-at change removes the crossed-out price and "
                           "leaves the selling price. The item is removed; the shelf label was never reprinted, so it "
                           "is already right. Rejecting is for pending changes: after a label has been acknowledged, "
                           "change the price from the Pricing screen instead.")},
        {QStringLiteral("Archived Tab"),
            QStringLiteral("All acknowledged price changes grouped by month, each with the date of the Shopify change "
                           "and the date the label was acknowledged.")},
    };
}

// The title is a literal of its own, apart from the sections, whose first heading here is
// "Overview" and not "Purpose" as in the other two.
void showPriceLabelsHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Price Labels"), priceLabelsHelp());
}

} // namespace ravelin::pricing
