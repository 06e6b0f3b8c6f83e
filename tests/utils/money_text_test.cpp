/*
 * Checks how amounts become text: whole pence as 64-bit integers, and plain doubles. The forms
 * differ in grouping, in where the minus sign stands and in rounding to whole pounds, and several
 * tables run the same amounts through more than one form to pin those differences.
 */
#include "utils/money_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ravelin;

TEST(MoneyText, TotalsGroupThousandsAndOtherAmountsDoNot)
{
    struct Row {
        qint64 pence;
        const char* total;
        const char* pounds;
        const char* decimals;
    };
    // For -5 the whole pounds are 0, which carries no sign, so the minus has to come from the
    // pence. The smallest qint64 has no positive counterpart in the type, so simply negating it
    // would overflow.
    const Row rows[] = {
        {0, "£0.00", "£0.00", "0.00"},
        {5, "£0.05", "£0.05", "0.05"},
        {123456, "£1,234.56", "£1234.56", "1234.56"},
        {100000000, "£1,000,000.00", "£1000000.00", "1000000.00"},
        {-250, "£-2.50", "£-2.50", "-2.50"},
        {-5, "£-0.05", "£-0.05", "-0.05"},
        {std::numeric_limits<qint64>::max(), "£92,233,720,368,547,758.07", "£92233720368547758.07", "92233720368547758.07"},
        {std::numeric_limits<qint64>::min(), "£-92,233,720,368,547,758.08", "£-92233720368547758.08", "-92233720368547758.08"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(money::total(row.pence), row.total) << row.pence;
        EXPECT_EQ(money::pounds(row.pence), row.pounds) << row.pence;
        EXPECT_EQ(money::decimals(row.pence), row.decimals) << row.pence;
    }
    // takenOff puts the sign U+2212, not a hyphen, before text that is already formatted.
    EXPECT_EQ(money::takenOff("£5.00"), "\u2212£5.00");
    EXPECT_EQ(money::plainNumber(10), "10");
    EXPECT_EQ(money::plainNumber(12.5), "12.5");
}

TEST(MoneyText, DocumentFormsSignTheRoundedAmount)
{
    struct Row {
        qint64 pence;
        const char* grouped;
        const char* signedGrouped;
        const char* pounds;
        const char* wholeGrouped;
    };
    // Here the minus goes before the pound sign, except in pounds(). Whole pounds round halves
    // away from zero, so -£12.50 gives -£13, and the sign follows the rounded amount: -1 penny
    // becomes £0 without a minus. Zero takes a plus in the signed form.
    const Row rows[] = {
        {123450, "£1,234.50", "+£1,234.50", "£1234.50", "£1,235"},
        {-123450, "-£1,234.50", "-£1,234.50", "£-1234.50", "-£1,235"},
        {-1250, "-£12.50", "-£12.50", "£-12.50", "-£13"},
        {0, "£0.00", "+£0.00", "£0.00", "£0"},
        {-1, "-£0.01", "-£0.01", "£-0.01", "£0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(money::grouped(row.pence), row.grouped) << row.pence;
        EXPECT_EQ(money::signedGrouped(row.pence), row.signedGrouped) << row.pence;
        EXPECT_EQ(money::pounds(row.pence), row.pounds) << row.pence;
        EXPECT_EQ(money::wholeGrouped(row.pence), row.wholeGrouped) << row.pence;
    }
}

TEST(MoneyText, FixedDecimalsRoundHalfAwayAndNeverShowMinusZero)
{
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    // 0.125 is exact in binary, a true half, and goes up to 0.13 where rounding to even would give
    // 0.12. Values that round to zero lose their minus, and not-a-number reads as zero.
    const Row rows[] = {
        {-5, 2, "-5.00"},
        {40, 1, "40.0"},
        {-0.004, 2, "0.00"},
        {-0.04, 1, "0.0"},
        {0.125, 2, "0.13"},
        {-12.345, 2, "-12.35"},
        {1234567.891, 2, "1234567.89"},
        {7, 0, "7"},
        {std::nan(""), 2, "0.00"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(money::fixed(row.value, row.decimals), row.text) << row.value;
}

TEST(MoneyText, WholeTotalsRoundToThePoundAndGroup)
{
    // The turning point is 50 pence: 123449 stays at £1,234 and 123450 becomes £1,235.
    const std::pair<qint64, const char*> rows[] = {{0, "£0"}, {49, "£0"}, {-49, "£0"}, {50, "£1"}, {123450, "£1,235"},
        {123449, "£1,234"}, {-123450, "-£1,235"}, {100000000, "£1,000,000"}};
    for (const auto& [pence, text] : rows)
        EXPECT_EQ(money::wholeTotal(pence), text) << pence;
}
