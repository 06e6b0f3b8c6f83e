/*
 * Turns a paid sale, a day's settlement or a printer test into printer bytes, by filling a local
 * EscPosBuilder from the top of the page to the bottom and returning what it built. Alignment,
 * bold and character size are modes that stay on until changed, so the order of the calls is the
 * layout: a mode set for a heading has to be put back before the next row. Amounts and times pass
 * through paperMoney and paperStamp, and optional rows are left out rather than printed empty. No
 * state is shared between two pages.
 */
#include "services/pos/receipt_layouts.h"

#include "utils/money_text.h"

namespace ravelin {

namespace {

// Missing and empty text count alike as absent; callers rely on a true answer before they
// dereference the optional.
bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The shop's name as large as it fits on one line: double width and height, else
// double height, else bold and wrapped.
void shopTitle(EscPosBuilder& page, const QString& shopName)
{
    // The folded text is measured rather than the name as given. On a line of 32 characters, a
    // name of 16 takes 2 × 16 = 32 columns and is printed double both ways; one of 17 would need
    // 34 and gets double height only.
    const qsizetype length = fold(shopName).size();
    if (2 * length <= page.charsPerLine()) {
        page.size(true, true);
        page.line(shopName);
        page.size();
    } else if (length <= page.charsPerLine()) {
        page.size(true);
        page.line(shopName);
        page.size();
    } else {
        // Here the name is longer than a whole line even at normal width, so it is the one case
        // that needs wrapping.
        page.bold(true);
        page.wrapped(shopName);
        page.bold(false);
    }
}

// Prints the date as it stands, without a time-zone shift; a caller holding a date-time converts
// it to local time first.
QString paperDate(const QDate& day) { return day.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

QString paperMoney(qint64 pence) { return money::decimals(pence); }

QString paperStamp(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

QString spacedCode(const QString& code)
{
    QString spaced;
    // Counts only the characters kept, so blanks already in the code do not shift the groups.
    qsizetype kept = 0;
    for (const QChar c : code) {
        if (c.isSpace())
            continue;
        // The blank goes in before the 5th, 9th, 13th character and so on, never after the last:
        // "ab cd12 3" becomes "abcd 123".
        if (kept > 0 && kept % 4 == 0)
            spaced += QLatin1Char(' ');
        spaced += c;
        ++kept;
    }
    return spaced;
}

QByteArray buildSaleReceipt(const PaidSale& sale, const QString& shopName, const std::optional<QString>& vatNumber,
    const QDateTime& time, ReceiptWidth width)
{
    EscPosBuilder page(width);
    page.reset();
    page.align(PosAlign::centre);
    shopTitle(page, shopName);
    if (present(vatNumber))
        page.line("VAT No. " + *vatNumber);
    page.feed();
    page.align(PosAlign::left);
    page.line(paperStamp(time));
    if (!sale.orderName.isEmpty())
        page.line("Order " + sale.orderName);
    page.rule();
    page.rule();
    // Double height leaves the width alone, so label and amount still have the full line to share.
    page.size(true);
    page.labelValue(QStringLiteral("TOTAL"), paperMoney(sale.chargedPence), true);
    page.size();
    page.labelValue(QStringLiteral("Paid by"), sale.methodLabel());
    // A sale with nothing tendered prints neither row, and exact cash prints "Tendered" without
    // "Change". Both figures are the sale's own; the change is not worked out again here.
    if (sale.tenderedPence > 0) {
        page.labelValue(QStringLiteral("Tendered"), paperMoney(sale.tenderedPence));
        if (sale.changePence > 0)
            page.labelValue(QStringLiteral("Change"), paperMoney(sale.changePence));
    }
    page.feed();
    page.align(PosAlign::centre);
    page.wrapped(QStringLiteral("Thank you"));
    page.cut();
    return page.build();
}

QByteArray buildGiftCardReceipt(const PaidSale& sale, const QString& shopName, const QDateTime& time, ReceiptWidth width)
{
    EscPosBuilder page(width);
    page.reset();
    page.align(PosAlign::centre);
    shopTitle(page, shopName);
    page.feed();
    page.line(QStringLiteral("GIFT CARD"));
    page.rule(QLatin1Char('='));
    page.feed();
    page.size(true, true);
    // The value put on the card, not chargedPence, which is the total of the whole sale.
    page.line(paperMoney(sale.giftCardIssuedPence));
    page.size();
    page.feed();
    page.line(QStringLiteral("Redemption code"));
    // Double width only. On 32 columns 16 remain: a 16-character code is 19 long with its blanks,
    // so three groups (14 characters) go on the first line and the fourth on the next.
    page.size(false, true);
    // At double width half the columns fit: the groups are wrapped whole, so no group
    // of the code is ever split across two lines by the printer.
    for (const QString& groups : wrapText(spacedCode(sale.giftCardCode), page.charsPerLine() / 2))
        page.line(groups);
    page.size();
    page.feed();
    page.align(PosAlign::left);
    page.line("Issued " + paperStamp(time));
    if (present(sale.customerName)) {
        page.feed();
        page.wrapped(QStringLiteral("For ") + *sale.customerName);
    }
    page.feed();
    page.align(PosAlign::centre);
    page.wrapped(QStringLiteral("Present this card in shop or enter the code online."));
    page.cut();
    return page.build();
}

QByteArray buildSettlementReceipt(const PosSettlement& settlement, const QString& shopName,
    const std::optional<QString>& staffName, const QDateTime& time, ReceiptWidth width)
{
    EscPosBuilder page(width);
    page.reset();
    page.align(PosAlign::centre);
    page.size(true);
    page.line(shopName);
    page.size();
    page.line(QStringLiteral("END OF DAY"));
    // Already text in the settlement, so it is printed unformatted.
    page.line(settlement.date);
    page.rule(QLatin1Char('='));
    page.align(PosAlign::left);
    page.line("Printed " + paperStamp(time));
    if (present(staffName))
        page.line("By " + *staffName);

    page.feed();
    page.bold(true);
    page.line(QStringLiteral("TAKINGS"));
    page.bold(false);
    // Cash and card are printed even at zero, while gift cards and tips appear only above zero.
    // With 120.00 in cash, 345.50 by card and 10.00 in tips, the total below is 465.50.
    page.labelValue(QStringLiteral("Cash"), paperMoney(settlement.cashSalesPence));
    page.labelValue(QStringLiteral("Card"), paperMoney(settlement.cardSalesPence));
    if (settlement.giftCardSalesPence > 0)
        page.labelValue(QStringLiteral("Gift cards sold"), paperMoney(settlement.giftCardSalesPence));
    if (settlement.tipsPence > 0)
        page.labelValue(QStringLiteral("Tips"), paperMoney(settlement.tipsPence));
    page.rule();
    // Gift cards sold and tips are shown but are not takings of the day.
    page.labelValue(QStringLiteral("Total"), paperMoney(settlement.cashSalesPence + settlement.cardSalesPence), true);
    page.labelValue(QStringLiteral("Transactions"), QString::number(settlement.transactionCount));
    page.feed();

    // A day without card takings has no such section at all.
    if (settlement.cardSalesPence > 0) {
        page.bold(true);
        page.line(QStringLiteral("CARD SETTLEMENT"));
        page.bold(false);
        page.labelValue(QStringLiteral("Card takings"), paperMoney(settlement.cardSalesPence));
        // The fee is held as a positive amount, hence the minus sign put before it. Without fees
        // the payout row is dropped too, as the card takings above already say it.
        if (settlement.stripeFeesPence > 0) {
            page.labelValue(QStringLiteral("Fees"), "-" + paperMoney(settlement.stripeFeesPence));
            page.labelValue(QStringLiteral("Expected payout"), paperMoney(settlement.netCardPayoutPence), true);
        }
        // Converted before the date is taken, or the day could be wrong: 23:30 UTC on 30 June is
        // already 1 July in British summer time.
        if (settlement.expectedPayoutDate)
            page.labelValue(
                QStringLiteral("Payout due"), paperDate(settlement.expectedPayoutDate->toLocalTime().date()));
        page.feed();
    }

    // Printed on every settlement, even with no cash taken. The expected figure is the cash
    // takings alone and includes no opening float.
    page.bold(true);
    page.line(QStringLiteral("CASH DRAWER"));
    page.bold(false);
    page.labelValue(QStringLiteral("Cash takings"), paperMoney(settlement.cashSalesPence));
    page.labelValue(QStringLiteral("Expected in drawer"), paperMoney(settlement.cashSalesPence), true);
    page.feed();
    page.line(QStringLiteral("Counted  ......................"));
    page.line(QStringLiteral("Signed   ......................"));
    page.cut();
    return page.build();
}

QByteArray buildPrinterTestPage(const QString& shopName, const QString& host, ReceiptWidth width)
{
    EscPosBuilder page(width);
    page.reset();
    page.align(PosAlign::centre);
    page.size(true);
    page.line(QStringLiteral("PRINTER TEST"));
    page.size();
    page.line(shopName);
    page.rule();
    page.align(PosAlign::left);
    // 37 characters: wrapped between words on 58 mm paper rather than by the printer.
    page.wrapped(QStringLiteral("If you can read this, printing works."));
    page.labelValue(
        QStringLiteral("Paper width"), QString::number(page.charsPerLine()) + QStringLiteral(" characters"));
    page.labelValue(QStringLiteral("Printer"), host);
    // Written out by hand, because paperMoney would print neither the pound sign nor the thousands
    // separator.
    page.labelValue(QStringLiteral("Sample price"), QStringLiteral("\u00A31,234.56"));
    // 58 characters: the line wraps on both paper widths.
    page.wrapped(QStringLiteral("Sample item: Glenkestrel 18 Year Old Sherry Cask, Speyside"));
    page.cut();
    return page.build();
}

} // namespace ravelin
