/*
 * Supplies the words of the End of Day help and passes them to TillHelp, which presents them. The
 * text is fixed, so the fee rates and the payout delay it quotes do not follow the settings.
 */
#include "screens/pos/help/pos_settlement_help.h"

namespace ravelin::pos {

// Set up as a static object, so build the help only after the application has started.
const QString PosSettlementHelp::kOpening = QStringLiteral(
    "The settlement sums up the day's till sales, estimates the card fees and records the expected net payout.");

// Returns a new list in the order the sections are to be read.
QList<HelpSection> PosSettlementHelp::sections()
{
    // By the default rates quoted, a £50.00 card sale costs £0.85 plus £0.20, so £1.05. By the
    // drawer rule, a £100 float and £250 of cash takings give £350 expected.
    return {
        {QStringLiteral("Close day"),
            QStringLiteral("Closing the day computes the card fees from the rates in the settings, sets the expected "
                           "payout date two business days ahead and puts an expected payout on the cash-flow screen.")},
        {QStringLiteral("Printing the settlement"),
            QStringLiteral("The printer icon prints the day's figures on the till printer; it is shown only when a "
                           "receipt printer address is set. The printout shows the takings, the card fees, the expected "
                           "payout and the expected drawer (opening float plus cash takings), with the counted and "
                           "difference lines left blank to be filled in by hand.")},
        {QStringLiteral("Gift card"),
            QStringLiteral("Shown only on days a gift card was used. The gift-card part of the sales stays out of cash "
                           "and card because no new money arrives for it, and a sale paid wholly by gift card banks "
                           "nothing.")},
        {QStringLiteral("Stripe fees"),
            QStringLiteral("The default rates are 1.7 % plus 20 p per transaction, changeable in the settings.")},
        {QStringLiteral("Bank reconciliation"),
            QStringLiteral("When the payout arrives, import it on the bank screen and match it to the settlement to "
                           "mark it reconciled.")},
    };
}

// Deletion on close is not set here; showTillHelp adds it.
PosSettlementHelp::PosSettlementHelp(QWidget* parent)
    : TillHelp(QStringLiteral("End of Day Settlement"), kOpening, sections(), parent)
{
    setObjectName(QStringLiteral("posSettlementHelp"));
}

} // namespace ravelin::pos
