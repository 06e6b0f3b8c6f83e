/*
 * Compares the ASCII shortcut and the general lowering with QString::toLower(), which sets the
 * expected result for both.
 */
#include "utils/ascii_lowered.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(AsciiLowered, LowersAsQtDoesAndLeavesTextBeyondAsciiToQt)
{
    const struct {
        QString text;
        // False means that asciiLowered() gives no value at all; lowerCased() must still answer as
        // Qt does. The null text counts as ASCII.
        bool ascii;
    } rows[] = {
        {QStringLiteral("Kestrel WINES 12 Ltd"), true},
        {QStringLiteral("@[\\]^_`{|}~ AZaz09"), true}, // either side of the capitals and of the small letters
        {QString(), true},
        {QStringLiteral("\u00C9COLE Caf\u00E9"), false},
        {QStringLiteral("\u0130STANBUL \u03A3\u039F\u03A6\u0399\u0391"), false}, // dotted capital I, Greek capitals
    };
    for (const auto& row : rows) {
        EXPECT_EQ(asciiLowered(row.text).has_value(), row.ascii) << row.text.toStdString();
        if (row.ascii) {
            EXPECT_EQ(*asciiLowered(row.text), row.text.toLower()) << row.text.toStdString();
        }
        EXPECT_EQ(lowerCased(row.text), row.text.toLower()) << row.text.toStdString();
    }
}

} // namespace
