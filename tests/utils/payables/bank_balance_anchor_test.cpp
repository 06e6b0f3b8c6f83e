/*
 * Checks the sums that turn bank statements into balances and spending figures. Small builders
 * make the inputs, and most tests walk a table of rows, with SCOPED_TRACE naming the row that
 * fails. The groups follow one path: a statement is tested for adding up, one closing balance is
 * picked as the anchor, and running balances are worked out from that anchor. Two further groups
 * decide which statements a wider one replaces and which ledger lines count as spending. Amounts
 * are compared as exact doubles, so results must land on whole pence.
 */
#include "utils/payables/bank_balance_anchor.h"
#include "utils/payables/bank_spend.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QDateTime anchorDay(int month, int dayOfMonth, int year = 2025)
{
    return QDate(year, month, dayOfMonth).startOfDay();
}

// Parameters run opening, sum, closing, but the aggregate is filled by position with the closing
// balance first. Both date members get the same day, so a test about import order sets importDate
// afterwards.
StatementTotals statementTotals(std::optional<double> opening, double sum, std::optional<double> closing, QDateTime end = anchorDay(1, 31))
{
    return {closing, end, opening, sum, end};
}

TEST(StatementChecks, AStatementAddsUpWithinAPennyOfItsClosingBalance)
{
    // Opening plus sum is held against closing: 100 − 30 against 70.004 is 0.004 out and passes,
    // 70.02 is not. The last row needs the tolerance because 0.1 + 0.2 is 0.30000000000000004 in
    // doubles.
    const struct {
        const char* name;
        StatementTotals statement;
        bool reconciles;
    } rows[] = {
        {"100.00 − 30.00 = 70.00", statementTotals(100, -30, 70), true},
        {"within the tolerance", statementTotals(100, -30, 70.004), true},
        {"two pence out", statementTotals(100, -30, 70.02), false},
        {"a penny out is not within it", statementTotals(100, -30, 70.01), false},
        {"no closing balance", statementTotals(100, -30, std::nullopt), false},
        {"no opening balance", statementTotals(std::nullopt, -30, 70), false},
        {"sums that binary fractions blur", statementTotals(0.1, 0.2, 0.3), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(statementReconciles(row.statement), row.reconciles);
    }
    // The second argument replaces the default tolerance: 70.5 is 0.50 away from 70, which 1.0
    // allows.
    EXPECT_TRUE(statementReconciles(statementTotals(100, -30, 70.5), 1.0));
}

TEST(StatementChecks, TheStatedBalanceIsTheLatestThatAddsUpElseTheLatestStated)
{
    // 400 + 100 meets 500 here. The two short ones miss: 500 + 100 is 600 against 650, and 400 +
    // 50 is 450 against 500.
    const StatementTotals january = statementTotals(400, 100, 500, anchorDay(1, 31));
    const StatementTotals februaryShort = statementTotals(500, 100, 650, anchorDay(2, 28));
    const StatementTotals januaryShort = statementTotals(400, 50, 500, anchorDay(1, 31));
    const StatementTotals noClosing = statementTotals(500, 100, std::nullopt, anchorDay(3, 31));
    const struct {
        const char* name;
        QList<StatementTotals> statements;
        // Empty when no statement in the list has a closing balance, since there is then nothing
        // to anchor on.
        std::optional<BalanceAnchor> anchor;
    } rows[] = {
        {"January adds up, February does not", {january, februaryShort}, BalanceAnchor{500, anchorDay(1, 31)}},
        {"neither adds up", {januaryShort, februaryShort}, BalanceAnchor{650, anchorDay(2, 28)}},
        {"none states a closing balance", {noClosing, statementTotals(1, 1, std::nullopt)}, std::nullopt},
        {"a later one without a closing balance", {january, noClosing}, BalanceAnchor{500, anchorDay(1, 31)}},
        {"no statements", {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(anchorBalance(row.statements), row.anchor);
    }

    // Two statements ending on one day: the later import states the balance.
    StatementTotals earlier = statementTotals(400, 100, 500, anchorDay(1, 31));
    earlier.importDate = anchorDay(2, 1);
    StatementTotals later = statementTotals(310, 200, 510, anchorDay(1, 31));
    later.importDate = anchorDay(2, 3);
    // Both statements add up (400 + 100 = 500, 310 + 200 = 510) and end on one day, so only the
    // import date can decide. Both list orders are tried to show that position does not.
    EXPECT_EQ(anchorBalance({later, earlier})->balance, 510);
    EXPECT_EQ(anchorBalance({earlier, later})->balance, 510);
}

QList<DatedAmount> datedAmounts(const QList<std::pair<QDateTime, double>>& lines)
{
    QList<DatedAmount> out;
    for (const auto& [date, amount] : lines)
        out.append({date, amount});
    return out;
}

TEST(RunningBalances, EachLineRunsFromTheAnchorOfItsStatement)
{
    // The anchor holds after the last line of its day: a line of −50 on 31 January itself ends at
    // 50, and the line before it at 100.
    const BalanceAnchor endOfJanuary{50, anchorDay(1, 31)};
    const struct {
        const char* name;
        QList<DatedAmount> lines;
        BalanceAnchor anchor;
        // One balance per line, in line order, each taken after its line. Back from 50: undoing
        // −20 gives 70, undoing −30 gives 100.
        QList<double> balances;
    } rows[] = {
        {"back from the newest line", datedAmounts({{anchorDay(1, 3), 100}, {anchorDay(1, 4), -30}, {anchorDay(1, 5), -20}}), endOfJanuary,
            {100, 70, 50}},
        {"a single line", datedAmounts({{anchorDay(1, 3), 5}}), BalanceAnchor{12.34, anchorDay(1, 31)}, {12.34}},
        {"no lines", {}, endOfJanuary, {}},
        // A later statement that does not add up: its lines run on from the anchor and do
        // not move the balances before it.
        {"lines after the anchor's day run on from it",
            datedAmounts({{anchorDay(1, 3), 100}, {anchorDay(1, 31), -50}, {anchorDay(2, 2), -10}, {anchorDay(2, 3), 25}}), endOfJanuary,
            {100, 50, 40, 65}},
        {"every line after the anchor's day", datedAmounts({{anchorDay(2, 2), -10}, {anchorDay(2, 3), 25}}), endOfJanuary, {40, 65}},
        {"many pence add up exactly", datedAmounts({{anchorDay(1, 1), 0.1}, {anchorDay(1, 2), 0.1}, {anchorDay(1, 3), 0.1}, {anchorDay(2, 1), 0.1}}),
            BalanceAnchor{0.3, anchorDay(1, 3)}, {0.1, 0.2, 0.3, 0.4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The doubles must match exactly. Plain subtraction would give 0.3 − 0.1 =
        // 0.19999999999999998 instead of 0.2, so the balances have to be kept to whole pence.
        EXPECT_EQ(runningBalancesFromAnchor(row.lines, row.anchor), row.balances);
    }
}

StatementCoverage coverage(const char* id, QDateTime start, QDateTime end, bool consistent = true)
{
    return {consistent, end, QString::fromLatin1(id), start};
}

TEST(SupersededStatements, AConsistentStatementMakesANarrowerOneRedundant)
{
    const StatementCoverage january = coverage("jan", anchorDay(1, 1), anchorDay(1, 31));
    // A consistent statement replaces one whose range lies within its own. For equal ranges the
    // other must be inconsistent, otherwise two good copies would each remove the other. Equal ids
    // never count, even where the dates alone would fit, as with 5 to 20 January.
    const struct {
        const char* name;
        StatementCoverage a;
        StatementCoverage b;
        bool supersedes;
    } rows[] = {
        {"the first half", january, coverage("h1", anchorDay(1, 1), anchorDay(1, 15)), true},
        {"the second part", january, coverage("h2", anchorDay(1, 10), anchorDay(1, 31)), true},
        {"a range across the month", january, coverage("x", anchorDay(12, 15, 2024), anchorDay(1, 15)), false},
        {"the same range, both consistent", january, coverage("jan2", anchorDay(1, 1), anchorDay(1, 31)), false},
        {"the same range, only a consistent", january, coverage("jan2", anchorDay(1, 1), anchorDay(1, 31), false), true},
        {"the same range, only b consistent", coverage("jan2", anchorDay(1, 1), anchorDay(1, 31), false), january, false},
        {"the same range, neither consistent", coverage("jan2", anchorDay(1, 1), anchorDay(1, 31), false),
            coverage("jan3", anchorDay(1, 1), anchorDay(1, 31), false), false},
        {"an inconsistent wider one", coverage("q1", anchorDay(1, 1), anchorDay(3, 31), false), january, false},
        {"itself", january, january, false},
        {"itself listed twice", january, coverage("jan", anchorDay(1, 5), anchorDay(1, 20)), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(supersedes(row.a, row.b), row.supersedes);
    }

    const StatementCoverage quarter = coverage("q1", anchorDay(1, 1), anchorDay(3, 31));
    const StatementCoverage firstHalf = coverage("h1", anchorDay(1, 1), anchorDay(1, 15));
    const StatementCoverage broken = coverage("jan-broken", anchorDay(1, 1), anchorDay(1, 31), false);
    // Maps each replaced id to the id that replaces it. h1 and jan-broken lie within both jan and
    // q1 and are expected under jan. Listing january twice adds nothing.
    EXPECT_EQ(supersededStatements({firstHalf, january, quarter, broken, january}),
        (QMap<QString, QString>{{"h1", "jan"}, {"jan", "q1"}, {"jan-broken", "jan"}}));
    EXPECT_TRUE(supersededStatements({}).isEmpty());
}

BankLedgerEntry spendLine(QDateTime date, double amount, BankCategory category, std::optional<QString> custom = std::nullopt)
{
    BankLedgerEntry line;
    line.date = date;
    line.amount = amount;
    line.categoryId = category;
    line.customCategoryId = custom;
    return line;
}

TEST(RealSpend, DebitsSinceTheStartLessCardRepaymentsLoansAndBankedTakings)
{
    const QDateTime april = anchorDay(4, 1);
    const QList<BankLedgerEntry> sinceApril = {spendLine(anchorDay(4, 2), -50, BankCategory::utilities),
        spendLine(anchorDay(4, 3), -200, BankCategory::creditCardPayment), spendLine(anchorDay(4, 4), -1000, BankCategory::directorsLoan),
        spendLine(anchorDay(4, 5), 300, BankCategory::shopifyPayout), spendLine(anchorDay(5, 20), -20, BankCategory::uncategorised)};
    // Only 50 + 20 counts. The payout of 300 is money in and does not reduce the total.
    EXPECT_EQ(realSpendSince(sinceApril, april), 70);
    ASSERT_TRUE(spendPeriod(sinceApril, april));
    EXPECT_EQ(*spendPeriod(sinceApril, april), (SpendPeriod{april, anchorDay(5, 20)}));

    // A separate copy moved back a year, so every line falls before the start: the spend is zero
    // and there is no period.
    QList<BankLedgerEntry> beforeApril = sinceApril;
    for (BankLedgerEntry& line : beforeApril)
        line.date = line.date.addYears(-1);
    EXPECT_EQ(realSpendSince(beforeApril, april), 0);
    EXPECT_FALSE(spendPeriod(beforeApril, april));

    // A custom category counts under its category, banked takings do not, the start day counts.
    const QList<BankLedgerEntry> more = {spendLine(april, -0.1, BankCategory::other, "c1"),
        spendLine(anchorDay(4, 2), -0.2, BankCategory::other), spendLine(anchorDay(4, 3), -40, BankCategory::cashDeposit),
        spendLine(april.addSecs(-1), -5, BankCategory::rent)};
    // Leaves 0.10 + 0.20: the rent line falls one second before the start. Exact equality with 0.3
    // needs a sum kept in pence.
    EXPECT_EQ(realSpendSince(more, april), 0.3);
}

} // namespace
