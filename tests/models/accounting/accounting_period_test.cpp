/*
 * Checks the date ranges behind the accounting periods with one table of cases: a fiscal start
 * month, a day taken as today, a period, and the first and last day expected. The table runs
 * through calendar years and years from April, and ends with a start month out of range. A single
 * loop asks rangeWithFiscalStart for each range, and since today is an argument the results do not
 * depend on the clock.
 */
#include "models/accounting/accounting_period.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(AccountingPeriod, RangesFromTheFiscalStart)
{
    struct Case {
        int startMonth;
        QDate today;
        AccountingPeriod period;
        QDate first;
        // Inclusive. A current period ends on today, not at its natural end, while a previous one
        // ends on the last day of its final month.
        QDate last;
    };
    // The UK personal tax year turns between 5 and 6 April. The expected ranges do not: periods
    // start on the first of a month, so both days fall in the year from 1 April 2026.
    const QDate jan1(2026, 1, 1), apr5(2026, 4, 5), apr6(2026, 4, 6);
    using P = AccountingPeriod;
    // For a year from April, 1 January 2026 lies in the year begun on 1 April 2025, so the year
    // before runs from 1 April 2024 to 31 March 2025.
    const QList<Case> cases{
        // Calendar quarters and years.
        {1, jan1, P::thisMonth, jan1, jan1},
        {1, jan1, P::lastMonth, {2025, 12, 1}, {2025, 12, 31}},
        {1, jan1, P::thisQuarter, jan1, jan1},
        {1, jan1, P::lastQuarter, {2025, 10, 1}, {2025, 12, 31}},
        {1, jan1, P::thisYear, jan1, jan1},
        {1, jan1, P::lastYear, {2025, 1, 1}, {2025, 12, 31}},
        {1, apr5, P::thisMonth, {2026, 4, 1}, apr5},
        {1, apr5, P::lastMonth, {2026, 3, 1}, {2026, 3, 31}},
        {1, apr5, P::thisQuarter, {2026, 4, 1}, apr5},
        {1, apr5, P::lastQuarter, jan1, {2026, 3, 31}},
        {1, apr5, P::thisYear, jan1, apr5},
        {1, apr5, P::lastYear, {2025, 1, 1}, {2025, 12, 31}},
        {1, apr6, P::thisQuarter, {2026, 4, 1}, apr6},
        {1, apr6, P::lastYear, {2025, 1, 1}, {2025, 12, 31}},
        // A year from April: its quarters start in April, July, October and January.
        {4, jan1, P::thisMonth, jan1, jan1},
        {4, jan1, P::lastMonth, {2025, 12, 1}, {2025, 12, 31}},
        {4, jan1, P::thisQuarter, jan1, jan1},
        {4, jan1, P::lastQuarter, {2025, 10, 1}, {2025, 12, 31}},
        {4, jan1, P::thisYear, {2025, 4, 1}, jan1},
        {4, jan1, P::lastYear, {2024, 4, 1}, {2025, 3, 31}},
        {4, apr5, P::thisMonth, {2026, 4, 1}, apr5},
        {4, apr5, P::lastMonth, {2026, 3, 1}, {2026, 3, 31}},
        {4, apr5, P::thisQuarter, {2026, 4, 1}, apr5},
        {4, apr5, P::lastQuarter, jan1, {2026, 3, 31}},
        {4, apr5, P::thisYear, {2026, 4, 1}, apr5},
        {4, apr5, P::lastYear, {2025, 4, 1}, {2026, 3, 31}},
        {4, apr6, P::thisMonth, {2026, 4, 1}, apr6},
        {4, apr6, P::lastMonth, {2026, 3, 1}, {2026, 3, 31}},
        {4, apr6, P::thisQuarter, {2026, 4, 1}, apr6},
        {4, apr6, P::lastQuarter, jan1, {2026, 3, 31}},
        {4, apr6, P::thisYear, {2026, 4, 1}, apr6},
        {4, apr6, P::lastYear, {2025, 4, 1}, {2026, 3, 31}},
        // A start month out of range counts as January.
        {0, apr5, P::thisYear, jan1, apr5},
    };
    for (const Case& c : cases) {
        const DateRange range = AccountingPeriodX::rangeWithFiscalStart(c.period, c.startMonth, c.today);
        // The extra parentheses keep the macro from splitting the braced range at its comma.
        EXPECT_EQ(range, (DateRange{c.first, c.last}))
            << accountingPeriodLabel(c.period).toStdString() << " from month " << c.startMonth << " on "
            << c.today.toString(Qt::ISODate).toStdString() << ": " << range.key().toStdString();
    }
}

} // namespace
