#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// This period's sales against the same stretch of last year, from a daily history:
// the two totals, the change and one pair of bars per day or per calendar month. Pure,
// and in whole pence: each day's figure is taken to the penny and sums stay exact.
namespace ravelin {

// The periods of the comparison, in the order of their chips; each ends today.
enum class SalesPeriod { week, month, quarter, months3, months6, months12 };
inline constexpr std::array<SalesPeriod, 6> kSalesPeriods = {SalesPeriod::week, SalesPeriod::month,
    SalesPeriod::quarter, SalesPeriod::months3, SalesPeriod::months6, SalesPeriod::months12};

// "This week" … "Last 12 months".
QString salesPeriodLabel(SalesPeriod period);
// "Week", "Month", "Quarter", "3M", "6M", "12M".
QString salesPeriodCompactLabel(SalesPeriod period);
// The 6- and 12-month periods are drawn one bar pair per calendar month.
bool groupsByMonth(SalesPeriod period);

// How last year is lined up: the same calendar dates, or the same weekdays (52 weeks back).
enum class YearAlignment { sameDates, sameWeekdays };
// "Same dates", "Same weekdays".
QString yearAlignmentLabel(YearAlignment alignment);

// Each calendar day's sales in whole pence; a day without an entry is not recorded (an
// entry of 0 is).
using DailyPence = QMap<QDate, qint64>;

// The days of a history keyed by local midnights (the form the store's daily reads give),
// to the penny, keeping only the days from `from` to `to` when given: a read's edges can
// hold part of a day.
DailyPence dailyPenceOf(const QMap<QDateTime, double>& history, std::optional<QDate> from = {},
    std::optional<QDate> to = {});

// A run of whole days, both ends included.
struct DayRange {
    QDate start;
    QDate end;

    qint64 dayCount() const { return start.daysTo(end) + 1; }
    // "2025-05-01..2025-05-15".
    QString text() const;
    bool operator==(const DayRange&) const = default;
};

// The sales of one range: its total and how many of its days the history records.
struct PeriodTotal {
    DayRange range;
    qint64 totalPence = 0;
    int recordedDays = 0;

    bool isComplete() const { return recordedDays >= range.dayCount(); }
    bool operator==(const PeriodTotal&) const = default;
};

// One pair of bars; last year's is absent when the history records nothing for it.
struct ComparisonBucket {
    QString label;
    qint64 currentPence = 0;
    std::optional<qint64> priorPence;

    bool operator==(const ComparisonBucket&) const = default;
};

struct SalesComparison {
    YearAlignment alignment = YearAlignment::sameWeekdays;
    PeriodTotal current;
    PeriodTotal prior;
    // Oldest first.
    QList<ComparisonBucket> buckets;

    // Last year is recorded on some of its days but not all.
    bool priorIsPartial() const { return prior.recordedDays >= 1 && !prior.isComplete(); }
    // (current − prior) ÷ prior as a fraction; none unless last year has a recorded day
    // and a total above 0.
    std::optional<double> change() const;
    bool operator==(const SalesComparison&) const = default;
};

// The period's days up to today. The 3-, 6- and 12-month periods start the day after
// today less that many months (a day the earlier month lacks rolls on into the next).
DayRange currentRange(SalesPeriod period, QDate today);
// The same number of days a year earlier: 364 days back by weekday, 12 months back by date.
DayRange priorYearRange(const DayRange& range, YearAlignment alignment);
// Walks the range by calendar date, never by adding hours.
PeriodTotal totalFor(const DailyPence& history, const DayRange& range);
SalesComparison buildComparison(YearAlignment alignment, const DailyPence& history, SalesPeriod period, QDate today);

} // namespace ravelin
