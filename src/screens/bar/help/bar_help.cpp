/*
 * Supplies the wording of four bar help pages and opens each in a help dialog. A list function
 * builds its sections, each a heading with its text, and the matching show function passes them
 * with a window title to showHelpDialog, so the wording can also be had without opening anything.
 * The texts are fixed literals: rates, prices, defaults and button names in them are not read from
 * the settings or the screens, and have to be edited here when those change.
 */
#include "screens/bar/help/bar_help.h"

namespace ravelin::bar {

QList<HelpSection> transferToBarHelp()
{
    return {
        {QStringLiteral("What this does"),
            QStringLiteral("Whole bottles become shots of bar stock: the bottles come off the shop location and the "
                           "shots go onto the bar product at the bar location. The bar product's per-shot cost and "
                           "selling price are set from the bottle.")},
        {QStringLiteral("Picking the bottle"),
            QStringLiteral("When the bottle is in the till's cart, tap its chip under \"In the cart\". Otherwise type "
                           "any part of its name: the words can come in any order.")},
        {QStringLiteral("When no bar product is found"),
            QStringLiteral("The dialog says so and repeats what you typed. Check the spelling before creating one: a "
                           "second bar product for the same spirit would split its stock. Create a new bar product "
                           "only when the bar does not sell that spirit yet.")},
        {QStringLiteral("Pricing"),
            QStringLiteral("Shots per bottle and the price divisor come from the bar pricing in the accounting "
                           "settings. Per-shot cost = base \u00F7 shots per bottle; shot price = base \u00F7 divisor; "
                           "the base is the bottle's retail price by default. For example a \u00A354.99 bottle of "
                           "70cl gives a per-shot cost of \u00A32.12 and a shot price of \u00A35.50. Other sizes are "
                           "first scaled to their 70cl equivalent, while the real number of shots is what goes into "
                           "stock. The preview shows the figures before anything changes.")},
        {QStringLiteral("New bar product"),
            QStringLiteral("A new bar product is titled \"Brindle's Bar - \" and the bottle's name with its size "
                           "made 2.5cl, keeps the bottle's vendor, type and tags with \"bar\" added, says \"THIS IS "
                           "ONLY AVAILABLE IN THE BAR\" before the bottle's description, is priced and costed per "
                           "shot, is stocked at the bar location only, is published to the point of sale and the "
                           "online store, and gets a shelf label to print.")},
        {QStringLiteral("Before you start"),
            QStringLiteral("Set the shop and bar locations in Settings. Give the bottle product a unit cost in "
                           "Shopify for an accurate cost of goods (60% of retail is assumed otherwise). Creating "
                           "products needs write access to the online store: after a permissions error, connect "
                           "it again in Settings.")},
    };
}

// The worked figures follow from the quoted rate of 1.5 and have to change with it: 4 people need
// 6 shots, 5 need 7.5 and so 8, and 6 need 9. The result is per bottle, not shared between them,
// so 5 people tasting three bottles take 8 shots from each, 24 in all.
QList<HelpSection> tastingHelp()
{
    // The profit section keeps two bases apart: profit compares takings without VAT with costs
    // without VAT, while the value at bar prices still includes VAT. Wording that mixes them would
    // make the margin look wrong to the reader.
    return {
        {QStringLiteral("What this does"),
            QStringLiteral("Shots are deducted from the bar stock of each bottle tasted. Add each bottle from the bar "
                           "products, enter the number of people, and confirm.")},
        {QStringLiteral("How many shots"),
            QStringLiteral("People \u00D7 the shots-per-person rate (1.5 by default), rounded up, taken from every "
                           "selected bottle: at 1.5, 4 people \u2192 6, 5 \u2192 8, 6 \u2192 9. The rate is set in "
                           "the accounting settings' bar pricing.")},
        {QStringLiteral("Tasting P&L (VAT)"),
            QStringLiteral("The ticket price includes VAT, so the takings are shown with and without it. Shot costs "
                           "are without VAT, so the profit is a true margin. The default ticket price comes from the "
                           "accounting settings and can be changed for each tasting. The value at bar prices includes "
                           "VAT and is shown only for comparison.")},
        {QStringLiteral("If a figure looks wrong"),
            QStringLiteral("Each bottle shows its bar price and cost per shot. Refresh to fetch current prices: a "
                           "newly created bar product can keep the figures of its creation until then.")},
        {QStringLiteral("Before you start"),
            QStringLiteral("The bar location must be set in Settings. Only bar products can be searched.")},
    };
}

// Explains the menus by following a product to its printed line: its type selects a section, and a
// type that no section takes, or a missing type, keeps it off the menu. In the example Whisky -
// Lowland, Whisky is the category and Lowland the section.
QList<HelpSection> barMenusHelp()
{
    // The quoted names, such as "Categorise types" and "Generate PDF", are what the reader is told
    // to look for, so a control that is renamed has to be renamed here as well. The stock rule has
    // two halves that belong together: a tracked product without stock is left off, while an
    // untracked one is shown whatever its stock.
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("The menus (Whisky, and Everything except Whisky) are generated from bar stock: each line "
                           "is the product name with its ABV and the price of one 25ml shot. Out-of-stock items are "
                           "left off, but only stock-tracked ones: untracked items (many beers and mixers) always "
                           "show.")},
        {QStringLiteral("How products are grouped"),
            QStringLiteral("Grouping follows the product's Shopify type, written as the category, a spaced hyphen "
                           "and the section, for example Whisky - Lowland or Gin - London Dry. Section order, "
                           "headings and menus are configured in the application.")},
        {QStringLiteral("Unassigned types"),
            QStringLiteral("A product whose type matches no section is counted as unassigned and never printed. "
                           "\"Categorise types\" maps each type to a section and the mapping is saved. \"New "
                           "category\u2026\" creates a section (menu, optional group heading, heading) and assigns "
                           "the type to it at once. Or correct the type in Shopify.")},
        {QStringLiteral("Products with no Type"),
            QStringLiteral("Such products cannot be placed: they count towards the banner and are listed by name in "
                           "the \"No Type set\" panel.")},
        {QStringLiteral("Generate & print"),
            QStringLiteral("Pick a menu, then \"Generate PDF\" (saves it to the downloads folder and opens it) or "
                           "\"Print\" (the system print dialog). Generate again after price, stock or type changes, "
                           "downloading products first.")},
        {QStringLiteral("Paper size (A4 / A5)"),
            QStringLiteral("The size comes from the \"Menu paper size\" setting: A5 by default, A4 to print on A4 "
                           "paper. The cover and the menu pages follow the chosen size.")},
    };
}

