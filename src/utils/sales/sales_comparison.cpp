/*
 * Lines up a period ending today with its counterpart a year earlier and adds up both from a map
 * of pence by calendar day. buildComparison drives it: currentRange sets the days, priorYearRange
 * derives the earlier ones, totalFor sums each side, and groupsByMonth picks which helper makes
 * the bars. A missing day stays distinct from a recorded 0, which lets change() withhold a figure
 * when last year has no data.
 */
#include "utils/sales/sales_comparison.h"

#include "utils/calendar_days.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

namespace {

const std::array<const char*, 12> kComparisonMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// n calendar months on, a day the month lacks rolling on into the next (31 May less 3
// months is 3 March), unlike QDate::addMonths.
QDate monthsMoved(QDate day, int n) { return CalendarDays::addMonths(QDateTime(day, QTime(0, 0)), n).date(); }

std::optional<qint64> recordedOn(const DailyPence& history, QDate day)
{
    const auto found = history.constFind(day);
    if (found == history.cend())
        return std::nullopt;
    return found.value();
}

QList<ComparisonBucket> dailyBuckets(const DailyPence& history, const DayRange& current, const DayRange& prior)
{
    QList<ComparisonBucket> buckets;
    buckets.reserve(current.dayCount());
    QDate priorDay = prior.start;
    for (QDate day = current.start; day <= current.end; day = day.addDays(1), priorDay = priorDay.addDays(1))
        buckets.append({QString::number(day.day()), recordedOn(history, day).value_or(0), recordedOn(history, priorDay)});
    return buckets;
}

// Months are clipped to the range, so the end bars can cover part of one: six months to 15 May
// 2025 start on 16 November and give seven bars, the first for 16 to 30 November. Last year's side
// goes back by date under either alignment, so its bars need not add up to a weekday-aligned prior
// total.
QList<ComparisonBucket> monthlyBuckets(const DailyPence& history, const DayRange& current)
{
    QList<ComparisonBucket> buckets;
    for (QDate month(current.start.year(), current.start.month(), 1); month <= current.end; month = month.addMonths(1)) {
        const DayRange segment{std::max(month, current.start), std::min(month.addMonths(1).addDays(-1), current.end)};
        const PeriodTotal prior = totalFor(history, {monthsMoved(segment.start, -12), monthsMoved(segment.end, -12)});
        buckets.append({QLatin1String(kComparisonMonthNames[std::size_t(month.month() - 1)]),
            totalFor(history, segment).totalPence,
            prior.recordedDays >= 1 ? std::optional<qint64>(prior.totalPence) : std::nullopt});
    }
    return buckets;
}

} // namespace

QString salesPeriodLabel(SalesPeriod period)
{
    switch (period) {
    case SalesPeriod::week: return QStringLiteral("This week");
    case SalesPeriod::month: return QStringLiteral("This month");
    case SalesPeriod::quarter: return QStringLiteral("This quarter");
    case SalesPeriod::months3: return QStringLiteral("Last 3 months");
    case SalesPeriod::months6: return QStringLiteral("Last 6 months");
    case SalesPeriod::months12: return QStringLiteral("Last 12 months");
    }
    return {};
}

QString salesPeriodCompactLabel(SalesPeriod period)
{
    switch (period) {
    case SalesPeriod::week: return QStringLiteral("Week");
    case SalesPeriod::month: return QStringLiteral("Month");
    case SalesPeriod::quarter: return QStringLiteral("Quarter");
    case SalesPeriod::months3: return QStringLiteral("3M");
    case SalesPeriod::months6: return QStringLiteral("6M");
    case SalesPeriod::months12: return QStringLiteral("12M");
    }
    return {};
}

bool groupsByMonth(SalesPeriod period) { return period == SalesPeriod::months6 || period == SalesPeriod::months12; }

QString yearAlignmentLabel(YearAlignment alignment)
{
    return alignment == YearAlignment::sameDates ? QStringLiteral("Same dates") : QStringLiteral("Same weekdays");
}

// Both bounds are inclusive, and a missing one leaves that side open. If two keys fall on one
// date, the later figure replaces the earlier, since the map is walked in time order and insert
// overwrites.
DailyPence dailyPenceOf(const QMap<QDateTime, double>& history, std::optional<QDate> from, std::optional<QDate> to)
{
    DailyPence days;
    for (auto day = history.cbegin(); day != history.cend(); ++day) {
        const QDate date = day.key().date();
        if ((from && date < *from) || (to && date > *to))
            continue;
        days.insert(date, pence::fromPounds(day.value()));
    }
    return days;
}

QString DayRange::text() const
{
    return start.toString(Qt::ISODate) + QStringLiteral("..") + end.toString(Qt::ISODate);
}

std::optional<double> SalesComparison::change() const
{
    // Guards the division; a negative base would also turn the sign round. With 12,500 pence
    // against 10,000 the result is 0.25.
    if (prior.recordedDays < 1 || prior.totalPence <= 0)
        return std::nullopt;
    return double(current.totalPence - prior.totalPence) / double(prior.totalPence);
}

DayRange currentRange(SalesPeriod period, QDate today)
{
    switch (period) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday moves by 1 - 3 = -2 days.
    case SalesPeriod::week: return {today.addDays(1 - today.dayOfWeek()), today};
    case SalesPeriod::month: return {QDate(today.year(), today.month(), 1), today};
    // Integer division finds the quarter's first month: August gives 7 / 3 * 3 + 1 = 7, July.
    case SalesPeriod::quarter: return {QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1), today};
    case SalesPeriod::months3: return {monthsMoved(today, -3).addDays(1), today};
    case SalesPeriod::months6: return {monthsMoved(today, -6).addDays(1), today};
    case SalesPeriod::months12: return {monthsMoved(today, -12).addDays(1), today};
    }
    return {today, today};
}

// The end is counted from the new start, not moved itself, so the lengths match across a leap day:
// the 30 days from 1 February to 1 March 2024 become, by date, 1 February to 2 March 2023.
DayRange priorYearRange(const DayRange& range, YearAlignment alignment)
{
    const QDate start = alignment == YearAlignment::sameWeekdays ? range.start.addDays(-364) : monthsMoved(range.start, -12);
    return {start, start.addDays(range.dayCount() - 1)};
}

PeriodTotal totalFor(const DailyPence& history, const DayRange& range)
{
    PeriodTotal total{range};
    for (QDate day = range.start; day <= range.end; day = day.addDays(1)) {
        // Tests that an entry exists, not its amount, so a recorded 0 still counts as a day.
        if (const std::optional<qint64> amount = recordedOn(history, day)) {
            total.totalPence = pence::add(total.totalPence, *amount);
            ++total.recordedDays;
        }
    }
    return total;
}

SalesComparison buildComparison(YearAlignment alignment, const DailyPence& history, SalesPeriod period, QDate today)
{
    const DayRange current = currentRange(period, today);
    const DayRange prior = priorYearRange(current, alignment);
    return {alignment, totalFor(history, current), totalFor(history, prior),
        groupsByMonth(period) ? monthlyBuckets(history, current) : dailyBuckets(history, current, prior)};
}

} // namespace ravelin
