#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/payables/invoice.h"
#include "models/payables/ledger_links.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace ravelin {

// How near an invoice's amount and date must be to a bank line's for the supplier-payment
// and expense-receipt passes to pair them.
inline constexpr double kAmountPassTolerance = 0.02;
inline constexpr qint64 kAmountPassMostDays = 45;

// Whether the invoice is a candidate for the line: its amount within 0.02 of the line's
// amount without its sign (the pounds as they are, not rounded first), and 45 whole days
// (24-hour periods of the local calendar, the fraction dropped) or fewer between its
// date and the line's, either way.
bool isAmountCandidate(double invoiceAmount, const QDateTime& invoiceDate, double lineAmount, const QDateTime& lineDate);

// What an amount pass decided: each line it pairs with an invoice, in line order, and
// the lines left for a suggestion.
struct AmountMatches {
    QList<LedgerInvoiceLink> links;
    QStringList unmatched;

    bool operator==(const AmountMatches&) const = default;
};

// Pairs each line, in order, with the one candidate that passes isAmountCandidate and is
// not taken; a line with none, or with two or more, is left unmatched. An invoice paired
// is taken (added to `taken`), so that no second line of the pass, or of a later pass of
// the same run, pays it again.
AmountMatches matchByAmount(
    const QList<const BankLedgerEntry*>& lines, const QList<const Invoice*>& candidates, QSet<QString>& taken);

} // namespace ravelin
