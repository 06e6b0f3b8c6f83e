/*
 * Picks the ledger lines offered for an invoice payment and searches line descriptions. The bank
 * and card functions differ only in which lines they keep; both collect positions and pass them to
 * `ordered`, which splits them by the target amount, puts each part newest first and copies the
 * lines only at the end. The search works apart from this, on positions in the description list it
 * was given.
 */
#include "utils/payables/ledger_candidates.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ravelin {

// Only the line's sign is dropped, so the target has to be positive: -45.00 matches a target of
// 45.00, but nothing matches -45.00. The tolerance absorbs rounding in the doubles.
bool matchesTarget(double lineAmount, double target) { return std::abs(std::abs(lineAmount) - target) < 0.01; }

namespace {

bool offeredFor(const std::optional<QString>& matched, const QSet<QString>& listedIds, const QString& invoiceId)
{
    // The tests run left to right, so the id is dereferenced only once it is known to be set.
    return !matched || matched->isEmpty() || *matched == invoiceId || !listedIds.contains(*matched);
}

// The kept lines, matching ones first, each part newest first. The ledgers are held
// oldest first, so each part is usually that order turned round; any other order is
// sorted.
template <typename Line>
QList<Line> ordered(const QList<Line>& ledger, const std::vector<qsizetype>& kept, double target)
{
    std::vector<qsizetype> matching;
    std::vector<qsizetype> others;
    for (const qsizetype at : kept)
        (matchesTarget(ledger[at].amount, target) ? matching : others).push_back(at);
    const auto newestFirst = [&](std::vector<qsizetype>& part) {
        // Equal dates count as in order, and so does a part of one line or none.
        const bool oldestFirst = std::is_sorted(part.begin(), part.end(),
            [&](qsizetype a, qsizetype b) { return ledger[a].date < ledger[b].date; });
        if (oldestFirst) {
            // Lines of one date keep their ledger order.
            std::vector<qsizetype> turned;
            turned.reserve(part.size());
            // Walks back one run of equal dates at a time, copying each run forwards. With
            // positions 0 to 3 dated 1, 2, 2 and 3 May the result is 3, 1, 2, 0; a plain reversal
            // would give 3, 2, 1, 0 and swap the two lines of 2 May.
            for (auto end = part.end(); end != part.begin();) {
                auto start = end - 1;
                while (start != part.begin() && ledger[*(start - 1)].date == ledger[*start].date)
                    --start;
                turned.insert(turned.end(), start, end);
                end = start;
            }
            part = std::move(turned);
        } else {
            // Stable, so lines of one date keep their ledger order here as in the branch above.
            std::stable_sort(part.begin(), part.end(), [&](qsizetype a, qsizetype b) { return ledger[a].date > ledger[b].date; });
        }
    };
    newestFirst(matching);
    newestFirst(others);
    QList<Line> candidates;
    candidates.reserve(qsizetype(matching.size() + others.size()));
    for (const qsizetype at : matching)
        candidates.append(ledger[at]);
    for (const qsizetype at : others)
        candidates.append(ledger[at]);
    return candidates;
}

} // namespace

QList<BankLedgerEntry> bankCandidates(
    const QList<BankLedgerEntry>& ledger, const QSet<QString>& listedIds, const QString& invoiceId, double target)
{
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < ledger.size(); ++i) {
        // Money out is negative in the bank ledger; receipts and zero lines are left out.
        if (ledger[i].amount < 0 && offeredFor(ledger[i].matchedInvoiceId, listedIds, invoiceId))
            kept.push_back(i);
    }
    return ordered(ledger, kept, target);
}

QList<CreditCardLedgerEntry> cardCandidates(
    const QList<CreditCardLedgerEntry>& ledger, const QSet<QString>& listedIds, const QString& invoiceId, double target)
{
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < ledger.size(); ++i) {
        // There is no test of the sign here, so refunds are offered as well as charges.
        if (offeredFor(ledger[i].matchedInvoiceId, listedIds, invoiceId))
            kept.push_back(i);
    }
    return ordered(ledger, kept, target);
}

DescriptionSearch::DescriptionSearch(const QStringList& descriptions)
{
    lowered_.reserve(descriptions.size());
    for (const QString& description : descriptions)
        lowered_.append(description.toLower());
}

QList<qsizetype> DescriptionSearch::matching(const QString& text) const
{
    // Lowered the same way as the stored descriptions, which the plain comparison below relies on.
    const QString wanted = text.toLower();
    QList<qsizetype> found;
    for (qsizetype i = 0; i < lowered_.size(); ++i) {
        if (wanted.isEmpty() || lowered_[i].contains(wanted))
            found.append(i);
    }
    return found;
}

} // namespace ravelin
