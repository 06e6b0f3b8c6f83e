#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "utils/payables/invoice_import_rows.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace ravelin {

// The bank payments an imported invoice can be linked to: lines of money out matched to
// no invoice, to one no longer listed, or to one of the import's own (an import tried
// again after its invoices were written), indexed by their amount in whole pence, so a
// row's candidates are found among the few lines of its amount.
class ImportBankIndex {
public:
    ImportBankIndex(const QList<BankLedgerEntry>& ledger, const QSet<QString>& existingInvoiceIds,
        const QSet<QString>& importedInvoiceIds = {});

    // The available lines, in ledger order.
    QList<BankLedgerEntry> available() const;
    // The available lines within a penny of the row's amount dated within the window of
    // its reference date (3 whole days either side of its payment date; else 60 of its
    // due date, else of its invoice date; days on the calendar's clock), leaving out
    // those claimed by other rows (`claimedBy`: line id to the row's invoice id). In
    // ledger order.
    QList<BankLedgerEntry> candidatesFor(const ImportRow& row, const QHash<QString, QString>& claimedBy) const;
    qsizetype candidateCount(const ImportRow& row, const QHash<QString, QString>& claimedBy) const;
    // The row's one candidate, when it has exactly one.
    std::optional<BankLedgerEntry> onlyCandidate(const ImportRow& row, const QHash<QString, QString>& claimedBy) const;

private:
    // Calls found with the ledger position of each candidate, in no particular order,
    // until it answers false.
    void visitCandidates(const ImportRow& row, const QHash<QString, QString>& claimedBy,
        const std::function<bool(qsizetype)>& found) const;

    QList<BankLedgerEntry> ledger_;
    // Each available line's ledger position, date on the calendar's clock and the next
    // available line of its amount; the first line of each amount in pence.
    struct LineKey {
        qsizetype position = 0;
        qint64 seconds = 0;
        qsizetype next = -1;
    };
    std::vector<LineKey> lines_;
    QHash<qint64, qsizetype> firstOfPence_;
};

// The lines the rows' bank matches claim, line id to the claiming row's invoice id.
QHash<QString, QString> claimedLines(const QList<ImportRow>& rows);

// Links each paid row without a match, in file order, to its one candidate among the
// lines not yet claimed; a row with two or more stays unmatched.
void matchImportRows(QList<ImportRow>& rows, const ImportBankIndex& index);

// The preview's counts over the included rows: all, paid, paid with a bank match, not paid.
struct ImportCounts {
    int included = 0;
    int paid = 0;
    int matched = 0;
    int outstanding = 0;

    bool operator==(const ImportCounts&) const = default;
};
ImportCounts importCounts(const QList<ImportRow>& rows);

} // namespace ravelin
