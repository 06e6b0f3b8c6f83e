/*
 * Pairs imported invoice rows with the bank payments that settled them. The index chains the
 * usable ledger lines by amount in pence, and one visitor walks those chains for the list, the
 * count and the single match alike, so the three agree on what a candidate is. matchImportRows
 * then goes through the rows once, keeping a table of claimed lines so that no line it links goes
 * to two rows.
 */
#include "utils/payables/invoice_import_matching.h"

#include "utils/payables/wall_clock.h"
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

// Tests the payment date first, as importReferenceDate does; the narrow window is right only while
// both choose alike.
qint64 importWindowDays(const ImportRow& row) { return row.paymentDate ? 3 : 60; }

} // namespace

ImportBankIndex::ImportBankIndex(
    const QList<BankLedgerEntry>& ledger, const QSet<QString>& existingInvoiceIds, const QSet<QString>& importedInvoiceIds)
    : ledger_(ledger)
{
    lines_.reserve(size_t(ledger_.size()));
    firstOfPence_.reserve(ledger_.size());
    for (qsizetype at = 0; at < ledger_.size(); ++at) {
        const BankLedgerEntry& line = ledger_.at(at);
        // Written as a negation so that a NaN amount is skipped along with credits and zero.
        if (!(line.amount < 0))
            continue;
        const std::optional<QString>& matched = line.matchedInvoiceId;
        const bool free = !matched || matched->isEmpty() || !existingInvoiceIds.contains(*matched)
            || importedInvoiceIds.contains(*matched);
        if (!free)
            continue;
        // The head is held as its index + 1, so that a new amount's 0 means none.
        qsizetype& head = firstOfPence_[pence::fromPounds(-line.amount)];
        // Each new line goes to the front of its amount's chain. The first, stored at index 0,
        // gets next -1 and sets the head to 1; a second, stored at index 4, gets next 0 and sets
        // the head to 5. The chain thus runs backwards through the ledger.
        lines_.push_back({at, wallClockSeconds(line.date), head - 1});
        head = qsizetype(lines_.size());
    }
}

QList<BankLedgerEntry> ImportBankIndex::available() const
{
    QList<BankLedgerEntry> lines;
    lines.reserve(qsizetype(lines_.size()));
    for (const LineKey& key : lines_)
        lines.append(ledger_[key.position]);
    return lines;
}

void ImportBankIndex::visitCandidates(
    const ImportRow& row, const QHash<QString, QString>& claimedBy, const std::function<bool(qsizetype)>& found) const
{
    // Less than £0.02 apart in whole pence: at most a penny either way.
    const qint64 reference = wallClockSeconds(importReferenceDate(row));
    const qint64 window = importWindowDays(row);
    for (qint64 pence = row.amountPence - 1; pence <= row.amountPence + 1; ++pence) {
        const auto head = firstOfPence_.constFind(pence);
        if (head == firstOfPence_.cend())
            continue;
        for (qsizetype k = *head - 1; k >= 0; k = lines_[size_t(k)].next) {
            const LineKey& key = lines_[size_t(k)];
            const qsizetype at = key.position;
            // The division drops part days, so with a window of 3 a gap of 3 days 23 hours still
            // passes and one of 4 days does not.
            if (std::llabs(key.seconds - reference) / kImportSecondsPerDay > window)
                continue;
            if (!claimedBy.isEmpty()) {
                const auto claim = claimedBy.constFind(ledger_[at].id);
                // A line claimed by this same row stays a candidate, so a row can still be offered
                // its present match.
                if (claim != claimedBy.cend() && *claim != row.invoiceId)
                    continue;
            }
            if (!found(at))
                return;
        }
    }
}

QList<BankLedgerEntry> ImportBankIndex::candidatesFor(const ImportRow& row, const QHash<QString, QString>& claimedBy) const
{
    QList<BankLedgerEntry> candidates;
    std::vector<qsizetype> positions;
    visitCandidates(row, claimedBy, [&](qsizetype at) {
        positions.push_back(at);
        return true;
    });
    // The visitor goes through three amounts, each chain from last to first, so the positions are
    // sorted to bring back ledger order.
    std::sort(positions.begin(), positions.end());
    for (const qsizetype at : positions)
        candidates.append(ledger_[at]);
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
        // Stops at the second candidate, since two already rule out a single match.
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

// Earlier rows have first call: when two rows fit the same single line, the first takes it and the
// second finds none. When both fit the same two lines, neither is linked. Matches present
// beforehand are claimed before the pass begins.
void matchImportRows(QList<ImportRow>& rows, const ImportBankIndex& index)
{
    QHash<QString, QString> claimed = claimedLines(rows);
    for (ImportRow& row : rows) {
        if (!row.paid || row.bankMatch)
            continue;
        std::optional<BankLedgerEntry> only = index.onlyCandidate(row, claimed);
        if (!only)
            continue;
        // The id must be read before the line is moved into the row.
        claimed.insert(only->id, row.invoiceId);
        row.bankMatch = std::move(only);
    }
}

// Included is always paid plus outstanding. Matched is a part of paid, so a bank match on an
// unpaid row is not counted.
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
