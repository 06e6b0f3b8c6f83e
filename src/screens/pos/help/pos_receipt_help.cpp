/*
 * Supplies the receipt screen's help as an opening sentence and a list of sections, which the
 * constructor passes to the TillHelp base class. The function at the end opens it through the
 * shared helper.
 */
#include "screens/pos/help/pos_receipt_help.h"

namespace ravelin::pos {

const QString PosReceiptHelp::kOpening =
    QStringLiteral("This screen confirms a completed payment and shows the receipt details.");

// The arrow and the menu dots are written as the characters themselves, so the source has to be
// read as UTF-8 for them to appear correctly. The page sizes and setting names are fixed text and
// must be kept in step with the settings by hand.
QList<HelpSection> PosReceiptHelp::sections()
{
    return {
        {QStringLiteral("Print & Email"),
            QStringLiteral("Print goes straight to the receipt printer when a printer address is set in Settings → POS; "
                           "otherwise it opens the system print dialog with an A4 page, or an 80 mm page when thermal "
                           "receipts are on. With automatic printing on, the receipt prints by itself after each sale. "
                           "Card payments show the card's brand and last four digits.")},
        {QStringLiteral("Digital receipt to the customer"),
            QStringLiteral("Email sends the receipt to the attached loyalty customer's address, or asks for one. The ⋮ menu "
                           "sends it to a different address, or saves the PDF so you can attach it by hand. The online "
                           "store has already e-mailed its own order confirmation to such a customer. A second Email for "
                           "the same order is refused. Every e-mail is listed in the e-mail log in Settings.")},
        {QStringLiteral("VAT breakdown"),
            QStringLiteral("Shown when a VAT number is set in the settings. Tips are excluded from VAT.")},
        {QStringLiteral("Loyalty points"),
            QStringLiteral("The customer's updated points balance. Tips earn no points.")},
        {QStringLiteral("Change due"), QStringLiteral("Cash change to hand back is shown highlighted.")},
        {QStringLiteral("Done"), QStringLiteral("Returns to the screens that were open before the payment.")},
    };
}

PosReceiptHelp::PosReceiptHelp(QWidget* parent) : TillHelp(QStringLiteral("Receipt"), kOpening, sections(), parent)
{
    setObjectName(QStringLiteral("posReceiptHelp"));
}

// The template argument tells the shared helper which help class is wanted, and the caller gets a
// pointer of that exact type.
PosReceiptHelp* showPosReceiptHelp(QWidget* parent) { return showTillHelp<PosReceiptHelp>(parent); }

} // namespace ravelin::pos
