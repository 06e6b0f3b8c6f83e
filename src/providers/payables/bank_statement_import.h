#pragma once

#include "models/operation_entry.h"
#include "models/payables/bank_account_config.h"
#include "models/payables/bank_statement.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Importing one parsed bank statement, on this device's operation journal (kind
// "bankStatementImport", id the statement's id, made once when the import is asked for):
// the statement, its lines and the column mapping are frozen in the entry before the
// first write, and each step is marked unknown and written before its writes and done
// after them. In order:
// 1. statement: the statement's record and its lines, stored whole under their ids;
// 2. ledger: one ledger line per transaction, with its fingerprint id (or the id of the
//    same transaction held from another export of the period, ledger_twins), those new
//    to the ledger booked to the first rule that matches them, merged by id so that a
//    line held before keeps its category, VAT and links; then the ledger is read again;
// 3. links: the invoice-reference pass over the whole ledger;
// 4. mapping (when one is given): the CSV mapping saved into the bank settings, as a
//    change of that field alone.
// A step found unknown (a lost answer, a kill) is read back from the store before it is
// sent again; every step's writes are the same twice, so a retry, or a second device
// importing the same statement at once, doubles no line and loses no category. A failure
// keeps the entry open with its problem (one before anything was written forgets it),
// and the next import of the same statement, or a backfill, finishes it. A statement whose
// import finished is imported again from the start, its records written again under the
// same ids.
class BankStatementImport {
public:
    static inline const QString kJournalKind = QStringLiteral("bankStatementImport");

    explicit BankStatementImport(state::ProviderContainer& container) : container_(container) {}

    // Runs the import, or finishes this device's unfinished one of the same statement
    // (the same facts and lines, whatever their ids) from its frozen inputs. Gives how
    // many of its lines the ledger did not hold before.
    QCoro::Task<int> run(BankStatement statement, QList<BankTransaction> transactions, std::optional<CsvColumnMapping> mapping);
    // This device's unfinished imports, oldest first.
    QList<OperationEntry> unfinished() const;
    // Finishes each of them.
    QCoro::Task<> finishUnfinished();
    // Finishes the unfinished imports, then writes a ledger line for every stored line
    // of every statement held, in list order (no linking), and reads the ledger again.
    QCoro::Task<> backfill();

private:
    QCoro::Task<int> carryOn(OperationEntry entry);

    state::ProviderContainer& container_;
};

} // namespace ravelin
