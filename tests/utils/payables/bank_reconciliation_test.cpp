/*
 * Checks how the books are held against the bank's statements. Each case builds statements and a
 * ledger whose balances start from a base in pence, then reads the figures that bankReconciliation
 * returns. The statement used is the latest one that states a closing balance, and the ledger's
 * balance is read on that statement's last day. Figures that lack an input must come back as none
 * and never as zero.
 */
#include "utils/payables/bank_reconciliation.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;

namespace {

// Uses the first moment of the day, which is valid even where a clock change removes midnight.
QDateTime reconDay(int month, int day) { return QDate(2025, month, day).startOfDay(); }

// The import date defaults to one shared day, so it matters only in cases that set it. Either
// balance may be none, as a statement need not state one.
BankStatement reconStatement(const QString& id, QDateTime start, QDateTime end, std::optional<double> opening,
    std::optional<double> closing, QDateTime imported = reconDay(7, 1))
{
    BankStatement made;
    made.id = id;
    made.startDate = start;
    made.endDate = end;
    made.openingBalance = opening;
    made.closingBalance = closing;
    made.importDate = imported;
    return made;
}

BankLedgerEntry reconLine(const QString& id, QDateTime date, double amount)
{
    BankLedgerEntry made;
    made.id = id;
    made.date = date;
    made.amount = amount;
    return made;
}

// The ledger of the lines with balances starting from the base.
BalancedLedger reconLedger(const QList<BankLedgerEntry>& lines, qint64 basePence)
{
    // The base is the balance before the first line: 10000 with a single line of 50 gives 150.00
    // after it.
    return {std::make_shared<const LedgerTimeline>(lines), basePence};
}

TEST(BankReconciliation, TheVarianceIsWithinAPennyEitherWayOrItIsNot)
{
    // The ledger reaches 150.00 on the statement's last day; the statement states 150 + the gap.
    const QList<BankLedgerEntry> lines{reconLine("a", reconDay(5, 10), 50)};
    // The limit itself is outside: 0.0099 reconciles and 0.01 does not. In doubles, 150.01 - 150
    // comes out a hair below 0.01, so a bare less-than comparison of the raw difference would let
    // both penny rows through.
    const struct {
        const char* name;
        double gap;
        bool reconciled;
    } rows[] = {
        {"equal", 0, true},
        {"0.0099 over", 0.0099, true},
        {"0.0099 under", -0.0099, true},
        {"0.01 over", 0.01, false},
        {"0.01 under", -0.01, false},
        {"far out", 30, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BankReconciliation figures
            = bankReconciliation({reconStatement("s", reconDay(5, 1), reconDay(5, 31), 100, 150 + row.gap)}, reconLedger(lines, 10000), 150);
        ASSERT_TRUE(figures.variance().has_value());
        // The variance is the ledger less the statement, so a statement 30 over gives -30. It is
        // compared with a small tolerance because the subtraction is done in doubles.
        EXPECT_NEAR(*figures.variance(), -row.gap, 1e-9);
        EXPECT_EQ(figures.reconciled(), row.reconciled);
    }
}

TEST(BankReconciliation, TheLatestStatementWithAClosingBalanceIsHeldAgainstTheLedgerOnItsLastDay)
{
    const BankStatement april = reconStatement("april", reconDay(4, 1), reconDay(4, 30), 100, 200);
    const BankStatement may = reconStatement("may", reconDay(5, 1), reconDay(5, 31), 200, 260);
    const BankStatement juneNoClosing = reconStatement("june", reconDay(6, 1), reconDay(6, 30), 260, std::nullopt, reconDay(7, 2));
    const BankStatement mayAgain = reconStatement("may-again", reconDay(5, 1), reconDay(5, 31), 200, 265, reconDay(7, 3));
    // The lines from 100 at the start of April: 200 after April, 250 after May, 230 after June.
    const QList<BankLedgerEntry> lines{
        reconLine("a", reconDay(4, 10), 100), reconLine("m", reconDay(5, 10), 50), reconLine("j", reconDay(6, 10), -20)};
    const BalancedLedger ledger = reconLedger(lines, 10000);

    // The statements are passed out of date order, so the result has to sort them. June is dropped
    // for want of a closing balance, which leaves May and then April.
    const BankReconciliation figures = bankReconciliation({april, juneNoClosing, may}, ledger, 230);
    // Asserted and not just expected, as the next line dereferences the pointer.
    ASSERT_NE(figures.latest(), nullptr);
    EXPECT_EQ(figures.latest()->id, "may") << "the newest import states no closing balance";
    EXPECT_EQ(figures.statements.size(), 2);
    EXPECT_EQ(figures.statements[1].id, "april");
    EXPECT_EQ(figures.statementBalance(), 260);
    EXPECT_EQ(figures.ledgerBalance, 250) << "June's line is after the statement";
    // 250 in the ledger less 260 on the statement. The current balance of 230 passed in is not
    // used, since lines run past the statement's end.
    EXPECT_DOUBLE_EQ(*figures.variance(), -10);
    EXPECT_FALSE(figures.reconciled());
    EXPECT_TRUE(figures.ledgerRunsOn());

    // Both end on 31 May. The first was imported on 1 July and the second on 3 July, and the
    // import date breaks the tie.
    const BankReconciliation later = bankReconciliation({may, mayAgain}, ledger, 230);
    EXPECT_EQ(later.latest()->id, "may-again") << "of two ending on one day, the one imported last";

    // With only April's line, the ledger stands at 100 + 100 = 200 on 30 April, which is the
    // closing balance, and no line follows the statement.
    const BankReconciliation throughJune = bankReconciliation({april}, reconLedger({lines[0]}, 10000), 200);
    EXPECT_TRUE(throughJune.reconciled());
    EXPECT_FALSE(throughJune.ledgerRunsOn());
}

TEST(BankReconciliation, WithoutStatementsOrLinesTheFiguresThatCannotBeWorkedOutAreNone)
{
    // With no statement, the ledger's balance falls back to the current balance given as the last
    // argument. Here that is none, so it stays none although the base is 0.
    const BankReconciliation nothing = bankReconciliation({}, reconLedger({}, 0), std::nullopt);
    EXPECT_EQ(nothing.latest(), nullptr);
    EXPECT_EQ(nothing.ledgerBalance, std::nullopt);
    EXPECT_EQ(nothing.variance(), std::nullopt);
    EXPECT_FALSE(nothing.reconciled());

    // A statement without a closing balance counts as no statement at all, even though it has an
    // opening one.
    const BankReconciliation noClosing
        = bankReconciliation({reconStatement("s", reconDay(5, 1), reconDay(5, 31), 100, std::nullopt)}, reconLedger({}, 10000), std::nullopt);
    EXPECT_TRUE(noClosing.statements.isEmpty());
    EXPECT_EQ(noClosing.variance(), std::nullopt);

    // No lines, a stated balance: the ledger's balance is the current one, the stated.
    const BankReconciliation noLines
        = bankReconciliation({reconStatement("s", reconDay(5, 1), reconDay(5, 31), 100, 150)}, reconLedger({}, 15000), 150);
    EXPECT_EQ(noLines.ledgerBalance, 150);
    EXPECT_TRUE(noLines.reconciled());

    // Lines without a statement still give a ledger balance, the current 5, but there is nothing
    // to compare it with, so the variance is none.
    const BankReconciliation linesOnly = bankReconciliation({}, reconLedger({reconLine("a", reconDay(5, 1), 5)}, 0), 5);
    EXPECT_EQ(linesOnly.ledgerBalance, 5);
    EXPECT_EQ(linesOnly.variance(), std::nullopt);
}

} // namespace
