#include "utils/money_text.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(MoneyText, TotalsGroupThousandsAndOtherAmountsDoNot)
{
    struct Row {
        qint64 pence;
        const char* total;
        const char* pounds;
        const char* decimals;
    };
    const Row rows[] = {
        {0, "£0.00", "£0.00", "0.00"},
        {5, "£0.05", "£0.05", "0.05"},
        {123456, "£1,234.56", "£1234.56", "1234.56"},
        {100000000, "£1,000,000.00", "£1000000.00", "1000000.00"},
        {-250, "£-2.50", "£-2.50", "-2.50"},
        {-5, "£-0.05", "£-0.05", "-0.05"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(money::total(row.pence), row.total) << row.pence;
        EXPECT_EQ(money::pounds(row.pence), row.pounds) << row.pence;
        EXPECT_EQ(money::decimals(row.pence), row.decimals) << row.pence;
    }
    EXPECT_EQ(money::takenOff("£5.00"), "\u2212£5.00");
    EXPECT_EQ(money::plainNumber(10), "10");
    EXPECT_EQ(money::plainNumber(12.5), "12.5");
}
