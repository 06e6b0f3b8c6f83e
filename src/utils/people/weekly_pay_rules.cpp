/*
 * Prices recorded time by the week and derives from it what holiday is worth. weeklyPayByEmployee
 * groups closed entries by employee and Monday and has weekPayFor price each group.
 * holidayPayInfoFor chooses a basis first, then either averages such weeks through
 * averageWeeklyPay or uses the contracted pay. The weekly pay and average hours it arrives at are
 * the kind of figures holidayPayForAbsence scales down to a single absence. The functions share no
 * state, and money stays in unrounded pounds throughout.
 */
#include "utils/people/weekly_pay_rules.h"

#include <algorithm>
#include <map>

namespace ravelin::weekly_pay {

namespace {

// Weeks that paid this much or less do not count toward the average.
constexpr double kUnpaidWeek = 0.005;
constexpr int kAveragedWeeks = 52;
// 104 weeks of 7 days, counted back from the reference week's Monday.
constexpr int kLookBackDays = 728;

// Treats an unset figure and one of zero or less alike, so a rate of 0 counts as no rate and a
// positive figure can be divided by.
bool positive(const std::optional<double>& value) { return value && *value > 0; }

// Qt numbers Monday 1 to Sunday 7, so a Wednesday goes back 2 days and a Monday stays where it is.
QDate mondayOfDay(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

} // namespace

WeekPay weekPayFor(const WeekMinutes& minutes, const Employee& employee, const OvertimeRule& rule)
{
    qint64 total = 0;
    for (int day : minutes)
        total += day;
    const double hours = total / 60.0;
    if (hours <= 0)
        return {};
    // Only hours above the threshold are overtime: 44 hours against 38 leave 6, while exactly 38
    // leave none.
    double overtimeLeft = rule.enabled && hours > rule.weeklyThresholdHours ? hours - rule.weeklyThresholdHours : 0;
    const double overtime = overtimeLeft;
    const double base = positive(employee.hourlyRate) ? *employee.hourlyRate : 0;
    const double weekend = positive(employee.weekendHourlyRate) ? *employee.weekendHourlyRate : base;
    double pay = 0;
    // Runs from Sunday back to Monday so that the latest days use up the overtime first. With 8
    // hours on each weekday, 4 on Saturday and 6 hours of overtime, Saturday takes 4 and Friday
    // the other 2.
    for (int day = 6; day >= 0; --day) {
        const double dayHours = minutes[size_t(day)] / 60.0;
        // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined
        // when its bounds cross.
        const double dayOvertime = std::clamp(overtimeLeft, 0.0, std::max(0.0, dayHours));
        overtimeLeft -= dayOvertime;
        // A weekend or overtime rate alone pays nothing without a weekday rate; the hours and the
        // overtime flag are still returned.
        if (base <= 0)
            continue;
        const double rate = day >= 5 ? weekend : base;
        // A set overtime rate replaces the day's rate and is not multiplied. Otherwise the
        // multiplier works on that day's own rate, so a weekend rate of 15 at 1.5 pays 22.50.
        const double overtimeRate = positive(employee.overtimeHourlyRate) ? *employee.overtimeHourlyRate : rate * rule.multiplier;
        pay += (dayHours - dayOvertime) * rate + dayOvertime * overtimeRate;
    }
    return {overtime > 0, hours, pay};
}

QHash<QString, QList<WeeklyPay>> weeklyPayByEmployee(
    const QHash<QString, Employee>& employees, const QList<TimeEntry>& entries, const OvertimeRule& rule)
{
    // Employee, then the Monday's day number, then the weekday.
    QHash<QString, QHash<qint64, WeekMinutes>> weeks;
    for (const TimeEntry& entry : entries) {
        if (entry.isOpen())
            continue;
        // Both skips come before weeks is indexed, because indexing creates the employee and the
        // week. They also guarantee that the later lookup by the same id finds an employee.
        const auto employee = employees.constFind(entry.employeeId);
        if (employee == employees.cend() || !positive(employee->hourlyRate))
            continue;
        const QDate day = entry.date.date();
        // A new week starts with seven zeros, and several entries on one day add up. The Monday's
        // Julian day number serves as the key and is turned back into a date below.
        WeekMinutes& week = weeks[entry.employeeId][mondayOfDay(day).toJulianDay()];
        week[size_t(day.dayOfWeek() - 1)] += entry.minutes;
    }
    QHash<QString, QList<WeeklyPay>> paid;
    paid.reserve(weeks.size());
    for (auto employee = weeks.cbegin(); employee != weeks.cend(); ++employee) {
        const Employee& who = employees[employee.key()];
        QList<WeeklyPay>& list = paid[employee.key()];
        list.reserve(employee->size());
        for (auto week = employee->cbegin(); week != employee->cend(); ++week) {
            const WeekPay pay = weekPayFor(*week, who, rule);
            list.append({QDateTime(QDate::fromJulianDay(week.key()), QTime(0, 0), Qt::LocalTime), pay.pay, pay.hours});
        }
    }
    return paid;
}

HolidayPayBasis holidayPayBasis(const Employee& employee, HolidayPayMethod method)
{
    // Fixed days are decided first and never reach the method, so such an employee is not rolled
    // up even when that method is chosen. Contracted hours need only be present here, whereas the
    // hourly rate must be above zero.
    if (positive(employee.contractedDaysPerWeek)) {
        if (employee.annualSalary || (positive(employee.hourlyRate) && employee.contractedHoursPerWeek))
            return HolidayPayBasis::normalWeeklyPay;
        return HolidayPayBasis::undetermined;
    }
    if (employee.payBasis() == PayBasis::unspecified)
        return HolidayPayBasis::undetermined;
    return method == HolidayPayMethod::rolledUp ? HolidayPayBasis::rolledUp : HolidayPayBasis::fiftyTwoWeekAverage;
}

std::optional<HolidayPayAverage> averageWeeklyPay(const QDateTime& reference, const QList<WeeklyPay>& weeks)
{
    const QDate referenceMonday = mondayOfDay(reference.date());
    const QDate lookBack = referenceMonday.addDays(-kLookBackDays);
    struct Summed {
        double pay = 0;
        double hours = 0;
    };
    std::map<QDate, Summed> byMonday;
    for (const WeeklyPay& week : weeks) {
        const QDate monday = mondayOfDay(week.weekStart.date());
        // The window includes its first Monday and excludes the reference week itself, which may
        // still be incomplete.
        if (monday < lookBack || monday >= referenceMonday)
            continue;
        // Items that fall in the same Monday's week are merged, so they count as one week in the
        // divisor.
        Summed& summed = byMonday[monday];
        summed.pay += week.pay;
        summed.hours += week.hours;
    }
    double pay = 0;
    double hours = 0;
    int counted = 0;
    // The map is sorted by date, so going backwards meets the newest week first. A week without
    // pay is passed over without using one of the 52 places, and an older week can take it.
    for (auto week = byMonday.crbegin(); week != byMonday.crend() && counted < kAveragedWeeks; ++week) {
        if (week->second.pay <= kUnpaidWeek)
            continue;
        pay += week->second.pay;
        hours += week->second.hours;
        ++counted;
    }
    if (counted == 0)
        return std::nullopt;
    // Divides by the weeks counted, not by 52: weeks paying 300, 0 and 360 average 330 over 2.
    // Average hours stay unset when no hours were recorded, so nothing later divides by zero.
    return HolidayPayAverage{pay / counted, counted, hours > 0 ? std::optional<double>(hours / counted) : std::nullopt};
}

std::optional<double> holidayPayForAbsence(std::optional<double> absenceHours, std::optional<double> averageWeeklyHours,
    HolidayPayBasis basis, std::optional<double> contractedDaysPerWeek, std::optional<double> weeklyPay,
    double absenceDays)
{
    if (basis == HolidayPayBasis::rolledUp || basis == HolidayPayBasis::undetermined || !positive(weeklyPay))
        return std::nullopt;
    // A weekly 400 over 5 contracted days pays 160 for 2 days of absence; the absence's hours play
    // no part.
    if (positive(contractedDaysPerWeek))
        return *weeklyPay / *contractedDaysPerWeek * absenceDays;
    // A weekly 330 over an average of 30 hours is 11 an hour, so 8 hours pay 88.
    if (absenceHours && positive(averageWeeklyHours))
        return *weeklyPay / *averageWeeklyHours * *absenceHours;
    return std::nullopt;
}

HolidayPayInfo holidayPayInfoFor(
    const Employee& employee, HolidayPayMethod method, const QList<WeeklyPay>* paidWeeks, const QDateTime& now)
{
    HolidayPayInfo info;
    info.basis = holidayPayBasis(employee, method);
    switch (info.basis) {
    case HolidayPayBasis::rolledUp:
    case HolidayPayBasis::undetermined:
        break;
    case HolidayPayBasis::fiftyTwoWeekAverage:
        if (paidWeeks)
            info.average = averageWeeklyPay(now, *paidWeeks);
        if (info.average)
            info.weeklyPay = info.average->weeklyPay;
        break;
    case HolidayPayBasis::normalWeeklyPay:
        // A salary takes precedence over an hourly rate: 26,000 a year gives 500 a week. These
        // conditions mirror those in holidayPayBasis, and the two must change together, or this
        // basis could come without a weekly pay.
        if (employee.annualSalary)
            info.weeklyPay = *employee.annualSalary / 52;
        else if (positive(employee.hourlyRate) && employee.contractedHoursPerWeek)
            info.weeklyPay = *employee.hourlyRate * *employee.contractedHoursPerWeek;
        break;
    }
    return info;
}

} // namespace ravelin::weekly_pay
