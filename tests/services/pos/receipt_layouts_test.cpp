/*
 * Builds complete receipts as printer bytes and decodes them again, so layouts are compared as the
 * lines, sizes and weights that paper would show. The layout tests pass their bytes through
 * printed, which checks the reset, the single cut, unknown bytes and overlong lines before
 * returning the printout. A fixed time and fixed column counts make the expected lines exact, and
 * row pads a label and value to the margin in the same way the layouts must. The tests at the end
 * cover the decoder itself and the formatters for money, dates and codes.
 */
#include "fakes/escpos_decoder.h"
#include "services/pos/receipt_layouts.h"
#include "support/core/paid_sales.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravelin;
using fakes::decodeEscPos;
using fakes::Printout;

namespace {

// The column counts are written out rather than taken from charsPerLine, so a wrong count there
// shows up as a difference.
constexpr std::pair<ReceiptWidth, int> kWidths[] = {{ReceiptWidth::mm80, 48}, {ReceiptWidth::mm58, 32}};

// The 59 seconds have to disappear without rounding: receipts show 14:05, not 14:06.
const QDateTime kTime(QDate(2026, 12, 16), QTime(14, 5, 59));

// A label and a value ending at the right margin of a paper of that many columns.
QString row(const QString& label, const QString& value, int columns)
{
    // "TOTAL" and "12.50" on 32 columns leave 32 - 5 - 5 = 22 blanks. Together the two texts must
    // fit the columns, as a negative count gives no blanks and an overlong row.
    return label + QString(columns - label.size() - value.size(), QLatin1Char(' ')) + value;
}

// Joined into one std::string, the lines are readable in a failure message.
std::string shown(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

// The lines a printer shows, once the printout is known to be whole and to fit.
Printout printed(const QByteArray& bytes, int columns)
{
    // The checks use EXPECT because ASSERT cannot be used in a function that returns a value. A
    // bad printout is therefore reported and still returned, and the calling test goes on.
    const Printout printout = decodeEscPos(bytes);
    EXPECT_TRUE(printout.startsWithReset);
    EXPECT_TRUE(printout.endsWithCut);
    EXPECT_EQ(printout.cuts, 1);
    EXPECT_EQ(shown(printout.faults), "");
    EXPECT_EQ(shown(printout.overflowing(columns)), "") << "lines wider than the paper";
    return printout;
}

// The builder feeds four lines ahead of the cut command, and these decode as four empty lines at
// the end of a receipt.
const QStringList kCut(4, QString());

TEST(SaleReceipt, IsASummaryOfTheSaleOnBothRolls)
{
    // 2000 pence tendered for 1250 gives the 750 of change.
    const PaidSale sale = test::slipSale(1250, 2000, 750, "#1042", PosPaymentMethod::cash);
    for (const auto& [width, columns] : kWidths) {
        SCOPED_TRACE(columns);
        const Printout slip =
            printed(buildSaleReceipt(sale, "Kestrel Spirits", QString("GB 123 4567 89"), kTime, width), columns);
        // The two rules follow each other directly, as the summary prints no items between them.
        const QStringList expected = QStringList{"Kestrel Spirits", "VAT No. GB 123 4567 89", "", "16/12/2026 14:05",
                                         "Order #1042", QString(columns, '-'), QString(columns, '-'),
                                         row("TOTAL", "12.50", columns), row("Paid by", "Cash", columns),
                                         row("Tendered", "20.00", columns), row("Change", "7.50", columns), "",
                                         "Thank you"}
            + kCut;
        EXPECT_EQ(shown(slip.texts()), shown(expected));

        const fakes::PrintedLine title = slip.lines.at(0);
        EXPECT_TRUE(title.centred && title.doubleWidth && title.doubleHeight && !title.bold);
        const fakes::PrintedLine total = slip.lines.at(7);
        EXPECT_TRUE(total.bold && total.doubleHeight && !total.doubleWidth && !total.centred);
        const fakes::PrintedLine paidBy = slip.lines.at(8);
        EXPECT_FALSE(paidBy.bold || paidBy.doubleHeight) << "size and weight are back to normal";
        EXPECT_TRUE(slip.find("Thank you")->centred);
    }
}

TEST(SaleReceipt, LeavesOutWhatTheSaleDoesNotHave)
{
    // The method of payment decides before the amounts do. A card sale holding 50 pence of change
    // prints neither Tendered nor Change, while exact cash prints Tendered but no Change of nil.
    const struct {
        const char* name;
        PaidSale sale;
        // A number that is present but empty must act like no number at all, so both forms have a
        // row.
        std::optional<QString> vatNumber;
        QStringList absent;
        // Text that must still be there, so that a slip which lost more than the absent text does
        // not pass.
        QStringList present;
    } rows[] = {
        {"card sale with a change value", test::slipSale(1250, 0, 50, "#1", PosPaymentMethod::externalCard), "GB1",
            {"Tendered", "Change"}, {"Paid by"}},
        {"exact cash", test::slipSale(1250, 1250, 0, "#1", PosPaymentMethod::cash), "GB1", {"Change"}, {"Tendered"}},
        {"no order name", test::slipSale(1250, 0, 0, "", PosPaymentMethod::externalCard), "GB1", {"Order"}, {"VAT No."}},
        {"empty VAT number", test::slipSale(1250, 0, 0, "#1", PosPaymentMethod::externalCard), QString(), {"VAT No."}, {"Order #1"}},
        {"no VAT number", test::slipSale(1250, 0, 0, "#1", PosPaymentMethod::externalCard), std::nullopt, {"VAT No."}, {"Order #1"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString slip =
            printed(buildSaleReceipt(r.sale, "Kestrel", r.vatNumber, kTime, ReceiptWidth::mm80), 48).texts().join('\n');
        for (const QString& text : r.absent)
            EXPECT_FALSE(slip.contains(text)) << text.toStdString();
        for (const QString& text : r.present)
            EXPECT_TRUE(slip.contains(text)) << text.toStdString();
    }
}

TEST(ShopTitle, IsAsLargeAsFitsOnOneLine)
{
    // Double width takes two columns a character: 24 characters fill 48 columns, while 25 would
    // need 50 and fall back to double height alone. From 49 characters the name no longer fits on
    // one line even at single width, so it wraps in normal size and bold. On 58 mm the same steps
    // come after 16 and 32.
    const struct {
        int length;
        ReceiptWidth width;
        bool doubleWidth, doubleHeight, bold;
        int lines;
    } rows[] = {
        {24, ReceiptWidth::mm80, true, true, false, 1},
        {25, ReceiptWidth::mm80, false, true, false, 1},
        {48, ReceiptWidth::mm80, false, true, false, 1},
        {49, ReceiptWidth::mm80, false, false, true, 2},
        {16, ReceiptWidth::mm58, true, true, false, 1},
        {17, ReceiptWidth::mm58, false, true, false, 1},
        {33, ReceiptWidth::mm58, false, false, true, 2},
    };
    for (const auto& r : rows) {
        const int columns = charsPerLine(r.width);
        SCOPED_TRACE(QString("%1 characters on %2 columns").arg(r.length).arg(columns).toStdString());
        // Words of four letters, so a wrapped title breaks between them.
        QString name = QString("Malt ").repeated(r.length / 5 + 1).left(r.length);
        // A length divisible by five, here 25, would end in a blank. An x in its place keeps the
        // length and leaves no blank at the end to be lost in printing.
        if (name.endsWith(' '))
            name[name.size() - 1] = 'x';
        // The title does not depend on the sale, so an empty one will do. Both layouts are held to
        // the same sizes.
        for (const QByteArray& bytes : {buildSaleReceipt({}, name, std::nullopt, kTime, r.width),
                 buildGiftCardReceipt(test::giftCardSale("ABCD", 100), name, kTime, r.width)}) {
            const Printout printout = printed(bytes, columns);
            const QStringList title = printout.texts().mid(0, r.lines);
            // A line break stands for one blank between words, so joining the lines with a blank
            // must give back the whole name.
            EXPECT_EQ(title.join(' '), name);
            for (int i = 0; i < r.lines; ++i) {
                const fakes::PrintedLine& line = printout.lines.at(i);
                EXPECT_EQ(line.doubleWidth, r.doubleWidth);
                EXPECT_EQ(line.doubleHeight, r.doubleHeight);
                EXPECT_EQ(line.bold, r.bold);
                EXPECT_TRUE(line.centred);
            }
            // Emphasis has to be switched off after the title, or it would run on into the next
            // line.
            EXPECT_FALSE(printout.lines.at(r.lines).bold || printout.lines.at(r.lines).doubleHeight);
        }
    }
}

TEST(GiftCardReceipt, CarriesTheValueAndTheWholeCodeInGroupsOfFour)
{
    // The code's own blanks are uneven and must be dropped before it is grouped: 4, 6 and 6
    // characters become four groups of four.
    const PaidSale card = test::giftCardSale("abcd efghij  klmnop", 2500, QString("Ada Lovelace"));
    const struct {
        ReceiptWidth width;
        int columns;
        // Four groups take 19 characters. Double width leaves 24 columns on the wide roll, which
        // is enough, but 16 on the narrow one, where three groups take 14 and the fourth moves to
        // the next line.
        QStringList code;
    } rows[] = {
        {ReceiptWidth::mm80, 48, {"abcd efgh ijkl mnop"}},
        // Half the columns at double width: the groups wrap whole.
        {ReceiptWidth::mm58, 32, {"abcd efgh ijkl", "mnop"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.columns);
        const Printout printout = printed(buildGiftCardReceipt(card, "Kestrel Spirits", kTime, r.width), r.columns);
        // The closing sentence is wrapped here by wrapText too, so this checks its place on the
        // receipt and not how lines are broken.
        const QStringList expected = QStringList{"Kestrel Spirits", "", "GIFT CARD", QString(r.columns, '='), "",
                                         "25.00", "", "Redemption code"}
            + r.code + QStringList{"", "Issued 16/12/2026 14:05", "", "For Ada Lovelace", ""}
            + wrapText("Present this card in shop or enter the code online.", r.columns) + kCut;
        EXPECT_EQ(shown(printout.texts()), shown(expected));
        const fakes::PrintedLine* value = printout.find("25.00");
        EXPECT_TRUE(value->doubleWidth && value->doubleHeight);
        const fakes::PrintedLine* code = printout.find(r.code.first());
        EXPECT_TRUE(code->doubleWidth && !code->doubleHeight);
        EXPECT_FALSE(printout.find("Issued 16/12/2026 14:05")->centred);
    }

    const QStringList withoutRecipient =
        printed(buildGiftCardReceipt(test::giftCardSale("ABCD", 100), "K", kTime, ReceiptWidth::mm80), 48).texts();
    // Without a recipient the blank line of that section goes as well, leaving one blank before
    // the sentence. Its first line stops at 43 characters because "online." would bring it to 51.
    EXPECT_EQ(withoutRecipient.mid(withoutRecipient.indexOf("Issued 16/12/2026 14:05") + 1, 2),
        (QStringList{"", "Present this card in shop or enter the code"}));
}

PosSettlement settlementDay()
{
    PosSettlement day;
    day.date = "2026-12-16";
    day.cashSalesPence = 12345;
    day.cardSalesPence = 45600;
    day.giftCardSalesPence = 5000;
    day.tipsPence = 300;
    day.transactionCount = 17;
    day.stripeFeesPence = 684;
    // Card sales of 45600 less fees of 684, so the settlement rows agree with each other.
    day.netCardPayoutPence = 44916;
    day.expectedPayoutDate = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    return day;
}

TEST(SettlementReceipt, ListsTheDaysTakingsCardSettlementAndDrawer)
{
    for (const auto& [width, columns] : kWidths) {
        SCOPED_TRACE(columns);
        const Printout printout =
            printed(buildSettlementReceipt(settlementDay(), "Kestrel Spirits", QString("Sam"), kTime, width), columns);
        // Total is cash and card only: 12345 + 45600 = 57945 pence. Gift cards and tips are listed
        // above it but not added in, and the drawer expects the cash takings alone.
        const QStringList expected = QStringList{"Kestrel Spirits", "END OF DAY", "2026-12-16", QString(columns, '='),
                                         "Printed 16/12/2026 14:05", "By Sam", "", "TAKINGS",
                                         row("Cash", "123.45", columns), row("Card", "456.00", columns),
                                         row("Gift cards sold", "50.00", columns), row("Tips", "3.00", columns),
                                         QString(columns, '-'), row("Total", "579.45", columns),
                                         row("Transactions", "17", columns), "", "CARD SETTLEMENT",
                                         row("Card takings", "456.00", columns), row("Fees", "-6.84", columns),
                                         row("Expected payout", "449.16", columns),
                                         row("Payout due", "18/12/2026", columns), "", "CASH DRAWER",
                                         row("Cash takings", "123.45", columns),
                                         row("Expected in drawer", "123.45", columns), "",
                                         "Counted  ......................", "Signed   ......................"}
            + kCut;
        EXPECT_EQ(shown(printout.texts()), shown(expected));
        const fakes::PrintedLine& name = printout.lines.at(0);
        // The name stays at single width here although its 15 characters would fit doubled, unlike
        // the title of a sale receipt.
        EXPECT_TRUE(name.doubleHeight && !name.doubleWidth && name.centred);
        for (const QString heading : {"TAKINGS", "CARD SETTLEMENT", "CASH DRAWER"})
            EXPECT_TRUE(printout.find(heading)->bold) << heading.toStdString();
        for (const QString label : {"Total", "Expected payout", "Expected in drawer"}) {
            // The two blanks after the label pick out the padded row and not a longer text that
            // begins with the same word. Inside the lambda, printed is the line and hides the
            // function of that name.
            const auto line = std::find_if(printout.lines.begin(), printout.lines.end(),
                [&](const fakes::PrintedLine& printed) { return printed.text.startsWith(label + "  "); });
            // Stops the test when no row is found, since the end iterator must not be dereferenced
            // below.
            ASSERT_NE(line, printout.lines.end()) << label.toStdString();
            EXPECT_TRUE(line->bold) << label.toStdString();
        }
        // The position comes from the expected list, which fits because both lists were compared
        // just before. An ordinary row must not be bold.
        EXPECT_FALSE(printout.lines.at(expected.indexOf(row("Card", "456.00", columns))).bold);
    }
}

TEST(SettlementReceipt, PrintsOnlyTheFiguresTheDayHas)
{
    const auto linesOf = [](const PosSettlement& day, const std::optional<QString>& staff) {
        return printed(buildSettlementReceipt(day, "Kestrel", staff, kTime, ReceiptWidth::mm80), 48).texts();
    };
    // Keeps the first word of each line, so a short label such as "By" is compared as a whole word
    // and not found inside other text.
    const auto labels = [](const QStringList& lines) {
        QStringList firstWords;
        for (const QString& line : lines)
            firstWords.append(line.section(QLatin1Char(' '), 0, 0));
        return firstWords;
    };

    PosSettlement noFees = settlementDay();
    // Without fees the Expected payout row goes too, although the net figure is still set. The
    // payout date does not depend on fees and stays.
    noFees.stripeFeesPence = 0;
    const QStringList withoutFees = linesOf(noFees, std::nullopt);
    EXPECT_TRUE(withoutFees.contains(row("Card takings", "456.00", 48)));
    EXPECT_TRUE(withoutFees.contains(row("Payout due", "18/12/2026", 48)));
    EXPECT_FALSE(labels(withoutFees).contains("Fees"));
    EXPECT_FALSE(withoutFees.join('\n').contains("Expected payout"));
    EXPECT_FALSE(labels(withoutFees).contains("By")) << "no staff name";

    // The date row was still printed above without fees, so its absence now comes from the missing
    // date.
    noFees.expectedPayoutDate.reset();
    EXPECT_FALSE(linesOf(noFees, QString()).join('\n').contains("Payout due"));

    PosSettlement cashOnly;
    cashOnly.date = "2026-12-17";
    cashOnly.cashSalesPence = 4000;
    cashOnly.transactionCount = 2;
    cashOnly.stripeFeesPence = 99; // never shown without card sales
    const QStringList cash = linesOf(cashOnly, QString("Sam"));
    for (const QString text : {"CARD SETTLEMENT", "Card takings", "Fees", "Gift cards sold", "Tips"})
        EXPECT_FALSE(cash.join('\n').contains(text)) << text.toStdString();
    // The takings keep their Card row at 0.00, while the card settlement section is left out
    // whole, along with the rows for gift cards and tips.
    EXPECT_TRUE(cash.contains(row("Card", "0.00", 48)));
    EXPECT_TRUE(cash.contains(row("Total", "40.00", 48)));
    EXPECT_TRUE(cash.contains("By Sam"));
}

TEST(PrinterTestPage, ReportsThePaperWidthAndWrapsTheSampleItemOnBothRolls)
{
    const struct {
        ReceiptWidth width;
        int columns;
        QStringList works;
        // On 58 mm the first line, up to "Year", is exactly 32 characters, so a line that just
        // fits must not be broken. On 80 mm it reaches 43, and "Cask," would make it 49.
        QStringList sample;
    } rows[] = {
        {ReceiptWidth::mm80, 48, {"If you can read this, printing works."},
            {"Sample item: Glenkestrel 18 Year Old Sherry", "Cask, Speyside"}},
        {ReceiptWidth::mm58, 32, {"If you can read this, printing", "works."},
            {"Sample item: Glenkestrel 18 Year", "Old Sherry Cask, Speyside"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.columns);
        const Printout page = printed(buildPrinterTestPage("Kestrel", "192.168.1.50", r.width), r.columns);
        const QStringList expected = QStringList{"PRINTER TEST", "Kestrel", QString(r.columns, '-')} + r.works
            + QStringList{row("Paper width", QString::number(r.columns) + " characters", r.columns),
                                         row("Printer", "192.168.1.50", r.columns),
                                         row("Sample price", QString::fromUtf8("£1,234.56"), r.columns)}
            + r.sample + kCut;
        EXPECT_EQ(shown(page.texts()), shown(expected));
        EXPECT_TRUE(page.lines.at(0).doubleHeight && page.lines.at(0).centred);
    }
}

// The layouts' checks lean on the decoder seeing what a printer would trip over.
TEST(EscPosDecoder, ReportsBytesAPrinterWouldNotUnderstand)
{
    // The text is split before b because a hex escape takes in all hex digits that follow, so
    // \x08b would be read as one number.
    const Printout odd = decodeEscPos(QByteArray::fromHex("1b40") + "a\x1b\x21\x08" + "b\n" + "\x09tail");
    ASSERT_EQ(odd.faults.size(), 4) << shown(odd.faults); // ESC !, its 08, the tab, the tail
    EXPECT_TRUE(odd.faults.first().contains("1b 21 08")) << shown(odd.faults);
    EXPECT_TRUE(odd.faults.last().startsWith("text without a line feed")) << shown(odd.faults);
    EXPECT_FALSE(odd.endsWithCut);
    // E9 is é in Latin-1 but Θ in code page 437, so this line shows which table the decoder uses.
    EXPECT_EQ(decodeEscPos("\x82\x9c\xe9\n").texts(), QStringList{QString::fromUtf8("é£Θ")});
}

TEST(PaperText, MoneyStampsAndCodes)
{
    // 5 pence needs a leading nought to become 0.05, the minus sign goes before the pounds, and
    // thousands are not separated.
    const std::pair<qint64, QString> money[] = {
        {0, "0.00"}, {-150, "-1.50"}, {1234, "12.34"}, {123456, "1234.56"}, {5, "0.05"}};
    for (const auto& [pence, text] : money)
        EXPECT_EQ(paperMoney(pence), text) << pence;

    EXPECT_EQ(paperStamp(QDateTime(QDate(2026, 3, 4), QTime(9, 7))), "04/03/2026 09:07");

    // Blanks are dropped before grouping: " AB CDE FG HI " becomes ABCDEFGHI and then "ABCD EFGH
    // I". A short last group is not padded.
    const std::pair<QString, QString> codes[] = {{"ABCDEFGHIJKLMNOP", "ABCD EFGH IJKL MNOP"},
        {" AB CDE FG HI ", "ABCD EFGH I"}, {"ABC", "ABC"}, {"", ""}};
    for (const auto& [code, spaced] : codes)
        EXPECT_EQ(spacedCode(code), spaced) << code.toStdString();
}

} // namespace
