#include "utils/payables/invoice_import_matching.h"

#include "utils/pence.h"

#include <algorithm>
#include <cstdlib>

namespace ravelin {

namespace {

constexpr qint64 kImportSecondsPerDay = 86400;

QDateTime importReferenceDate(const ImportRow& row)
{
    if (row.paymentDate)
        return *row.paymentDate;
    if (row.dueDate)
        return *row.dueDate;
    return row.invoiceDate;
}

} // namespace

ImportBankIndex::ImportBankIndex(
    const QList<BankLedgerEntry>& ledger, const QSet<QString>& existingInvoiceIds, const QSet<QString>& importedInvoiceIds)
{
    for (const BankLedgerEntry& line : ledger) {
        if (!(line.amount < 0))
            continue;
        const bool free = !line.matchedInvoiceId || line.matchedInvoiceId->isEmpty()
            || !existingInvoiceIds.contains(*line.matchedInvoiceId) || importedInvoiceIds.contains(*line.matchedInvoiceId);
        if (!free)
            continue;
        byPence_[pence::fromPounds(-line.amount)].push_back(available_.size());
        available_.append(line);
    }
}

bool inImportWindow(const ImportRow& row, const QDateTime& lineDate)
{
    const qint64 window = row.paymentDate ? 3 : 60;
    const qint64 seconds = std::llabs(importReferenceDate(row).secsTo(lineDate));
    return seconds / kImportSecondsPerDay <= window;
}

QList<BankLedgerEntry> ImportBankIndex::candidatesFor(const ImportRow& row, const QHash<QString, QString>& claimedBy) const
{
    // Less than £0.02 apart in whole pence: at most a penny.
    std::vector<qsizetype> positions;
    for (qint64 p = row.amountPence - 1; p <= row.amountPence + 1; ++p) {
        const auto held = byPence_.constFind(p);
        if (held != byPence_.cend())
            positions.insert(positions.end(), held->cbegin(), held->cend());
    }
    std::sort(positions.begin(), positions.end());
    QList<BankLedgerEntry> candidates;
    for (const qsizetype at : positions) {
        const BankLedgerEntry& line = available_[at];
        const auto claim = claimedBy.constFind(line.id);
        if (claim != claimedBy.cend() && *claim != row.invoiceId)
            continue;
        if (inImportWindow(row, line.date))
            candidates.append(line);
    }
    return candidates;
}

QHash<QString, QString> claimedLines(const QList<ImportRow>& rows)
{
    QHash<QString, QString> claimed;
    for (const ImportRow& row : rows) {
        if (row.bankMatch)
            claimed.insert(row.bankMatch->id, row.invoiceId);
    }
    return claimed;
}

void matchImportRows(QList<ImportRow>& rows, const ImportBankIndex& index)
{
    QHash<QString, QString> claimed = claimedLines(rows);
    for (ImportRow& row : rows) {
        if (!row.paid || row.bankMatch)
            continue;
        const QList<BankLedgerEntry> candidates = index.candidatesFor(row, claimed);
        if (candidates.size() != 1)
            continue;
        row.bankMatch = candidates.first();
        claimed.insert(row.bankMatch->id, row.invoiceId);
    }
}

ImportCounts importCounts(const QList<ImportRow>& rows)
{
    ImportCounts counts;
    for (const ImportRow& row : rows) {
        if (!row.include)
            continue;
        ++counts.included;
        if (row.paid) {
            ++counts.paid;
            if (row.bankMatch)
                ++counts.matched;
        } else {
            ++counts.outstanding;
        }
    }
    return counts;
}

} // namespace ravelin