// The reasons are written out as prose, so a reason added to or removed from the write-off choices
// does not reach this text by itself.
QList<HelpSection> writeOffLogHelp()
{
    return {
        {QStringLiteral("Overview"),
            QStringLiteral("The log lists the bar tabs that were written off rather than settled. A written-off tab is "
                           "completed at \u00A30 in Shopify: the stock is deducted from the bar, but no sale is "
                           "recorded.")},
        {QStringLiteral("Reasons"),
            QStringLiteral("Each write-off records why the tab was not settled: Complimentary, Payment taken offline, "
                           "Customer left without paying, Staff error / opened in error, or Other, with an optional "
                           "note.")},
        {QStringLiteral("Reinstating"),
            QStringLiteral("Reinstate recreates a written-off tab as an open bar tab with all the items it had: for a "
                           "tab written off in error, or one that needs to be reopened.")},
    };
}

// The title is given here and is not part of the list, so each show function has to pair its own
// title with its own sections; nothing checks that the two belong together.
void showTransferToBarHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Transfer bottle to Bar"), transferToBarHelp());
}

void showTastingHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Record a tasting"), tastingHelp()); }

void showBarMenusHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Bar Menus"), barMenusHelp()); }

void showWriteOffLogHelp(QWidget* context) { showHelpDialog(context, QStringLiteral("Write-off Log"), writeOffLogHelp()); }

} // namespace ravelin::bar
