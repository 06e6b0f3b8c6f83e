#pragma once

#include "models/payables/bank_ledger_entry.h"

#include <QDate>
#include <QList>

#include <memory>
#include <vector>

namespace ravelin {

// The ledger's lines in date order, oldest first (lines of one moment by id, so every
// device lists them alike), with the sum of their amounts up to each place in whole
// pence: sorted once per load of the ledger, so that the statement checks and the running
// balances after a change of a category or a link cost no sort and no pass over the lines.
class LedgerTimeline {
public:
    explicit LedgerTimeline(const QList<BankLedgerEntry>& lines);

    qsizetype size() const { return qsizetype(order_.size()); }
    // The place in the lines of the i-th line in date order.
    qsizetype position(qsizetype i) const { return order_[size_t(i)]; }
    // The sum of the first `count` lines in date order.
    qint64 sumOfFirst(qsizetype count) const { return prefix_[size_t(count)]; }
    qint64 totalPence() const { return prefix_.back(); }
    // How many lines are dated on the day or before it.
    qsizetype countThrough(const QDate& day) const;
    // The sum of the lines dated from the first day to the last, both included.
    qint64 sumOnDays(const QDate& first, const QDate& last) const;

private:
    std::vector<qsizetype> order_;
    std::vector<qint64> days_; // each line's day (Julian), in date order
    std::vector<qint64> prefix_; // size() + 1 sums
};

// The ledger in date order with the balance after each line: the timeline of the held
// lines and the base, the balance of the i-th the base plus the sum of the lines up to it,
// worked out when asked, never stored. It holds no lines: a change of a line's category or
// link leaves it equal, and the held lines are edited in place, not copied.
struct BalancedLedger {
    std::shared_ptr<const LedgerTimeline> timeline;
    qint64 basePence = 0;

    qsizetype size() const { return timeline ? timeline->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    double balance(qsizetype i) const;
    // The balance after every line dated on the day or before it: the base when none is.
    double balanceThrough(const QDate& day) const;
    // The i-th line in date order of the held lines the timeline was made of, as held
    // (its runningBalance not set).
    const BankLedgerEntry& line(const QList<BankLedgerEntry>& lines, qsizetype i) const
    {
        return lines[timeline->position(i)];
    }
    // The i-th line with its running balance.
    BankLedgerEntry entry(const QList<BankLedgerEntry>& lines, qsizetype i) const;
    // Every line in date order with its running balance.
    QList<BankLedgerEntry> entries(const QList<BankLedgerEntry>& lines) const;

    // The same order and base: the same figures.
    bool operator==(const BalancedLedger& other) const { return timeline == other.timeline && basePence == other.basePence; }
};

} // namespace ravelin
