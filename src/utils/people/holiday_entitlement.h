#pragma once

#include "models/people/absence.h"
#include "models/people/employee.h"
#include "models/people/holiday_balance.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <optional>

// The holiday year and each employee's entitlement and balance in it. Pure.
namespace ravelin::holiday_entitlement {

// Weeks of holiday a year, capped at 28 days; leave accrues at 5.6 weeks of every 46.4
// worked (12.07 %) for staff without contracted days.
inline constexpr double kHolidayWeeks = 5.6;
inline constexpr double kMaxEntitlementDays = 28;
inline constexpr double kAccrualRate = 5.6 / 46.4;

// The first and the last day of a holiday year, local midnights.
struct HolidayYear {
    QDateTime start;
    QDateTime end;

    bool operator==(const HolidayYear&) const = default;
};

// The holiday year holding the date: from the first of the start month (in the date's
// year once that month has come, else the year before) to the day before the same date
// a year later.
HolidayYear holidayYearFor(const QDateTime& date, int startMonth);

// Contracted days a week × 5.6, at most 28; none without contracted days above 0.
std::optional<double> entitlementDaysFor(const Employee& employee);

// The employee's balance in the year from the absences that overlap it (others' are
// passed over): each approved holiday counts by the share of its calendar days inside
// the year, as booked when it starts after today, else as taken with its hours. Leave
// accrues from `yearHours` (the hours worked in the year; none while not known) only
// without contracted days.
HolidayBalance holidayBalanceFor(const Employee& employee, const QList<Absence>& absences, const HolidayYear& year,
    const QDate& today, std::optional<double> yearHours);

} // namespace ravelin::holiday_entitlement
