#include "utils/payables/invoice_import_matching.h"

#include "utils/payables/wall_clock.h"
#include "utils/pence.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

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

qint64 importWindowDays(const ImportRow& row) { return row.paymentDate ? 3 : 60; }

} // namespace

ImportBankIndex::ImportBankIndex(
    const QList<BankLedgerEntry>& ledger, const QSet<QString>& existingInvoiceIds, const QSet<QString>& importedInvoiceIds)
    : ledger_(ledger), seconds_(size_t(ledger.size()), 0)
{
    for (qsizetype at = 0; at < ledger_.size(); ++at) {
        const BankLedgerEntry& line = ledger_[at];
        if (!(line.amount < 0))
            continue;
        const std::optional<QString>& matched = line.matchedInvoiceId;
        const bool free = !matched || matched->isEmpty() || !existingInvoiceIds.contains(*matched)
            || importedInvoiceIds.contains(*matched);
        if (!free)
            continue;
        byPence_.emplace_back(pence::fromPounds(-line.amount), at);
        seconds_[size_t(at)] = wallClockSeconds(line.date);
        availablePositions_.push_back(at);
    }
    std::sort(byPence_.begin(), byPence_.end());
}

QList<BankLedgerEntry> ImportBankIndex::available() const
{
    QList<BankLedgerEntry> lines;
    lines.reserve(qsizetype(availablePositions_.size()));
    for (const qsizetype at : availablePositions_)
        lines.append(ledger_[at]);
    return lines;
}

void ImportBankIndex::visitCandidates(
    const ImportRow& row, const QHash<QString, QString>& claimedBy, const std::function<bool(qsizetype)>& found) const
{
    // Less than £0.02 apart in whole pence: at most a penny, so three neighbouring runs
    // of the sorted amounts, which lie side by side.
    const auto first = std::lower_bound(byPence_.cbegin(), byPence_.cend(), std::pair<qint64, qsizetype>(row.amountPence - 1, -1));
    const auto last = std::upper_bound(first, byPence_.cend(),
        std::pair<qint64, qsizetype>(row.amountPence + 1, std::numeric_limits<qsizetype>::max()));
    if (first == last)
        return;
    std::vector<qsizetype> positions;
    positions.reserve(size_t(last - first));
    for (auto it = first; it != last; ++it)
        positions.push_back(it->second);
    std::sort(positions.begin(), positions.end());
    const qint64 reference = wallClockSeconds(importReferenceDate(row));
    const qint64 window = importWindowDays(row);
    for (const qsizetype at : positions) {
        if (std::llabs(seconds_[size_t(at)] - reference) / kImportSecondsPerDay > window)
            continue;
        if (!claimedBy.isEmpty()) {
            const auto claim = claimedBy.constFind(ledger_[at].id);
            if (claim != claimedBy.cend() && *claim != row.invoiceId)
                continue;
        }
        if (!found(at))
            return;
    }
}

QList<BankLedgerEntry> ImportBankIndex::candidatesFor(const ImportRow& row, const QHash<QString, QString>& claimedBy) const
{
    QList<BankLedgerEntry> candidates;
    visitCandidates(row, claimedBy, [&](qsizetype at) {
        candidates.append(ledger_[at]);
        return true;
    });
    return candidates;
}

qsizetype ImportBankIndex::candidateCount(const ImportRow& row, const QHash<QString, QString>& claimedBy) const
{
    qsizetype count = 0;
    visitCandidates(row, claimedBy, [&](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

std::optional<BankLedgerEntry> ImportBankIndex::onlyCandidate(const ImportRow& row, const QHash<QString, QString>& claimedBy) const
{
    qsizetype found = -1;
    int count = 0;
    visitCandidates(row, claimedBy, [&](qsizetype at) {
        found = at;
        return ++count < 2;
    });
    if (count != 1)
        return std::nullopt;
    return ledger_[found];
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
        std::optional<BankLedgerEntry> only = index.onlyCandidate(row, claimed);
        if (!only)
            continue;
        claimed.insert(only->id, row.invoiceId);
        row.bankMatch = std::move(only);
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
