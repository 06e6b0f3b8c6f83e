/*
 * Supplies the words of the tip screen's help and hands them to TillHelp for display. The text is
 * fixed and does not look at the sale or the settings.
 */
#include "screens/pos/help/tip_selection_help.h"

namespace ravelin::pos {

const QString TipSelectionHelp::kOpening
    = QStringLiteral("This screen lets the customer choose whether to add a gratuity before payment is taken.");

// Returns a new list, in reading order, on each call.
QList<HelpSection> TipSelectionHelp::sections()
{
    // In the rounding example the tip is £3.55, the step from £21.45 to £25.00; rounding to the
    // next £1 would give £22.00 and a tip of £0.55.
    return {
        {QStringLiteral("When it appears"),
            QStringLiteral("In the till it appears only for a sale with a bar item in the cart. For bar tabs it always "
                           "appears, unless it is switched off in the settings.")},
        {QStringLiteral("Tip options"),
            QStringLiteral("No tip, round the total up to the next £1 or £5, 5%, 10% or 12.5% of the sale, or Custom: an "
                           "amount in pounds or a percentage. Rounding up to £5 turns £21.45 into £25.00.")},
        {QStringLiteral("On the receipt"),
            QStringLiteral("The tip is shown as a separate \"Gratuity\" line and earns no loyalty points.")},
        {QStringLiteral("Settings"),
            QStringLiteral("The setting \"Prompt for tip on bar tab checkout\" turns the prompt off.")},
    };
}

TipSelectionHelp::TipSelectionHelp(QWidget* parent) : TillHelp(QStringLiteral("Adding a tip"), kOpening, sections(), parent)
{
    setObjectName(QStringLiteral("tipSelectionHelp"));
}

} // namespace ravelin::pos
