/*
 * Pins the exact bytes the receipt builder produces: single printer commands, text folded to code
 * page 437, label and value rows, and word wrap. Each case makes a fresh builder for one paper
 * width, calls it and compares what build returns, so no state passes between cases. A line holds
 * 48 columns on the 80 mm roll and 32 on the 58 mm roll, and the expected blanks are counted from
 * these.
 */
#include "services/pos/escpos_builder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ravelin;

namespace {

// fromHex skips characters that are not hex digits, so expected bytes can be written with blanks
// between them.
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
        {"bold", [](auto& b) { b.bold(true); b.bold(false); }, hex("1b4501 1b4500")},
        {"left", [](auto& b) { b.align(PosAlign::left); }, hex("1b6100")},
        {"double height", [](auto& b) { b.size(true); }, hex("1d2101")},
        {"double width", [](auto& b) { b.size(false, true); }, hex("1d2110")},
        {"pound", [](auto& b) { b.line(QString::fromUtf8("£1,234.56")); }, hex("9c 31 2c 32 33 34 2e 35 36 0a")},
        // Code page 437 positions, not Latin-1 bytes: E9 would print as a Greek theta.
        {"accented letters", [](auto& b) { b.line(QString::fromUtf8("éÉñüçß")); }, hex("82 90 a4 81 87 e1 0a")},
        {"Latin-1 signs", [](auto& b) { b.line(QString::fromUtf8("°±½¿«»")); }, hex("f8 f1 ab a8 ae af 0a")},
        // One mark for each UTF-16 unit, as the line was measured: two for the glass.
        {"outside code page 437", [](auto& b) { b.line(QString::fromUtf8("€ÀØ→🥃")); }, "??????\n"},
        {"control characters", [](auto& b) { b.line(QString::fromUtf8("a\tb\x1b@\u009bc\x7f")); }, "a?b?@?c?\n"},
        {"line feed inside a line", [](auto& b) { b.line("two\nlines"); }, "two?lines\n"},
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
        // Both sides are compared as spaced hex, so a failure shows control bytes that plain text
        // would hide.
        EXPECT_EQ(builder.build().toHex(' ').toStdString(), row.bytes.toHex(' ').toStdString());
    }
}

TEST(EscPosBuilder, LabelAndValueEndAtTheRightMargin)
{
    const auto printed = [](const QString& label, const QString& value) {
        EscPosBuilder builder(ReceiptWidth::mm58);
        builder.labelValue(label, value);
        return builder.build();
    };
    // 32 columns less 5 for the label and 5 for the value leave 22 blanks.
    EXPECT_EQ(printed("Total", "12.34"), "Total" + QByteArray(22, ' ') + "12.34\n");
    EXPECT_EQ(printed("Label", QString(32, 'v')), QByteArray(32, 'v') + "\n") << "a full-width value prints alone";
    EXPECT_EQ(printed("Label", QString(31, 'v')), " " + QByteArray(31, 'v') + "\n") << "one blank, no label";
    // The value is kept whole and the label gives way: 32 less 4 for "1.00" and 1 for the blank
    // leaves 27 columns.
    EXPECT_EQ(printed(QString(40, 'L'), "1.00"), QByteArray(27, 'L') + " 1.00\n") << "a long label is cut";
    // After folding, the label is 10 characters and the value 5, so 17 blanks follow. Counting
    // UTF-8 bytes instead would give too few, as é, the dash and £ take more than one byte each.
    EXPECT_EQ(printed(QString::fromUtf8("Café – bar"), QString::fromUtf8("£1.00")),
        "Caf" + hex("82") + " - bar" + QByteArray(17, ' ') + hex("9c") + "1.00\n")
        << "folded text is measured, one column a character";

    EscPosBuilder emphasised(ReceiptWidth::mm58);
    // 18 and 7 characters leave 7 blanks. Bold is switched off only after the line feed, so the
    // whole row is emphasised and the next one is not.
    emphasised.labelValue("Expected in drawer", "1234.56", true);
    EXPECT_EQ(emphasised.build().toHex(' '),
        (hex("1b4501") + "Expected in drawer" + QByteArray(7, ' ') + "1234.56\n" + hex("1b4500")).toHex(' '));
}

TEST(EscPosBuilder, LongWordsAreCutAtTheWidthAndJoinedByWhatFollows)
{
    const QString word(70, 'w');
    // 70 letters fill two lines of 32 and leave 6, and the words after them continue on that short
    // line.
    EXPECT_EQ(wrapText(word + " and more", 32),
        (QStringList{QString(32, 'w'), QString(32, 'w'), QString(6, 'w') + " and more"}));
    // A width of 0 gives no room to break at, so the text comes back as one line.
    EXPECT_EQ(wrapText("a b", 0), QStringList{"a b"});
    EXPECT_EQ(wrapText("one  two", 20), QStringList{"one  two"}) << "two blanks stay two";

    EscPosBuilder builder(ReceiptWidth::mm58);
    builder.wrapped(QString(40, 'w'));
    EXPECT_EQ(builder.build(), QByteArray(32, 'w') + "\n" + QByteArray(8, 'w') + "\n") << "wrapped, not cut off";
}

} // namespace
