/*
 * Turns a chosen period and a given day into a range of days. The current periods run from their
 * first day to the given day, the last ones cover the whole period before; periodStart finds where
 * a fiscal quarter or year begins.
 */
#include "models/accounting/accounting_period.h"

namespace ravelin {

namespace {

// Indexed by the enum's value, so the order has to match AccountingPeriod.
constexpr std::array<const char*, 6> kPeriodLabels = {
    "This Month", "Last Month", "This Quarter", "Last Quarter", "This Year", "Last Year"};

// The first day of the run of `months` months, counted from the start month, that holds
// the day.
QDate periodStart(const QDate& day, int startMonth, int months)
{
    // Adding 12 keeps the remainder from going negative. With an April start, 10 February 2025 has
    // offset 10 and year start 1 April 2024; its quarter starts 10 / 3 * 3 = 9 months later, on 1
    // January 2025.
    const int offset = (day.month() - startMonth + 12) % 12;
    const QDate yearStart(day.month() >= startMonth ? day.year() : day.year() - 1, startMonth, 1);
    return yearStart.addMonths(offset / months * months);
}

DateRange rangeToToday(const QDate& start, const QDate& today) { return {start, today}; }
// Ending on the day before start suits every month length: 1 March and one month give 1 February
// to 28 or 29 February.
DateRange rangeBefore(const QDate& start, int months) { return {start.addMonths(-months), start.addDays(-1)}; }

} // namespace

QString DateRange::key() const
{
    return first.toString(Qt::ISODate) + QStringLiteral("..") + last.toString(Qt::ISODate);
}

QString accountingPeriodLabel(AccountingPeriod period)
{
    return QString::fromLatin1(kPeriodLabels[static_cast<size_t>(period)]);
}

DateRange AccountingPeriodX::rangeWithFiscalStart(AccountingPeriod period, int fiscalStartMonth, const QDate& today)
{
    const int start = fiscalStartMonth >= 1 && fiscalStartMonth <= 12 ? fiscalStartMonth : 1;
    const QDate month(today.year(), today.month(), 1);
    switch (period) {
    case AccountingPeriod::thisMonth:
        return rangeToToday(month, today);
    case AccountingPeriod::lastMonth:
        return rangeBefore(month, 1);
    case AccountingPeriod::thisQuarter:
        return rangeToToday(periodStart(today, start, 3), today);
    case AccountingPeriod::lastQuarter:
        return rangeBefore(periodStart(today, start, 3), 3);
    case AccountingPeriod::thisYear:
        return rangeToToday(periodStart(today, start, 12), today);
    case AccountingPeriod::lastYear:
        return rangeBefore(periodStart(today, start, 12), 12);
    }
    return rangeToToday(month, today);
}

} // namespace ravelin
