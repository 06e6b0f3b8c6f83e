/*
 * Holds the help texts of two stock screens, overstock and missing cost prices, each as a function
 * that returns titled sections and one that shows them in the shared help dialog. The overstock
 * text is fixed, while the missing cost text takes the bar's name from its caller and works it
 * into one section. The limits, hours and percentages are plain words in the strings, so they
 * follow no setting and have to be kept in step by hand with the code that applies them.
 */
#include "screens/finance/stock/help/finance_overstock_help.h"

namespace ravelin::finance_stock {

// The bands are described in the order of the screen's filter chips: dead, very slow, slow, above
// target. A band added or reordered there needs the same change here, as do the windows of 90, 180
// and 365 days, the 12-hour cache and the 25% margin floor.
QList<HelpSection> financeOverstockHelp()
{
    // Worked by the rule in the text, 24 bottles held with 12 sold in 180 days would last 360
    // days, which is slow; with none sold there is no rate to divide by, so cover is unknown. Six
    // bottles costing 20.00 each tie up 120.00, while a line without any known cost shows a dash
    // and is counted in the summary instead of adding zero to the total.
    return {
        {QStringLiteral("What this is for"),
            QStringLiteral("The mirror of the restock list. That one stops you running out of what sells; this one shows "
                           "the cash asleep on the shelf in what does not — and suggests a promotional price to shift it.")},
        {QStringLiteral("How slow is \"slow\""),
            QStringLiteral("Each line is judged on how long the stock would last at the current rate of sale:\n"
                           "• Dead — sold nothing at all in the window.\n"
                           "• Very slow — more than a year of stock.\n"
                           "• Slow — six months to a year.\n"
                           "• Above target — selling reasonably, but you hold more than the target level for that line.\n"
                           "\n"
                           "Items with no stock are not listed: there is no cash tied up in them.")},
        {QStringLiteral("\"Cover unknown\" is not \"cover forever\""),
            QStringLiteral("A line that sold NOTHING has no rate of sale, so how long the stock would last cannot be worked "
                           "out. The screen says \"unknown\" rather than showing a huge number or infinity — dividing by "
                           "zero would invent a figure. Dead stock is ranked by the money tied up in it instead, which is "
                           "the number that actually matters.")},
        {QStringLiteral("The sales window"),
            QStringLiteral("Choose 90, 180 or 365 days. 180 is the default because whisky is legitimately slow — 90 days "
                           "would condemn seasonal lines that sell perfectly well in December, and a year is the fairest "
                           "test of a genuinely dead line.\n"
                           "\n"
                           "Sales are read once and cached for 12 hours; \"Refresh\" re-reads them.")},
        {QStringLiteral("Cash tied up"),
            QStringLiteral("Stock × unit cost, ex-VAT. The cost comes from the cost price in Shopify; where that is missing, "
                           "the cheapest supplier price we know of is used instead.\n"
                           "\n"
                           "Where NEITHER is known the line shows a dash, never £0 — a zero would report the stock as free "
                           "and would quietly understate the total. The summary says how many lines could not be priced, "
                           "so you can see how complete the total is.")},
        {QStringLiteral("Promotional prices"),
            QStringLiteral("For each line the screen suggests a few discounts, down to a margin floor (25% by default). The "
                           "floor exists because past a point the discount costs more than the tied-up cash is worth.\n"
                           "\n"
                           "Margin here is gross margin on the VAT-inclusive shelf price — margin, not markup — the same "
                           "definition the Pricing screen uses.\n"
                           "\n"
                           "No suggestion is offered when the cost is unknown. A discount off an unknown cost can be sold "
                           "at a loss with nothing on screen to say so. Enter a cost price in Shopify and the suggestions "
                           "appear.")},
        {QStringLiteral("Applying a price"),
            QStringLiteral("Applying writes the new price to Shopify and sets the compare-at price to the old one, so the "
                           "shop shows a strike-through. It is reversible: \"Revert\" puts the old price back and clears "
                           "the compare-at.\n"
                           "\n"
                           "Every change also:\n"
                           "• records a price-change audit entry, so what changed and when is on record; and\n"
                           "• queues a shelf label, because a price that is right online and wrong on the shelf is worse "
                           "than not changing it.")},
    };
}

// The overstock screen calls this from its header's help button with itself as the context. The
// dialog title is the same word as the page header, so renaming the page means changing both.
void showFinanceOverstockHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Overstock"), financeOverstockHelp());
}

