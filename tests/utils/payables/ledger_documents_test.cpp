/*
 * Checks the line of text that describes a ledger filter and the totals of bank and card lines.
 * Totals are whole pence: money in, money out as a positive figure, and the net of the two.
 */
#include "utils/payables/ledger_documents.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(LedgerDocuments, FilterLine)
{
    EXPECT_EQ(LedgerFilter{}.line(), "All transactions");
    // The parts come in field order, and an unset one leaves no stray separator behind.
    EXPECT_EQ((LedgerFilter{std::nullopt, BankCategory::cashDeposit, QDate(2025, 3, 1), std::nullopt}.line()),
        QStringLiteral("Cash Takings Banked \u00b7 from 01/03/2025"));
    EXPECT_EQ((LedgerFilter{QStringLiteral("Amex"), BankCategory::rent, QDate(2025, 3, 1), QDate(2025, 3, 31)}.line()),
        QStringLiteral("Amex \u00b7 Rent & Rates \u00b7 from 01/03/2025 \u00b7 to 31/03/2025"));
}

TEST(LedgerDocuments, TotalsSumWholePenceOverEveryLine)
{
    // One line in, one out and one of zero, which adds to neither side. The net is 10000 - 3050 =
    // 6950.
    QList<BankLedgerEntry> bank(3);
    bank[0].amount = 100.0;
    bank[1].amount = -30.5;
    bank[2].amount = 0;
    const LedgerTotals bankTotals = LedgerTotals::ofBank(bank);
    EXPECT_EQ(bankTotals.firstPence, 10000);
    EXPECT_EQ(bankTotals.secondPence, 3050);
    EXPECT_EQ(bankTotals.netPence, 6950);

    // The same amounts on card lines must split by sign in the same way as on bank lines.
    QList<CreditCardLedgerEntry> card(3);
    card[0].amount = 100.0;
    card[1].amount = -30.5;
    card[2].amount = 0;
    const LedgerTotals cardTotals = LedgerTotals::ofCard(card);
    EXPECT_EQ(cardTotals.firstPence, 10000);
    EXPECT_EQ(cardTotals.secondPence, 3050);
    EXPECT_EQ(cardTotals.netPence, 6950);

    // Ten lines of 0.10 make exactly a pound, which floating pounds miss.
    const QList<BankLedgerEntry> dimes(10, BankLedgerEntry{.amount = 0.1});
    EXPECT_EQ(LedgerTotals::ofBank(dimes).firstPence, 100);
}

} // namespace
