/*
 * Holds the latest statement's closing balance against the ledger: bankReconciliation gathers the
 * figures once, and the methods compare them when asked.
 */
#include "utils/payables/bank_reconciliation.h"

#include "utils/payables/bank_balance_anchor.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

std::optional<double> BankReconciliation::variance() const
{
    const std::optional<double> stated = statementBalance();
    if (!stated || !ledgerBalance)
        return std::nullopt;
    return *ledgerBalance - *stated;
}

bool BankReconciliation::reconciled() const
{
    const std::optional<double> gap = variance();
    return gap && withinStatementTolerance(*gap);
}

bool BankReconciliation::ledgerRunsOn() const
{
    // Compared after conversion to pence, so tiny differences between doubles do not count as
    // later lines.
    return ledgerBalance && currentBalance && pence::fromPounds(*ledgerBalance) != pence::fromPounds(*currentBalance);
}

BankReconciliation bankReconciliation(
    const QList<BankStatement>& statements, const BalancedLedger& ledger, std::optional<double> currentBalance)
{
    BankReconciliation figures;
    figures.currentBalance = currentBalance;
    // Statements without a closing balance go first, so latest() cannot land on one with nothing
    // to compare.
    for (const BankStatement& statement : statements) {
        if (statement.closingBalance)
            figures.statements.append(statement);
    }
    // latest() takes the first entry, so this order picks the statement; when both dates tie, the
    // given order stands.
    std::stable_sort(figures.statements.begin(), figures.statements.end(), [](const BankStatement& a, const BankStatement& b) {
        return a.endDate != b.endDate ? a.endDate > b.endDate : a.importDate > b.importDate;
    });
    if (figures.latest() && !ledger.isEmpty())
        figures.ledgerBalance = ledger.balanceThrough(figures.latest()->endDate.date());
    else
        figures.ledgerBalance = currentBalance;
    return figures;
}

} // namespace ravelin
