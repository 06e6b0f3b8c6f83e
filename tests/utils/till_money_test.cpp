/*
 * Checks how whole pence become text for the till, with and without the pound sign and thousands
 * separators.
 */
#include "utils/till_money.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(TillMoney, TotalsGroupThousandsAndOtherAmountsDoNot)
{
    struct Row {
        qint64 pence;
        const char* total;
        const char* pounds;
        const char* decimals;
    };
    // At 123456 pence the comma appears in the total alone. For a negative amount the minus stands
    // after the pound sign.
    const Row rows[] = {
        {0, "£0.00", "£0.00", "0.00"},
        {5, "£0.05", "£0.05", "0.05"},
        {123456, "£1,234.56", "£1234.56", "1234.56"},
        {100000000, "£1,000,000.00", "£1000000.00", "1000000.00"},
        {-250, "£-2.50", "£-2.50", "-2.50"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(till_money::total(row.pence), row.total) << row.pence;
        EXPECT_EQ(till_money::pounds(row.pence), row.pounds) << row.pence;
        EXPECT_EQ(till_money::decimals(row.pence), row.decimals) << row.pence;
    }
    // takenOff works on text that is already formatted and puts U+2212 before it, not a hyphen.
    EXPECT_EQ(till_money::takenOff("£5.00"), "\u2212£5.00");
    EXPECT_EQ(till_money::plainNumber(10), "10");
    EXPECT_EQ(till_money::plainNumber(12.5), "12.5");
}
