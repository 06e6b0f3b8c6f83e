#pragma once

#include "models/people/employee.h"
#include "models/people/holiday_pay_method.h"
#include "models/people/overtime_rule.h"
#include "models/people/time_entry.h"
#include "models/people/weekly_pay.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The pay rules of staff time: what a week of recorded hours pays an hourly employee,
// the holiday-pay basis of each employee, the 52-week average and what one absence is
// worth as holiday pay. Pure: pounds unrounded, nothing stored.
namespace ravelin::weekly_pay {

// A week's worked minutes, Monday first.
using WeekMinutes = std::array<int, 7>;

// Weekend hours pay the weekend rate where one is set; overtime past the rule's
// threshold falls on the latest days first and pays the overtime rate, else the day's
// rate times the multiplier. Without a weekday rate every hour pays 0.
WeekPay weekPayFor(const WeekMinutes& minutes, const Employee& employee, const OvertimeRule& rule);

// One WeeklyPay per week with closed entries, for each employee of the map with a weekday
// rate; the weeks in no particular order.
QHash<QString, QList<WeeklyPay>> weeklyPayByEmployee(
    const QHash<QString, Employee>& employees, const QList<TimeEntry>& entries, const OvertimeRule& rule);

// Fixed days get their normal weekly pay (or none can be said); varying hours follow
// the method, unless the employee has neither a rate nor a salary.
HolidayPayBasis holidayPayBasis(const Employee& employee, HolidayPayMethod method);

// The paid weeks before the reference date's week looked back 104 weeks at most: the
// last 52 weeks that paid more than half a penny, averaged; none without any.
std::optional<HolidayPayAverage> averageWeeklyPay(const QDateTime& reference, const QList<WeeklyPay>& weeks);

// What one absence pays as holiday: a day's share of the weekly pay for staff on fixed
// days, else an hour's for staff whose hours are averaged; none under the rolled-up or
// an undetermined basis, or without weekly pay.
std::optional<double> holidayPayForAbsence(std::optional<double> absenceHours, std::optional<double> averageWeeklyHours,
    HolidayPayBasis basis, std::optional<double> contractedDaysPerWeek, std::optional<double> weeklyPay,
    double absenceDays);

// The employee's basis with what a week of holiday is worth: the 52-week average as of
// `now` over the paid weeks (none while they are not known: `paidWeeks` null), or the
// normal weekly pay of a salary or of contracted hours at the weekday rate.
HolidayPayInfo holidayPayInfoFor(
    const Employee& employee, HolidayPayMethod method, const QList<WeeklyPay>* paidWeeks, const QDateTime& now);

} // namespace ravelin::weekly_pay
