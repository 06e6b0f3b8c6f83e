#pragma once

#include "models/payables/bank_ledger_entry.h"

#include <QList>
#include <QString>

#include <optional>

// Which bank credits can be the card payout of a till settlement, worked in whole pence.
namespace ravelin {

// A credit within this of the expected payout is a candidate whatever its description.
inline constexpr qint64 kPayoutCandidatePence = 100;
// The closest candidate within this is chosen before anyone taps.
inline constexpr qint64 kPayoutPreselectPence = 50;
// How many candidates a settlement offers.
inline constexpr qsizetype kPayoutCandidatesShown = 3;

// How far the line's amount is from the expected payout, in pence.
qint64 payoutDistancePence(const BankLedgerEntry& line, qint64 expectedPence);

// The ledger lines that can be the payout: money in (above 0 in whole pence), not yet the
// payout of a settlement, and either named "stripe" in any letter case or within
// kPayoutCandidatePence of the expected payout, whatever their date; closest first (of
// two as close, the earlier in the ledger first).
QList<BankLedgerEntry> payoutCandidates(const QList<BankLedgerEntry>& ledger, qint64 expectedPence);

// The line chosen at first: the closest candidate when within kPayoutPreselectPence;
// none otherwise.
std::optional<QString> preselectedPayout(const QList<BankLedgerEntry>& candidates, qint64 expectedPence);

} // namespace ravelin
