#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Which balance the bank states, the running balances that follow from it, whether a
// statement adds up, and which statements a fuller one makes redundant. Pounds in and
// out; the sums are worked in whole pence.
namespace ravelin {

// The balance facts of one statement.
struct StatementTotals {
    std::optional<double> closingBalance;
    // The statement's last day.
    QDateTime endDate;
    std::optional<double> openingBalance;
    // The sum of the ledger lines within the statement's dates.
    double transactionSum = 0;
    // When it was imported: of two statements ending on one day, the later import states
    // the balance.
    QDateTime importDate;

    bool operator==(const StatementTotals&) const = default;
};

// What superseding needs to know of one statement.
struct StatementCoverage {
    bool consistent = false;
    QDateTime endDate;
    QString id;
    QDateTime startDate;

    bool operator==(const StatementCoverage&) const = default;
};

// The balance the bank states, and the last day of the statement that states it: the
// balance after every line of that day.
struct BalanceAnchor {
    double balance = 0;
    QDateTime endDate;

    bool operator==(const BalanceAnchor&) const = default;
};

// One ledger line as the running balances take it.
struct DatedAmount {
    QDateTime date;
    double amount = 0;
};

// How far a statement's figures, or the ledger's balance and the bank's, may differ and
// still agree.
inline constexpr double kStatementTolerance = 0.01;

// Whether a gap in pounds is below the tolerance, compared to a millionth of a pound: a gap
// of a penny worked out on binary fractions (50.01 − 50 is 0.00999…) is a penny, not less.
bool withinStatementTolerance(double gap);

// Whether opening + sum − closing is within the tolerance (strictly); never without
// both balances.
bool statementReconciles(const StatementTotals& totals, double tolerance = 0.01);

// The closing balance of the latest statement (by end date, then import) among those
// that reconcile, or among all that state one when none does; none when none states one.
std::optional<BalanceAnchor> anchorBalance(const QList<StatementTotals>& statements);

// The balance after each line, oldest first: the last line dated on or before the
// anchor's day has the anchor's balance, the lines before it run back from it and the
// lines after it run on from it, so that lines newer than the statement that states
// the balance do not move the balances before them.
QList<double> runningBalancesFromAnchor(const QList<DatedAmount>& lines, const BalanceAnchor& anchor);

// Whether a makes b redundant: they differ, a adds up, a's range covers b's, and with
// the same range b does not add up.
bool supersedes(const StatementCoverage& a, const StatementCoverage& b);

// Each superseded statement's id mapped to the first statement of the list that
// supersedes it.
QMap<QString, QString> supersededStatements(const QList<StatementCoverage>& statements);

} // namespace ravelin
