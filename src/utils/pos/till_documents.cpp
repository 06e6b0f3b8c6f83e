/*
 * Lays out the till's sales receipt and gift card and writes each as a single-page PDF. Each
 * public builder obtains the theme, moves its document into a closure and awaits that closure in
 * the background. There a column function stacks the content and onPage puts it on the roll or on
 * A4. The order of calls on a column is the order on paper.
 */
#include "utils/pos/till_documents.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_column.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/money_text.h"

namespace ravelin {

namespace {

constexpr double kA4ColumnWidth = 280;
// Left, top, right, bottom: 4 at the sides and 6 above and below.
constexpr QMarginsF kRollMargins(4, 6, 4, 6);

// Only A4 passes a column width, as its page is far wider than the content; on the roll the paper
// and its margins alone set the width.
QByteArray onPage(const PdfColumn& column, bool thermal)
{
    return thermal ? singlePagePdf(column, pageFormats::roll80mm, kRollMargins)
                   : singlePagePdf(column, pageFormats::a4Portrait, pageFormats::a4Portrait.margins, kA4ColumnWidth);
}

// A rule with the space the receipt puts before and after it.
void ruleBetween(PdfColumn& column, double before, double after)
{
    column.space(before);
    column.rule();
    column.space(after);
}

// Prints the figures as the sale holds them and does not check that they add up. Optional lines
// are left out entirely, so an empty address or VAT number leaves no gap.
PdfColumn receiptColumn(const PosReceipt& r, const PdfTheme& theme)
{
    const QFont plain = theme.font(PdfFace::regular, 10);
    const QFont bold = theme.font(PdfFace::bold, 11);
    PdfColumn column;
    column.text(r.shopName, theme.font(PdfFace::bold, 14), Qt::AlignHCenter);
    if (!r.businessAddress.isEmpty())
        column.text(r.businessAddress, theme.font(PdfFace::regular, 8), Qt::AlignHCenter);
    if (!r.vatNumber.isEmpty())
        column.text(QStringLiteral("VAT Reg: ") + r.vatNumber, theme.font(PdfFace::regular, 8), Qt::AlignHCenter);
    ruleBetween(column, 8, 4);
    column.text(QStringLiteral("SALES RECEIPT"), theme.font(PdfFace::bold, 11), Qt::AlignHCenter);
    column.space(4);
    const PosLiveReceipt& sale = r.sale;
    column.row(QStringLiteral("Order"), sale.orderName, plain);
    column.row(QStringLiteral("Date"), shortDate(r.date.toLocalTime().date()), plain);
    column.row(QStringLiteral("Payment"), sale.paymentMethodLabel, plain);
    // The card text must be both present and not empty, otherwise the row would show a label with
    // nothing beside it.
    if (sale.cardDisplay && !sale.cardDisplay->isEmpty())
        column.row(QStringLiteral("Card"), *sale.cardDisplay, plain);
    ruleBetween(column, 4, 4);
    column.row(QStringLiteral("Sale total"), money::pounds(sale.saleValuePence()), plain);
    if (sale.tipPence > 0)
        column.row(QStringLiteral("Gratuity"), money::pounds(sale.tipPence), plain);
    // The stored amount is positive; takenOff marks it as a deduction for display only.
    if (sale.giftCardPence > 0)
        column.row(QStringLiteral("Gift card"), money::takenOff(money::pounds(sale.giftCardPence)), plain);
    column.row(QStringLiteral("Total charged"), money::pounds(sale.totalPence), bold);
    // Change depends on the cash tendered, not on its own amount, so an exact cash payment still
    // shows a change of zero. Without tendered cash both rows are absent.
    if (sale.tenderedPence > 0) {
        column.row(QStringLiteral("Cash tendered"), money::pounds(sale.tenderedPence), plain);
        column.row(QStringLiteral("Change"), money::pounds(sale.changePence), plain);
    }
    // Needs the shop's VAT number as well as the sale's own breakdown; either one missing drops
    // the whole section, including its rule.
    if (!r.vatNumber.isEmpty() && sale.vat) {
        ruleBetween(column, 8, 4);
        column.text(QStringLiteral("VAT breakdown"), theme.font(PdfFace::regular, 8));
        column.space(2);
        column.row(QStringLiteral("Net (excl. VAT)"), money::pounds(sale.vat->netPence), plain);
        column.row(sale.vat->rate.label(), money::pounds(sale.vat->vatPence), plain);
        column.row(QStringLiteral("Total (incl. VAT)"), money::pounds(sale.vat->grossPence), bold);
    }
    column.space(12);
    column.text(QStringLiteral("Thank you"), plain, Qt::AlignHCenter);
    return column;
}

// The thermal flag changes only the QR code's size here, and onPage reads the same flag to choose
// the paper. Both must come from the same card, or the code would be sized for the other page.
PdfColumn giftCardColumn(const GiftCardDocument& card, const PdfTheme& theme)
{
    PdfColumn column;
    column.text(card.shopName, theme.font(PdfFace::bold, 14), Qt::AlignHCenter);
    column.space(8);
    column.text(QStringLiteral("GIFT CARD"), theme.font(PdfFace::bold, 12), Qt::AlignHCenter);
    column.space(6);
    column.text(money::pounds(card.valuePence), theme.font(PdfFace::bold, 22), Qt::AlignHCenter);
    column.space(12);
    // The QR code and the line of text below it take the same string, so scanning and typing give
    // the same code.
    column.qrCode(card.code, card.thermal ? 160 : 220, 8);
    column.space(8);
    // The wider letter spacing is set on a local copy of the font and so affects the code's line
    // alone.
    QFont code = theme.font(PdfFace::bold, 12);
    code.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    column.text(card.code, code, Qt::AlignHCenter);
    if (card.customerName && !card.customerName->isEmpty()) {
        column.space(6);
        column.text(QStringLiteral("For ") + *card.customerName, theme.font(PdfFace::regular, 9), Qt::AlignHCenter);
    }
    column.space(10);
    column.text(QStringLiteral("Scan at the till to redeem"), theme.font(PdfFace::regular, 8), Qt::AlignHCenter);
    return column;
}

} // namespace

QCoro::Task<QByteArray> buildPosReceiptPdf(PosReceipt receipt)
{
    const PdfTheme theme = pdfTheme();
    // The closure owns the receipt and the theme, so the background work uses no reference into
    // the coroutine. After the move the parameter must not be read again; the thermal flag inside
    // the lambda is the captured receipt's.
    auto build = [receipt = std::move(receipt), theme] { return onPage(receiptColumn(receipt, theme), receipt.thermal); };
    co_return co_await platform::runInBackground(std::move(build));
}

QCoro::Task<QByteArray> buildGiftCardPdf(GiftCardDocument card)
{
    const PdfTheme theme = pdfTheme();
    // Init-capture moves the card in while the theme is copied, and the layout reads nothing else
    // from this coroutine.
    auto build = [card = std::move(card), theme] { return onPage(giftCardColumn(card, theme), card.thermal); };
    co_return co_await platform::runInBackground(std::move(build));
}

} // namespace ravelin
