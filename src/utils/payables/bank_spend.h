#pragma once

#include "models/payables/bank_ledger_entry.h"

#include <QDateTime>
#include <QList>

#include <optional>

// What real money has gone out of the bank since a day: every debit but credit-card
// repayments (the card's purchases count when charged), directors' loan movements and
// cash takings banked.
namespace ravelin {

struct SpendPeriod {
    QDateTime start;
    QDateTime end;

    bool operator==(const SpendPeriod&) const = default;
};

// The debits dated at or after the start, less the three kinds above, summed in whole
// pence and given as a positive amount of pounds. A custom category counts under its
// category (normally other), and uncategorised lines count.
double realSpendSince(const QList<BankLedgerEntry>& lines, const QDateTime& start);

// From the start to the latest line dated at or after it; none without such a line.
std::optional<SpendPeriod> spendPeriod(const QList<BankLedgerEntry>& lines, const QDateTime& start);

} // namespace ravelin
