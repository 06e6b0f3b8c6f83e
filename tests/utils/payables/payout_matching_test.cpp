/*
 * Checks which bank credits are offered as the arrival of an expected payout and which of them, if
 * any, is chosen beforehand. payoutCandidates filters the ledger and sorts it by closeness, and
 * its result is handed on to preselectedPayout, whose limit is tighter: a line can be offered
 * without being chosen.
 */
#include "utils/payables/payout_matching.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// All lines share one date, so the date cannot decide their order. A settlement id marks a line
// that is already matched to a payout.
BankLedgerEntry payoutCredit(const QString& id, const QString& description, double amount, std::optional<QString> settlement = {})
{
    BankLedgerEntry line;
    line.id = id;
    line.date = QDate(2025, 6, 3).startOfDay();
    line.description = description;
    line.amount = amount;
    line.matchedPosSettlementId = settlement;
    return line;
}

QStringList payoutIds(const QList<BankLedgerEntry>& lines)
{
    QStringList ids;
    for (const BankLedgerEntry& line : lines)
        ids << line.id;
    return ids;
}

// The expected payout of these rows is £250.00.
constexpr qint64 kPayoutExpected = 25000;

TEST(PayoutMatching, ACreditIsACandidateByItsNameOrWithinAPoundOfThePayout)
{
    // A line gets in by name or by amount, but must be a credit and unmatched in either case. The
    // fees line has the right size with the wrong sign, 0.004 rounds to no pence at all, and the
    // last row fits by both name and amount yet is held by another settlement.
    const struct {
        const char* name;
        BankLedgerEntry line;
        bool candidate;
    } rows[] = {
        {"the payout exactly", payoutCredit("a", "BACS CREDIT", 250.00), true},
        {"a pound over", payoutCredit("a", "BACS CREDIT", 251.00), true},
        {"a pound under", payoutCredit("a", "BACS CREDIT", 249.00), true},
        {"a pound and a penny over", payoutCredit("a", "BACS CREDIT", 251.01), false},
        {"a pound and a penny under", payoutCredit("a", "BACS CREDIT", 248.99), false},
        {"STRIPE in capitals, far off", payoutCredit("a", "STRIPE PAYMENTS UK", 12.00), true},
        {"stripe in small letters", payoutCredit("a", "payout from stripe", 999.00), true},
        {"StRiPe mixed", payoutCredit("a", "StRiPe", 1.00), true},
        {"stripe money out", payoutCredit("a", "STRIPE FEES", -250.00), false},
        {"stripe zero", payoutCredit("a", "STRIPE", 0.0), false},
        {"less than half a penny in", payoutCredit("a", "STRIPE", 0.004), false},
        {"already another day's payout", payoutCredit("a", "STRIPE", 250.00, QString("2025-06-01")), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row is offered on its own, so the count is one or nothing.
        EXPECT_EQ(payoutCandidates({row.line}, kPayoutExpected).size(), row.candidate ? 1 : 0);
    }
}

TEST(PayoutMatching, CandidatesComeClosestFirstAndOnlyTheClosestWithinFiftyPenceIsChosen)
{
    // Distances from the payout in pence are 5000, 50, 10, 15000 and 10. "far" and "stripe-low"
    // are well outside a pound and get in by name alone.
    const QList<BankLedgerEntry> ledger{payoutCredit("far", "STRIPE", 300.00), payoutCredit("half", "BACS", 250.50),
        payoutCredit("near", "BACS", 249.90), payoutCredit("stripe-low", "STRIPE", 100.00), payoutCredit("tie", "BACS", 250.10)};
    const QList<BankLedgerEntry> candidates = payoutCandidates(ledger, kPayoutExpected);
    EXPECT_EQ(payoutIds(candidates), (QStringList{"near", "tie", "half", "far", "stripe-low"}))
        << "of two as close, the earlier in the ledger first";
    EXPECT_EQ(preselectedPayout(candidates, kPayoutExpected), "near");

    // All four amounts lie within a pound, so each line is a candidate and only the choice is in
    // question. At 250.51 the distance is 51 pence, one too many.
    const struct {
        const char* name;
        double amount;
        std::optional<QString> chosen;
    } rows[] = {
        {"50p over", 250.50, QString("only")},
        {"50p under", 249.50, QString("only")},
        {"51p over", 250.51, std::nullopt},
        {"51p under", 249.49, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<BankLedgerEntry> one = payoutCandidates({payoutCredit("only", "BACS", row.amount)}, kPayoutExpected);
        ASSERT_EQ(one.size(), 1);
        // Beyond the limit the answer is no id at all, not the nearest line.
        EXPECT_EQ(preselectedPayout(one, kPayoutExpected), row.chosen);
    }
    // With no candidates there is nothing to choose, and that is an ordinary result.
    EXPECT_EQ(preselectedPayout({}, kPayoutExpected), std::nullopt);
}

} // namespace
