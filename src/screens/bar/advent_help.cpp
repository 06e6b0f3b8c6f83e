/*
 * Supplies the help text for the sets list as one fixed sequence of sections, each a heading with
 * its body. The sequence is built on the first request and kept for the life of the program, so
 * later requests get the same copy. AdventSetsScreen hands it to showHelpDialog under
 * kAdventHelpTitle. The figures in the text, such as 26 samples from a bottle, are typed in and
 * not read from AdventConfig, so a changed default has to be changed here by hand.
 */
#include "screens/bar/advent_help.h"

namespace ravelin::bar {

// Hands out a reference to a static, which stays valid until the program ends, so a caller may
// hold on to it without copying. It is const because every caller shares the one list.
const QList<HelpSection>& adventHelpSections()
{
    // A function-local static is initialised once, at the first call, and C++ makes that first
    // call safe across threads. The compiler joins neighbouring literals with nothing between
    // them, so each piece that breaks inside a sentence must end with its own space; a blank line
    // inside a body is written as two newlines. The sample figures have to agree with each other:
    // 50cl is 50/70 of a 70cl bottle, and 26 × 50 / 70 is about 18.6, hence 18 whole samples. The
    // flight example takes the smaller of 40 and 3, not their sum.
    static const QList<HelpSection> sections{
        {QStringLiteral("What this does"),
            QStringLiteral(
                "Builds and costs a sample set — a 25-door advent calendar, a 12 days of Christmas box, or a small "
                "tasting flight. Pick bottles within a price band, and the cost per set, the suggested selling price "
                "and how many sets you can build are worked out from live cost prices.\n\nSets are saved and shared "
                "across every device, so you can build a Whisky, a Gin and a Mixed calendar side by side and compare "
                "them.")},
        {QStringLiteral("The two stock sources — they cost differently"),
            QStringLiteral(
                "THIS IS THE IMPORTANT BIT.\n\nA SHOP BOTTLE is bought whole and divided into samples, so one sample "
                "costs the bottle price divided by the number of samples it yields (26 from a 70cl bottle by "
                "default). One bottle of each line therefore fills 26 calendars.\n\nAn BRINDLE'S BAR line is already "
                "held as shots, and the app already knows what a shot costs — it worked that out when the bottle was "
                "transferred to the bar. So a bar sample is NOT divided again; its cost is used as it stands.\n\nA "
                "flight from bar stock is therefore much cheaper to build than opening new bottles, and the two "
                "figures are not comparable line for line.")},
        {QStringLiteral("How many sets you can build"),
            QStringLiteral(
                "For shop bottles it is the sample yield — one bottle of each line fills 26 calendars. A smaller "
                "bottle in the mix lowers this: a 50cl only yields about 18, and the smallest bottle caps the whole "
                "run.\n\nFor bar lines it is the SMALLEST shot count across the lines. Forty shots of one gin and "
                "three of another builds three flights, not forty-three.")},
        {QStringLiteral("Donated bottles"),
            QStringLiteral(
                "Mark a bottle donated and it contributes nothing to the cost, but still fills its door. Use it for "
                "samples given by a distillery.\n\nA donated bottle is never shown as an estimate — donated is a "
                "statement that it cost the business nothing, not a guess at what it might have cost.")},
        {QStringLiteral("Estimated costs"),
            QStringLiteral(
                "When a bottle has no cost recorded in Shopify, the app estimates one from its selling price and "
                "labels the line as estimated. The set total then says the figures are approximate.\n\nAn estimate "
                "is never written back to Shopify as a real cost. Fix the cost properly on the Missing Costs screen "
                "if a set matters — a confident-looking price built on guesses is worse than an obvious gap.")},
        {QStringLiteral("Cost, margin and VAT"),
            QStringLiteral(
                "Cost prices are held without VAT; shelf prices include it. The margin is applied to the VAT-free "
                "cost and the suggested selling price is shown with VAT added, so it is directly comparable with a "
                "shelf price.\n\nSet the sample-bottle and box cost, the margin and the samples per bottle in "
                "Settings. Any single set can override the box cost and the margin without changing the others — "
                "useful for a premium calendar.")},
        {QStringLiteral("Committing a set to stock"),
            QStringLiteral(
                "Commit takes the spirit off stock so inventory is right, WITHOUT recording a sale — it never appears "
                "in your takings, VAT or sales reports.\n\nShop bottles come off as a £0.00 order tagged \"advent\", "
                "one whole bottle per line, so there is a document in Shopify saying where the stock went.\n\nBar "
                "lines come off as an inventory adjustment instead — one shot per set built. No order is raised, "
                "because those shots were already costed and already taken off bottle stock when the bottle went to "
                "the bar; a second order would count the same movement twice.\n\nIf a bottle is also in another "
                "uncommitted set, the confirmation says so — two calendars each needing one bottle needs two "
                "bottles.")},
    };
    return sections;
}

} // namespace ravelin::bar
