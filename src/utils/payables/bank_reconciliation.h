#pragma once

#include "models/payables/bank_statement.h"
#include "utils/payables/ledger_timeline.h"

#include <QList>

#include <optional>

namespace ravelin {

// The last statement's closing balance against the ledger's balance on the statement's
// last day. The ledger's balances run from the balance the bank states (its anchor), so
// they are held against the statement at its own end date: lines dated after it, which
// the statement cannot hold, take no part in the variance.
struct BankReconciliation {
    // The statements that state a closing balance, latest end date first (of those ending
    // on one day, the one imported last first); the first gives the statement balance.
    QList<BankStatement> statements;
    // The ledger's balance after the first statement's last day; with no statement that
    // states a closing balance, or no ledger line, the current balance.
    std::optional<double> ledgerBalance;
    // The balance after the ledger's last line.
    std::optional<double> currentBalance;

    bool operator==(const BankReconciliation&) const = default;

    const BankStatement* latest() const { return statements.isEmpty() ? nullptr : &statements.first(); }
    std::optional<double> statementBalance() const { return latest() ? latest()->closingBalance : std::nullopt; }
    // The ledger's balance less the statement's; none without both.
    std::optional<double> variance() const;
    // Whether the variance is below a penny either way (never without one).
    bool reconciled() const;
    // Whether the ledger holds lines after the statement's last day, so that its current
    // balance differs from the one the statement is held against.
    bool ledgerRunsOn() const;
};

// The reconciliation of the statements against the ledger with its balances, and the
// ledger's current balance (latestLedgerBalanceProvider).
BankReconciliation bankReconciliation(
    const QList<BankStatement>& statements, const BalancedLedger& ledger, std::optional<double> currentBalance);

} // namespace ravelin
