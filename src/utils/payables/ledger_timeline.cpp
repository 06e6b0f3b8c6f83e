/*
 * Turns a ledger into three parallel arrays: a date-ordered list of places, the day at each of
 * those places and the running sums. The constructor fills them once and the queries only read
 * them, so a question about days costs a binary search and at most one subtraction. The balance
 * functions add a base in pence and divide by 100 only at the end, which keeps rounding out of the
 * sums. Since places are kept and not lines, callers must pass lines in the order the timeline was
 * built from.
 */
#include "utils/payables/ledger_timeline.h"

#include "utils/pence.h"

#include <algorithm>
#include <numeric>

namespace ravelin {

namespace {

// Where a line stands in time: its local day and the moment within it, on the local
// calendar's clock, so that no zone is consulted per line.
struct TimelineKey {
    qint64 day = 0;
    int msecs = 0;
};

TimelineKey timelineKeyOf(const QDateTime& date)
{
    const QDateTime local = date.timeSpec() == Qt::LocalTime ? date : date.toLocalTime();
    return {local.date().toJulianDay(), local.time().msecsSinceStartOfDay()};
}

} // namespace

LedgerTimeline::LedgerTimeline(const QList<BankLedgerEntry>& lines)
{
    const size_t count = size_t(lines.size());
    std::vector<TimelineKey> keys;
    keys.reserve(count);
    for (const BankLedgerEntry& line : lines)
        keys.push_back(timelineKeyOf(line.date));
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), qsizetype(0));
    const auto before = [&](qsizetype a, qsizetype b) {
        const TimelineKey& ka = keys[size_t(a)];
        const TimelineKey& kb = keys[size_t(b)];
        if (ka.day != kb.day)
            return ka.day < kb.day;
        if (ka.msecs != kb.msecs)
            return ka.msecs < kb.msecs;
        return lines[a].id < lines[b].id;
    };
    // The store gives the ledger by date already; it is sorted only when it is not.
    if (!std::is_sorted(order_.begin(), order_.end(), before))
        std::sort(order_.begin(), order_.end(), before);
    days_.reserve(count);
    prefix_.reserve(count + 1);
    // The leading 0 makes prefix_[n] the sum of the first n lines: amounts of 10.00, -2.50 and
    // 4.00 give 0, 1000, 750, 1150.
    prefix_.push_back(0);
    for (const qsizetype at : order_) {
        days_.push_back(keys[size_t(at)].day);
        prefix_.push_back(pence::add(prefix_.back(), pence::fromPounds(lines[at].amount)));
    }
}

qsizetype LedgerTimeline::countThrough(const QDate& day) const
{
    // The search lands just past the day's last line: with days 10, 12, 12, 15, day 12 gives 3 and
    // day 11 gives 1.
    return qsizetype(std::upper_bound(days_.begin(), days_.end(), day.toJulianDay()) - days_.begin());
}

qint64 LedgerTimeline::sumOnDays(const QDate& first, const QDate& last) const
{
    const auto from = std::lower_bound(days_.begin(), days_.end(), first.toJulianDay());
    const auto to = std::upper_bound(days_.begin(), days_.end(), last.toJulianDay());
    // The two places meet when no line falls in the range, and cross when the first day is after
    // the last.
    if (to <= from)
        return 0;
    return pence::add(prefix_[size_t(to - days_.begin())], -prefix_[size_t(from - days_.begin())]);
}

double BalancedLedger::balance(qsizetype i) const
{
    // Line i counts towards its own balance, hence i + 1; this needs a timeline and an i below
    // size().
    return double(pence::add(basePence, timeline->sumOfFirst(i + 1))) / 100.0;
}

double BalancedLedger::balanceThrough(const QDate& day) const
{
    const qint64 sum = timeline ? timeline->sumOfFirst(timeline->countThrough(day)) : 0;
    return double(pence::add(basePence, sum)) / 100.0;
}

BankLedgerEntry BalancedLedger::entry(const QList<BankLedgerEntry>& lines, qsizetype i) const
{
    BankLedgerEntry with = line(lines, i);
    with.runningBalance = balance(i);
    return with;
}

QList<BankLedgerEntry> BalancedLedger::entries(const QList<BankLedgerEntry>& lines) const
{
    QList<BankLedgerEntry> all;
    all.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        all.append(entry(lines, i));
    return all;
}

} // namespace ravelin
