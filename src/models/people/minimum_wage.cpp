/*
 * Judges an hourly rate against the legal minimum for a person on a given day. checkNmw picks the
 * rate table by date, turns the date of birth into an age with ageOn, the age into a band with
 * bandFor, and compares the rate with that band's figure. Nothing is kept between calls, so the
 * result depends only on the arguments and the constant tables.
 */
#include "models/people/minimum_wage.h"

namespace ravelin {

// Keep the rows in date order, since nmwTableFor takes the last match, and the figures in NmwBand
// order, since rateFor uses the band as an index.
const std::array<NmwRateTable, 2> kNmwRateTables = {
    NmwRateTable{QDate(2025, 4, 1), {12.21, 10.00, 7.55, 7.55}},
    NmwRateTable{QDate(2026, 4, 1), {12.71, 10.85, 8.00, 8.00}},
};

namespace {

// A rate less than a hundredth of a penny below the minimum still meets it.
constexpr double kNmwTolerance = 0.0001;

// The same month and day a year later; a 29 February start falls on 1 March.
QDate firstAnniversaryOf(const QDate& start)
{
    // From 29 February 2024 this builds 29 February 2025, which QDate reports as invalid.
    const QDate same(start.year() + 1, start.month(), start.day());
    return same.isValid() ? same : QDate(start.year() + 1, 3, 1);
}

} // namespace

int ageOn(const QDate& dateOfBirth, const QDate& date)
{
    const bool reached = date.month() > dateOfBirth.month()
        || (date.month() == dateOfBirth.month() && date.day() >= dateOfBirth.day());
    return date.year() - dateOfBirth.year() - (reached ? 0 : 1);
}

NmwBand bandFor(int age, const std::optional<QDate>& apprenticeshipStart, bool isApprentice, const QDate& date)
{
    if (isApprentice) {
        if (age < 19)
            return NmwBand::apprentice;
        // The comparison is strict: a start on 1 September 2025 counts up to 31 August 2026.
        // Without a start date, age decides.
        if (apprenticeshipStart && date < firstAnniversaryOf(*apprenticeshipStart))
            return NmwBand::apprentice;
    }
    if (age >= 21)
        return NmwBand::age21Plus;
    if (age < 18)
        return NmwBand::under18;
    return NmwBand::age18to20;
}

const NmwRateTable& nmwTableFor(const QDate& date)
{
    const NmwRateTable* found = &kNmwRateTables.front();
    for (const NmwRateTable& table : kNmwRateTables) {
        if (table.effectiveFrom <= date)
            found = &table;
    }
    return *found;
}

NmwCheck checkNmw(double hourlyRate, const std::optional<QDate>& dateOfBirth, const QDate& date, bool isApprentice,
    const std::optional<QDate>& apprenticeshipStart)
{
    const NmwRateTable& table = nmwTableFor(date);
    if (!dateOfBirth) {
        return NmwCheck{NmwBand::age21Plus, table.rateFor(NmwBand::age21Plus), hourlyRate, std::nullopt,
            kNmwNoDateOfBirth};
    }
    NmwCheck check;
    check.band = bandFor(ageOn(*dateOfBirth, date), apprenticeshipStart, isApprentice, date);
    check.minimumRate = table.rateFor(check.band);
    if (hourlyRate > 0) {
        check.hourlyRate = hourlyRate;
        // Against 12.21, a rate of 12.20995 passes and 12.20 fails.
        check.meetsMinimum = hourlyRate - check.minimumRate > -kNmwTolerance;
    } else {
        check.reason = kNmwNoHourlyRate;
    }
    return check;
}

} // namespace ravelin
