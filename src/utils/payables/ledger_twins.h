#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/bank_statement.h"

#include <QList>
#include <QSet>

namespace ravelin {

// One transaction read from two exports of one period, one stating balances and the other
// not (an OFX file and a CSV export with a balance column), gets two fingerprints, since
// only one of them carries a balance part. Before an import writes its lines, each line
// whose id the ledger does not hold takes the id of one held line of the same day,
// description and amount whose balance part differs from its own (one of the two has
// none) and that no other line of the import took already; a line with no such twin
// keeps its own id. Two held lines of one key that both state a balance are two
// transactions, so lines are never paired across two balances.
//
// `built` are the import's lines, in the file's order, and `transactions` the statement
// lines they were built from, in the same order; `held` is the ledger as held, whose ids
// are `heldIds`. Gives how many lines took a twin's id.
int adoptTwinIds(QList<BankLedgerEntry>& built, const QList<BankTransaction>& transactions,
    const QList<BankLedgerEntry>& held, const QSet<QString>& heldIds);

} // namespace ravelin
