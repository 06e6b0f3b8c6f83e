/*
 * Pairs bank lines with invoices by amount and date alone, and links a pair only when the line has
 * a single free candidate. Lines are handled in order and share the caller's set of taken
 * invoices, so an earlier link can leave a later line with one candidate or none.
 */
#include "utils/payables/bank_amount_matching.h"

#include "utils/payables/wall_clock.h"

#include <cmath>

namespace ravelin {

namespace {
constexpr qint64 kDaySeconds = 24LL * 60 * 60;
} // namespace

bool isAmountCandidate(double invoiceAmount, const QDateTime& invoiceDate, double lineAmount, const QDateTime& lineDate)
{
    // Only the line's sign is dropped: an invoice of 100.00 fits a line of -100.01, but not one of
    // -100.05.
    if (std::abs(invoiceAmount - std::abs(lineAmount)) > kAmountPassTolerance)
        return false;
    // On the local calendar's clock, so that a change of summer time between the two
    // dates moves no day.
    return std::abs(wallClockSeconds(lineDate) - wallClockSeconds(invoiceDate)) / kDaySeconds <= kAmountPassMostDays;
}

AmountMatches matchByAmount(
    const QList<const BankLedgerEntry*>& lines, const QList<const Invoice*>& candidates, QSet<QString>& taken)
{
    AmountMatches matches;
    for (const BankLedgerEntry* line : lines) {
        const Invoice* found = nullptr;
        int count = 0;
        for (const Invoice* invoice : candidates) {
            if (taken.contains(invoice->id)
                || !isAmountCandidate(invoice->invoiceAmount, invoice->invoiceDate, line->amount, line->date))
                continue;
            found = invoice;
            // A second candidate already makes the line ambiguous, so the search stops there.
            if (++count > 1)
                break;
        }
        if (count == 1) {
            matches.links.append({line->id, found->id});
            taken.insert(found->id);
        } else {
            matches.unmatched.append(line->id);
        }
    }
    return matches;
}

} // namespace ravelin
