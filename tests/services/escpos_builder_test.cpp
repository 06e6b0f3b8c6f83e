/*
 * Checks the exact bytes the receipt builder produces, and a whole page laid out with it, against
 * literal byte strings. A fresh builder is made for a roll width, takes one or two operations and
 * gives its bytes through build(). The expected columns are 48 on the 80 mm roll and 32 on the 58
 * mm roll, and the last test looks for pieces of one page on both.
 */
#include "services/escpos_builder.h"
#include "services/receipt_layouts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

TEST(EscPosBuilder, EachOperationAppendsItsBytes)
{
    const struct {
        const char* name;
        std::function<void(EscPosBuilder&)> write;
        QByteArray bytes;
    } rows[] = {
        {"reset", [](auto& b) { b.reset(); }, hex("1b40")},
        {"centre", [](auto& b) { b.align(PosAlign::centre); }, hex("1b6101")},
        {"both sizes", [](auto& b) { b.size(true, true); }, hex("1d2111")},
        {"normal size", [](auto& b) { b.size(); }, hex("1d2100")},
        {"pound, accent, euro", [](auto& b) { b.line(QString::fromUtf8("£1,234.56 é€")); },
            hex("9c") + "1,234.56 " + hex("e9") + "?\n"},
        {"control characters", [](auto& b) { b.line("a\tb"); }, "a?b\n"},
        {"typographic marks", [](auto& b) { b.line(QString::fromUtf8("‘a’ – “b” …")); }, "'a' - \"b\" ...\n"},
        {"rule on 80 mm", [](auto& b) { b.rule(QLatin1Char('=')); }, QByteArray(48, '=') + "\n"},
        {"cut after text", [](auto& b) { b.line("x"); b.cut(); }, "x\n" + hex("0a0a0a0a1d564200")},
        {"drawer", [](auto& b) { b.openDrawer(); }, hex("1b700019fa")},
        {"empty wrapped", [](auto& b) { b.wrapped(""); }, "\n"},
        {"paragraphs", [](auto& b) { b.wrapped("one\n\ntwo"); }, "one\n\ntwo\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EscPosBuilder builder(ReceiptWidth::mm80);
        row.write(builder);
        // Both sides are compared as hex, so a failure shows control bytes that would not print.
        EXPECT_EQ(builder.build().toHex(' '), row.bytes.toHex(' '));
    }
}

TEST(EscPosBuilder, LabelAndValueEndAtTheRightMargin)
{
    const auto printed = [](const QString& label, const QString& value) {
        EscPosBuilder builder(ReceiptWidth::mm58);
        builder.labelValue(label, value);
        return builder.build();
    };
    // On 32 columns the five letters of each side leave 32 - 5 - 5 = 22 blanks.
    EXPECT_EQ(printed("Total", "12.34"), "Total" + QByteArray(22, ' ') + "12.34\n");
    EXPECT_EQ(printed("Label", QString(32, 'v')), QByteArray(32, 'v') + "\n") << "a full-width value prints alone";
    EXPECT_EQ(printed("Label", QString(31, 'v')), " " + QByteArray(31, 'v') + "\n") << "one blank, no label";
    // The value keeps its four columns and one blank, which leaves 27 of the 32 for the label.
    EXPECT_EQ(printed(QString(40, 'L'), "1.00"), QByteArray(27, 'L') + " 1.00\n") << "a long label is cut";
}

TEST(EscPosBuilder, LongWordsAreCutAtTheWidthAndJoinedByWhatFollows)
{
    const QString word(70, 'w');
    // 70 letters split as 32 + 32 + 6, and the last six share their line with the words that
    // follow.
    EXPECT_EQ(wrapText(word + " and more", 32),
        (QStringList{QString(32, 'w'), QString(32, 'w'), QString(6, 'w') + " and more"}));
    // A width of zero gives the text back whole.
    EXPECT_EQ(wrapText("a b", 0), QStringList{"a b"});
}

TEST(PrinterTestPage, ReportsThePaperWidthAndWrapsTheSampleItemOnBothRolls)
{
    for (const auto& [width, columns] : {std::pair{ReceiptWidth::mm80, 48}, std::pair{ReceiptWidth::mm58, 32}}) {
        SCOPED_TRACE(columns);
        const QByteArray page = buildPrinterTestPage("Kestrel", "192.168.1.50", width);
        EXPECT_TRUE(page.startsWith(hex("1b40")));
        EXPECT_TRUE(page.endsWith(hex("0a0a0a0a1d564200")));
        EXPECT_TRUE(page.contains("PRINTER TEST\n"));
        const QByteArray paper = QByteArray::number(columns) + " characters";
        // The label takes 11 columns and "48 characters" 13, so 24 blanks lie between them on the
        // wide roll and 8 on the narrow one.
        EXPECT_TRUE(page.contains("Paper width" + QByteArray(columns - 11 - paper.size(), ' ') + paper + "\n"));
        EXPECT_TRUE(page.contains("192.168.1.50\n"));
        EXPECT_TRUE(page.contains(hex("9c") + "1,234.56\n"));
        // The sample is 58 characters long, more than either roll holds, so it must not appear
        // unbroken.
        EXPECT_FALSE(page.contains("Sample item: Glenkestrel 18 Year Old Sherry Cask, Speyside"));
    }
}

} // namespace
