/*
 * Compares the text of money and count cells with what a reader should see, including the dash for
 * a value that is not there.
 */
#include "utils/suppliers/accounts_cells.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(AccountsCells, MoneyRoundsHalvesAwayBracketsLossesAndNamesOtherCurrencies)
{
    // The brackets follow the sign before rounding, so -0.4 shows as a bracketed 0. Halves go away
    // from zero, -2.5 to 3, and 1e300 is held at 2 to the power 53.
    const struct {
        std::optional<double> amount;
        const char* currency;
        QString shown;
    } rows[] = {
        {999.5, "GBP", QStringLiteral("\u00A31,000")},
        {-12.4, "GBP", QStringLiteral("(\u00A312)")},
        {-0.4, "GBP", QStringLiteral("(\u00A30)")},
        {-2.5, "GBP", QStringLiteral("(\u00A33)")},
        {1234567.0, "GBP", QStringLiteral("\u00A31,234,567")},
        {250.0, "EUR", QStringLiteral("EUR 250")},
        {std::nullopt, "GBP", QStringLiteral("\u2014")},
        {1e300, "GBP", QStringLiteral("\u00A39,007,199,254,740,992")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(accountsMoneyCell(row.amount, QString::fromLatin1(row.currency)), row.shown) << row.shown.toStdString();
    EXPECT_EQ(accountsCountCell(12345), QStringLiteral("12,345"));
    EXPECT_EQ(accountsCountCell(std::nullopt), QStringLiteral("\u2014"));
}
