#include "utils/payables/bank_balance_anchor.h"

#include "utils/pence.h"

#include <cmath>
#include <vector>

namespace ravelin {

bool statementReconciles(const StatementTotals& totals, double tolerance)
{
    if (!totals.openingBalance || !totals.closingBalance)
        return false;
    return std::abs(*totals.openingBalance - *totals.closingBalance + totals.transactionSum) < tolerance;
}

std::optional<BalanceAnchor> anchorBalance(const QList<StatementTotals>& statements)
{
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
    const QDate anchorDay = anchor.endDate.date();
    qsizetype anchored = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].date.date() <= anchorDay)
            anchored = i;
    }
    std::vector<qint64> pence(size_t(lines.size()));
    const qint64 anchorPence = pence::fromPounds(anchor.balance);
    if (anchored >= 0) {
        pence[size_t(anchored)] = anchorPence;
        for (qsizetype i = anchored - 1; i >= 0; --i)
            pence[size_t(i)] = pence::add(pence[size_t(i + 1)], -pence::fromPounds(lines[i + 1].amount));
    }
    qint64 previous = anchorPence;
    for (qsizetype i = anchored + 1; i < lines.size(); ++i) {
        previous = pence::add(previous, pence::fromPounds(lines[i].amount));
        pence[size_t(i)] = previous;
    }
    QList<double> balances;
    balances.reserve(lines.size());
    for (const qint64 p : pence)
        balances.append(double(p) / 100.0);
    return balances;
}

bool supersedes(const StatementCoverage& a, const StatementCoverage& b)
{
    if (a.id == b.id || !a.consistent)
        return false;
    if (a.startDate > b.startDate || a.endDate < b.endDate)
        return false;
    const bool sameRange = a.startDate == b.startDate && a.endDate == b.endDate;
    return !sameRange || !b.consistent;
}

QMap<QString, QString> supersededStatements(const QList<StatementCoverage>& statements)
{
    QMap<QString, QString> superseded;
    for (const StatementCoverage& b : statements) {
        for (const StatementCoverage& a : statements) {
            if (supersedes(a, b)) {
                superseded.insert(b.id, a.id);
                break;
            }
        }
    }
    return superseded;
}

} // namespace ravelin
