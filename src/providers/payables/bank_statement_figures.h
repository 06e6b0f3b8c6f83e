#pragma once

#include "models/payables/bank_statement.h"
#include "state/provider.h"
#include "utils/payables/bank_balance_anchor.h"
#include "utils/payables/bank_reconciliation.h"
#include "utils/payables/ledger_timeline.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The figures every bank screen reads, worked out again whenever the statements or the
// ledger change, from the ledger's timeline (sorted once per load, with its sums), so
// that a change of a line's category or link costs no sort and no pass over the ledger.
namespace ravelin {

// Whether one statement adds up against the ledger: its opening balance (0 when it states
// none) plus the ledger lines dated from its first day to its last, both included, less
// its closing balance (0 when it states none).
struct StatementCheck {
    bool consistent = false;
    // Pounds: the expected closing less the stated one; consistent below 0.01 either way.
    double delta = 0;
    double expectedClosing = 0;
    BankStatement statement;

    bool operator==(const StatementCheck&) const = default;
};

// The imported history against the bank's own balance.
struct BankLedgerDiscrepancy {
    double computed = 0;
    double delta = 0;
    double stated = 0;

    bool operator==(const BankLedgerDiscrepancy&) const = default;
};

// The earliest statement's opening balance (of those starting on one day, the one
// imported last); none without statements or when it states none.
std::optional<double> earliestOpeningBalance(const QList<BankStatement>& statements);

// One check per statement, in the statement list's order.
extern const state::Provider<QList<StatementCheck>> statementChecksProvider;
// The balance the bank states and the day it states it for (anchorBalance over the
// checks); none when no statement states one.
extern const state::Provider<std::optional<BalanceAnchor>> bankBalanceAnchorProvider;
// Its balance.
extern const state::Provider<std::optional<double>> bankStatedBalanceProvider;
// The ledger in date order with running balances, of the lines bankLedgerProvider holds:
// anchored on the stated balance (the last line of its day or before has it; earlier
// lines run back from it, later ones on from it), else running on from the earliest
// opening balance (0 when none).
extern const state::Provider<BalancedLedger> bankLedgerWithBalanceProvider;
// The balance after the ledger's last line; without lines the stated balance, if any.
extern const state::Provider<std::optional<double>> latestLedgerBalanceProvider;
// The last statement that states a closing balance against the ledger's balance on its
// last day (bankReconciliation).
extern const state::Provider<BankReconciliation> bankReconciliationProvider;
// Each statement a fuller consistent one makes redundant, with the one that does.
extern const state::Provider<QMap<QString, QString>> supersededStatementsProvider;
// The checks, in order, that do not add up and are not superseded.
extern const state::Provider<QList<StatementCheck>> actionableStatementChecksProvider;
// With a stated balance and an earliest opening balance: that opening plus the lines up
// to the stated balance's day, against it, when they differ by 0.01 or more.
extern const state::Provider<std::optional<BankLedgerDiscrepancy>> bankLedgerDiscrepancyProvider;
// One statement's lines, oldest first, live; while no store is set, a stream that never
// yields.
extern const state::Family<state::StreamProvider<QList<BankTransaction>>, QString> bankTransactionsProvider;

} // namespace ravelin
