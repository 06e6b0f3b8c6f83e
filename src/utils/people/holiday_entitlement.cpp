/*
 * Works out holiday years, yearly entitlement and the balance within a year. holidayBalanceFor
 * takes a year such as holidayYearFor gives, adds up the employee's absences by their share in it,
 * and then sets the entitlement or the accrued hours.
 */
#include "utils/people/holiday_entitlement.h"

#include <algorithm>

namespace ravelin::holiday_entitlement {

HolidayYear holidayYearFor(const QDateTime& date, int startMonth)
{
    const QDate day = date.date();
    // Keeps the month valid for QDate; 0 becomes January.
    const int month = std::clamp(startMonth, 1, 12);
    // With a start month of 4, 15 Feb 2025 falls in the year from 1 Apr 2024 to 31 Mar 2025.
    const QDate start(day.month() >= month ? day.year() : day.year() - 1, month, 1);
    const QDate end = start.addYears(1).addDays(-1);
    return {QDateTime(start, QTime(0, 0), Qt::LocalTime), QDateTime(end, QTime(0, 0), Qt::LocalTime)};
}

std::optional<double> entitlementDaysFor(const Employee& employee)
{
    if (!employee.contractedDaysPerWeek || *employee.contractedDaysPerWeek <= 0)
        return std::nullopt;
    // Three days a week give 16.8 days, and six give 33.6, held to 28.
    return std::min(kMaxEntitlementDays, *employee.contractedDaysPerWeek * kHolidayWeeks);
}

HolidayBalance holidayBalanceFor(const Employee& employee, const QList<Absence>& absences, const HolidayYear& year,
    const QDate& today, std::optional<double> yearHours)
{
    HolidayBalance balance;
    for (const Absence& absence : absences) {
        if (absence.employeeId != employee.id || !absence.deductsEntitlement())
            continue;
        const double share = absence.fractionInPeriod(year.start, year.end);
        if (share <= 0)
            continue;
        // An absence starting today already counts as taken.
        if (absence.startDate.date() > today) {
            balance.bookedDays += absence.days * share;
        } else {
            balance.takenDays += absence.days * share;
            balance.takenHours += absence.hours.value_or(0) * share;
        }
    }
    balance.entitlementDays = entitlementDaysFor(employee);
    if (!employee.contractedDaysPerWeek && yearHours)
        balance.accruedHours = *yearHours * kAccrualRate;
    return balance;
}

} // namespace ravelin::holiday_entitlement