// The name is used twice, as the title of one section and in place of %1 in that section's text.
// With "Bar" the title is "Bar" and the text ends with "Include Bar"; an empty name would leave
// that section without a title. Since arg is called on that one string, the percent sign in the
// estimate's text is left alone.
QList<HelpSection> financeMissingCostHelp(const QString& barName)
{
    // The divisor and the percentage in the estimate's text belong together: 1 / 1.44 is about
    // 0.69, so a price of 28.80 gives a cost of 20.00. Changing one means changing the other, and
    // the inventory help quotes the same divisor. The order of the sections is the reading order,
    // from why a product is listed, through the ways to fix it, to the export.
    return {
        {QStringLiteral("What this is for"),
            QStringLiteral("Every product without a cost price makes its margin, cost of goods and profit figures a guess. "
                           "This list finds them and lets you fix each one: type a cost, use the cheapest supplier price, "
                           "or use the estimate. Every cost you set is written to Shopify.")},
        {QStringLiteral("Why it can take a few minutes"),
            QStringLiteral("A year of orders is read from Shopify to tell what has sold recently, and Shopify limits how "
                           "fast that can be fetched. The result is kept for 12 hours, so coming back is instant.")},
        {QStringLiteral("The estimated cost"),
            QStringLiteral("Each row shows a cost worked back from the selling price: the price divided by 1.44, which "
                           "takes the cost as about 69% of the selling price. Bar products are worked back by the bar pricing "
                           "instead. It is a guide only, not what you paid.")},
        {QStringLiteral("Why an item is listed"),
            QStringLiteral("• In stock — it is on the shelf now, so its stock cannot be valued.\n"
                           "• Sold recently — none left, but it sold within the last year, so past profit figures are "
                           "guesses.\n"
                           "• Dormant — no stock and no sales in a year. Hidden at first.")},
        {QStringLiteral("The counts are filters"),
            QStringLiteral("Tap a count to show or hide that group. \"Have a supplier price\" shows only the items a "
                           "supplier price list can fix.")},
        {QStringLiteral("Using supplier prices"),
            QStringLiteral("\"Use supplier price for\" writes the cheapest supplier price held for each item shown that "
                           "has one, after asking once. Items without a supplier price are left alone.")},
        {QStringLiteral("Fixing one item"),
            QStringLiteral("Type the cost ex VAT and press Enter or Save, or use the supplier price or the estimate from "
                           "the button at the end of the row. A saved row is ticked and leaves the list when it is next "
                           "worked out.")},
        {barName,
            QStringLiteral("Bar products are priced by the measure, so their estimate is the measure price scaled back up to "
                           "the bottle and divided by the shots a bottle pours. Hide them with \"Include %1\".").arg(barName)},
        {QStringLiteral("Export"),
            QStringLiteral("\"Export\" saves the list as shown, filtered and sorted, as a spreadsheet file named "
                           "\"missing-cost-prices.csv\"; each export replaces the last.")},
    };
}

// The bar's name has to come from the caller, as nothing here has a default for it; it is passed
// on unchanged, so it should be the name the screen itself shows on its "Include" control.
void showFinanceMissingCostHelp(QWidget* context, const QString& barName)
{
    showHelpDialog(context, QStringLiteral("Missing Cost Prices"), financeMissingCostHelp(barName));
}

} // namespace ravelin::finance_stock
