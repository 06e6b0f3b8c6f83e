/*
 * Ranks bank credits by how far they lie from an expected payout. preselectedPayout looks only at
 * the first candidate, so it relies on the order payoutCandidates leaves.
 */
#include "utils/payables/payout_matching.h"

#include "utils/pence.h"

#include <algorithm>
#include <cstdlib>

namespace ravelin {

qint64 payoutDistancePence(const BankLedgerEntry& line, qint64 expectedPence)
{
    // Both sides are whole pence, so the limits compare exactly: 119.50 against 12000 is 50.
    return std::abs(pence::add(pence::fromPounds(line.amount), -expectedPence));
}

QList<BankLedgerEntry> payoutCandidates(const QList<BankLedgerEntry>& ledger, qint64 expectedPence)
{
    QList<BankLedgerEntry> candidates;
    for (const BankLedgerEntry& line : ledger) {
        if (pence::fromPounds(line.amount) <= 0 || line.matchedPosSettlementId)
            continue;
        // The name alone admits a line at any distance; the sort then places it by distance like
        // the others.
        if (line.description.contains(QLatin1String("stripe"), Qt::CaseInsensitive)
            || payoutDistancePence(line, expectedPence) <= kPayoutCandidatePence)
            candidates.append(line);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [expectedPence](const BankLedgerEntry& a, const BankLedgerEntry& b) {
        return payoutDistancePence(a, expectedPence) < payoutDistancePence(b, expectedPence);
    });
    return candidates;
}

std::optional<QString> preselectedPayout(const QList<BankLedgerEntry>& candidates, qint64 expectedPence)
{
    // The limit is inclusive: 50 pence off is chosen, 51 is not.
    if (candidates.isEmpty() || payoutDistancePence(candidates.first(), expectedPence) > kPayoutPreselectPence)
        return std::nullopt;
    return candidates.first().id;
}

} // namespace ravelin
