/*
 * Finds the balance a set of bank statements vouches for, carries it across the ledger lines and
 * picks out statements made redundant by others. anchorBalance supplies the balance and day from
 * which runningBalancesFromAnchor works in both directions.
 */
#include "utils/payables/bank_balance_anchor.h"

#include "utils/pence.h"

#include <algorithm>
#include <cmath>

namespace ravelin {

bool withinStatementTolerance(double gap)
{
    return std::round(std::abs(gap) * 1e6) < kStatementTolerance * 1e6;
}

bool statementReconciles(const StatementTotals& totals, double tolerance)
{
    if (!totals.openingBalance || !totals.closingBalance)
        return false;
    // Opening 100, lines summing to -30 and closing 70 give 0, so the statement adds up.
    return std::abs(*totals.openingBalance - *totals.closingBalance + totals.transactionSum) < tolerance;
}

std::optional<BalanceAnchor> anchorBalance(const QList<StatementTotals>& statements)
{
    // Strictly later, so of statements equal in both dates the first in the list is kept.
    const auto later = [](const StatementTotals& a, const StatementTotals& b) {
        return a.endDate != b.endDate ? a.endDate > b.endDate : a.importDate > b.importDate;
    };
    const StatementTotals* reconciled = nullptr;
    const StatementTotals* stated = nullptr;
    for (const StatementTotals& statement : statements) {
        if (!statement.closingBalance)
            continue;
        if (!stated || later(statement, *stated))
            stated = &statement;
        if (statementReconciles(statement) && (!reconciled || later(statement, *reconciled)))
            reconciled = &statement;
    }
    const StatementTotals* chosen = reconciled ? reconciled : stated;
    if (!chosen)
        return std::nullopt;
    return BalanceAnchor{*chosen->closingBalance, chosen->endDate};
}

QList<double> runningBalancesFromAnchor(const QList<DatedAmount>& lines, const BalanceAnchor& anchor)
{
    // The lines run oldest first: those of the anchor's day and before it come first.
    const QDate anchorDay = anchor.endDate.date();
    // A binary search, which needs the lines sorted by date.
    const qsizetype after = std::partition_point(lines.cbegin(), lines.cend(), [&](const DatedAmount& line) {
        return line.date.date() <= anchorDay;
    }) - lines.cbegin();
    const qint64 anchorPence = pence::fromPounds(anchor.balance);
    QList<double> balances(lines.size());
    qint64 running = anchorPence;
    // The balance is stored before the line's amount is undone. With an anchor of 100 and lines
    // +20 and -5 up to its day, then +10, the balances are 105, 100 and 110.
    for (qsizetype i = after - 1; i >= 0; --i) {
        balances[i] = double(running) / 100.0;
        running = pence::add(running, -pence::fromPounds(lines[i].amount));
    }
    running = anchorPence;
    for (qsizetype i = after; i < lines.size(); ++i) {
        running = pence::add(running, pence::fromPounds(lines[i].amount));
        balances[i] = double(running) / 100.0;
    }
    return balances;
}

bool supersedes(const StatementCoverage& a, const StatementCoverage& b)
{
    if (a.id == b.id || !a.consistent)
        return false;
    if (a.startDate > b.startDate || a.endDate < b.endDate)
        return false;
    // For equal ranges only a consistent statement replaces an inconsistent one, so two statements
    // cannot supersede each other.
    const bool sameRange = a.startDate == b.startDate && a.endDate == b.endDate;
    return !sameRange || !b.consistent;
}

QMap<QString, QString> supersededStatements(const QList<StatementCoverage>& statements)
{
    QMap<QString, QString> superseded;
    for (const StatementCoverage& b : statements) {
        for (const StatementCoverage& a : statements) {
            if (supersedes(a, b)) {
                // The statement recorded here may itself be superseded, so the map can hold
                // chains.
                superseded.insert(b.id, a.id);
                break;
            }
        }
    }
    return superseded;
}

} // namespace ravelin
