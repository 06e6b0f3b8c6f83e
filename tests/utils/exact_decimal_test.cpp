/*
 * Checks decimals held as a whole number and a count of places, so that 27.65 is 2765 with 2,
 * through reading, shifting, rounding and printing.
 */
#include "utils/exact_decimal.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ravelin;

namespace {

TEST(ExactDecimal, TextsAndDoublesAreReadAsTheDecimalsTheyShow)
{
    struct Row {
        const char* text;
        std::optional<ExactDecimal> read;
    };
    // A tenth decimal place is rounded into the ninth, and a whole part of ten digits is refused.
    const Row rows[] = {
        {"27.65", ExactDecimal{2765, 2}},
        {" -1.5 ", ExactDecimal{-15, 1}},
        {"007", ExactDecimal{7, 0}},
        {".5", ExactDecimal{5, 1}},
        {"1.0000000005", ExactDecimal{1000000001, 9}},
        {"999999999", ExactDecimal{999999999, 0}},
        {"1000000000", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"\u00A35", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(readExactDecimal(QString::fromUtf8(row.text)), row.read) << row.text;
    EXPECT_EQ(exactDecimalOf(1.1), (ExactDecimal{11, 1}));
    EXPECT_EQ(exactDecimalOf(0.19)->shifted(2).text(), "19");
    EXPECT_EQ(exactDecimalOf(20)->shifted(-2).text(), "0.2");
    EXPECT_EQ(exactDecimalOf(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    // Halves round away from zero: 2.765 to two places is 276.5 hundredths, giving 277, and the
    // negative gives -277.
    EXPECT_EQ((ExactDecimal{2765, 3}).scaledTo(2), 277);
    EXPECT_EQ((ExactDecimal{-2765, 3}).scaledTo(2), -277);
    EXPECT_EQ((ExactDecimal{-150, 2}).text(), "-1.5");
}

} // namespace
