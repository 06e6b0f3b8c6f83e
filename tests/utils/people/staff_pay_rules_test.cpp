/*
 * Works through staff pay sums with small hand-made records, from roster cells to holiday
 * balances. Minutes become a week's pay, paid weeks become an average, and the average becomes the
 * pay for an absence; each stage is checked with its own input, so a failure points at one stage.
 * Records find their employee by id, which is why the helpers share e1. Where an average, an
 * entitlement or an absence's pay can't be worked out, the tests expect an empty optional instead
 * of 0.
 */
#include "utils/people/holiday_entitlement.h"
#include "utils/people/staff_week.h"
#include "utils/people/weekly_pay_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravelin;
using weekly_pay::WeekMinutes;

namespace {

QDateTime day(int year, int month, int d) { return QDateTime(QDate(year, month, d), QTime(0, 0)); }

Employee hourlyAt(double rate)
{
    Employee employee;
    employee.id = "e1";
    employee.name = "Ann Archer";
    employee.hourlyRate = rate;
    return employee;
}

// Threshold and multiplier stay at the rule's defaults. The sums below hold for overtime after 40
// hours at one and a half times the rate, so a change of those defaults breaks them.
OvertimeRule overtimeOn()
{
    OvertimeRule rule;
    rule.enabled = true;
    return rule;
}

TEST(StaffWeek, CellsAndWeekTotals)
{
    EXPECT_EQ(staff_week::cellKey("e1", day(2026, 1, 5)), "e1|2026-01-05");
    // The key is the id, a bar and the ISO date, so emp|7|2026-01-05 must not be cut at its first
    // bar.
    EXPECT_EQ(staff_week::employeeOfCellKey(staff_week::cellKey("emp|7", day(2026, 1, 5))), "emp|7")
        << "an id holding the separator comes back whole";
    // The week of the clocks going forward: seven days, each a local midnight.
    const QList<QDateTime> days = staff_week::weekDays(day(2025, 3, 24));
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.last(), day(2025, 3, 30));
    EXPECT_EQ(days.last().time(), QTime(0, 0));

    // For e1 the roster has 450 + 60 = 510 minutes, 8.5 hours. Work on 31 March falls in the next
    // week, which leaves 480 minutes, 8 hours; the middle figure is worked less rostered, −0.5.
    const QHash<QString, int> rostered{{"e1|2025-03-24", 450}, {"e1|2025-03-30", 60}, {"e2|2025-03-24", 480}};
    const QHash<QString, int> worked{{"e1|2025-03-24", 480}, {"e1|2025-03-31", 600}};
    EXPECT_EQ(staff_week::staffWeekTotals("e1", rostered, day(2025, 3, 24), worked),
        (staff_week::StaffWeekTotals{8.5, -0.5, 8.0}));
}

TEST(WeeklyPayRules, AWeeksPayWithWeekendAndOvertimeRates)
{
    struct Row {
        const char* name;
        WeekMinutes minutes;
        std::optional<double> weekendRate;
        std::optional<double> overtimeRate;
        bool overtime;
        WeekPay pay;
    };
    // Minutes per day from Monday to Sunday. Both weeks come to 5 × 540 = 2700 minutes, 45 hours,
    // and differ in which day holds the hours past 40.
    const WeekMinutes weekdays{540, 540, 540, 540, 540, 0, 0};
    const WeekMinutes withSaturday{540, 540, 540, 540, 0, 540, 0};
    // The first 40 hours in day order are plain: 40 × 12 + 5 × 12 × 1.5 = 570. With Saturday it is
    // 36 × 12 = 432, then 4 × 15 = 60 up to the limit and 5 × 15 × 1.5 = 112.5 beyond it, 604.5
    // together. An overtime rate of its own is paid without the multiplier: 5 × 20 = 100.
    const Row rows[] = {
        {"Friday carries the overtime", weekdays, std::nullopt, std::nullopt, true, {true, 45, 570}},
        {"Saturday carries it at the weekend rate", withSaturday, 15.0, std::nullopt, true, {true, 45, 604.5}},
        {"an overtime rate pays it whatever the day", withSaturday, 15.0, 20.0, true, {true, 45, 36 * 12 + 4 * 15 + 100}},
        {"overtime off", weekdays, std::nullopt, std::nullopt, false, {false, 45, 540}},
        {"an empty week", WeekMinutes{}, std::nullopt, std::nullopt, true, {false, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Employee employee = hourlyAt(12);
        employee.weekendHourlyRate = row.weekendRate;
        employee.overtimeHourlyRate = row.overtimeRate;
        OvertimeRule rule = overtimeOn();
        rule.enabled = row.overtime;
        const WeekPay pay = weekly_pay::weekPayFor(row.minutes, employee, rule);
        EXPECT_EQ(pay.anyOvertime, row.pay.anyOvertime);
        EXPECT_DOUBLE_EQ(pay.hours, row.pay.hours);
        EXPECT_DOUBLE_EQ(pay.pay, row.pay.pay);
    }
    EXPECT_EQ(weekly_pay::weekPayFor(weekdays, Employee(), overtimeOn()).pay, 0) << "no weekday rate pays nothing";
}

TEST(WeeklyPayRules, WeeksOfEntriesByEmployeeLeaveOutOpenEntriesAndTheUnpaid)
{
    const auto entry = [](const QString& employee, const QDateTime& date, int minutes) {
        TimeEntry e;
        e.employeeId = employee;
        e.date = date;
        e.minutes = minutes;
        return e;
    };
    // Clocked in, with no clock-out set. Its 300 minutes, if counted, would add 5 hours and 60 in
    // pay to the week of 7 April.
    TimeEntry open = entry("e1", day(2025, 4, 9), 0);
    open.clockInAt = day(2025, 4, 9).addSecs(9 * 3600);
    open.minutes = 300;
    // 7 April is a Monday and 13 April the Sunday of the same week, so 480 + 120 minutes give 10
    // hours and 120; 14 April starts the next week. e2 has no hourly rate, and e3 is not among the
    // employees.
    const QList<TimeEntry> entries{entry("e1", day(2025, 4, 7), 480), entry("e1", day(2025, 4, 13), 120), open,
        entry("e1", day(2025, 4, 14), 60), entry("e2", day(2025, 4, 7), 480), entry("e3", day(2025, 4, 7), 480)};
    Employee salaried;
    salaried.id = "e2";
    salaried.annualSalary = 30000;
    const QHash<QString, Employee> employees{{"e1", hourlyAt(12)}, {"e2", salaried}};

    const QHash<QString, QList<WeeklyPay>> paid = weekly_pay::weeklyPayByEmployee(employees, entries, OvertimeRule());
    // An employee without paid weeks has no key at all, not an empty list.
    EXPECT_EQ(paid.keys(), QList<QString>{"e1"});
    QList<WeeklyPay> weeks = paid.value("e1");
    std::sort(weeks.begin(), weeks.end(), [](const WeeklyPay& a, const WeeklyPay& b) { return a.weekStart < b.weekStart; });
    EXPECT_EQ(weeks, (QList<WeeklyPay>{{day(2025, 4, 7), 120, 10}, {day(2025, 4, 14), 12, 1}}));
}

TEST(WeeklyPayRules, TheAverageCountsTheLastFiftyTwoPaidWeeksWithinTwoYears)
{
    const QDateTime reference = day(2025, 6, 11); // a Wednesday: its week never counts
    const QDateTime monday = day(2025, 6, 9);
    const auto weeksBack = [&](int n, double pay, double hours = 20) {
        return WeeklyPay{monday.addDays(-7 * n), pay, hours};
    };
    struct Row {
        const char* name;
        QList<WeeklyPay> weeks;
        std::optional<HolidayPayAverage> average;
    };
    QList<WeeklyPay> ten;
    for (int n = 1; n <= 10; ++n)
        ten.append(weeksBack(n, 200));
    // Even weeks pay 300 and odd weeks nothing, so weeks 2 to 104 hold exactly 52 paid ones.
    // Counting the unpaid weeks would halve the average to 150.
    QList<WeeklyPay> gappy;
    for (int n = 1; n <= 104; ++n)
        gappy.append(weeksBack(n, n % 2 ? 0 : 300));
    gappy.append(weeksBack(105, 9999)); // beyond 104 weeks
    gappy.append(weeksBack(0, 9999)); // the current week
    // A week counts when it pays more than half a penny: 0.004 drops out and 0.006 stays, with
    // empty average hours because none were recorded. Monday less 4 days is Thursday 5 June, in
    // the same week as weeksBack(1), so 100 + 50 makes one week of 150, not two averaging 75.
    const Row rows[] = {
        {"ten weeks", ten, HolidayPayAverage{200, 10, 20}},
        {"unpaid weeks skipped, never past 104 weeks", gappy, HolidayPayAverage{300, 52, 20}},
        {"half a penny or less does not count", {weeksBack(1, 0.004), weeksBack(2, 0.006, 0)},
            HolidayPayAverage{0.006, 1, std::nullopt}},
        {"two records of one week add up", {weeksBack(1, 100, 5), WeeklyPay{monday.addDays(-4), 50, 5}},
            HolidayPayAverage{150, 1, 10}},
        {"nothing paid", {weeksBack(1, 0)}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(weekly_pay::averageWeeklyPay(reference, row.weeks), row.average);
    }
}

TEST(WeeklyPayRules, HolidayPayByBasis)
{
    struct Row {
        const char* name;
        std::optional<double> contractedDays;
        std::optional<double> contractedHours;
        std::optional<double> rate;
        std::optional<double> salary;
        HolidayPayMethod method;
        HolidayPayBasis basis;
    };
    // Contracted days above 0 mean normal weekly pay whatever the method, provided a salary or a
    // rate with hours gives a weekly figure. Contracted days of 0 act like none, and the method
    // then decides.
    const Row rows[] = {
        {"fixed days on a salary", 5.0, std::nullopt, std::nullopt, 26000.0, HolidayPayMethod::rolledUp,
            HolidayPayBasis::normalWeeklyPay},
        {"fixed days at a rate with hours", 3.0, 24.0, 12.0, std::nullopt, HolidayPayMethod::fiftyTwoWeekAverage,
            HolidayPayBasis::normalWeeklyPay},
        {"fixed days at a rate without hours", 3.0, std::nullopt, 12.0, std::nullopt,
            HolidayPayMethod::fiftyTwoWeekAverage, HolidayPayBasis::undetermined},
        {"varying hours, averaged", std::nullopt, std::nullopt, 12.0, std::nullopt,
            HolidayPayMethod::fiftyTwoWeekAverage, HolidayPayBasis::fiftyTwoWeekAverage},
        {"varying hours, rolled up", 0.0, std::nullopt, 12.0, std::nullopt, HolidayPayMethod::rolledUp,
            HolidayPayBasis::rolledUp},
        {"neither rate nor salary", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            HolidayPayMethod::fiftyTwoWeekAverage, HolidayPayBasis::undetermined},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Employee employee;
        employee.contractedDaysPerWeek = row.contractedDays;
        employee.contractedHoursPerWeek = row.contractedHours;
        employee.hourlyRate = row.rate;
        employee.annualSalary = row.salary;
        EXPECT_EQ(weekly_pay::holidayPayBasis(employee, row.method), row.basis);
    }

    Employee fixed;
    fixed.contractedDaysPerWeek = 3;
    fixed.hourlyRate = 12;
    EXPECT_EQ(weekly_pay::holidayPayInfoFor(fixed, HolidayPayMethod::fiftyTwoWeekAverage, nullptr, day(2025, 6, 11)),
        (HolidayPayInfo{HolidayPayBasis::undetermined, std::nullopt, std::nullopt}));
    fixed.contractedHoursPerWeek = 24;
    EXPECT_EQ(weekly_pay::holidayPayInfoFor(fixed, HolidayPayMethod::fiftyTwoWeekAverage, nullptr, day(2025, 6, 11)).weeklyPay,
        288);
    const QList<WeeklyPay> paid{{day(2025, 6, 2), 300, 20}};
    const HolidayPayInfo averaged =
        weekly_pay::holidayPayInfoFor(hourlyAt(15), HolidayPayMethod::fiftyTwoWeekAverage, &paid, day(2025, 6, 11));
    EXPECT_EQ(averaged.weeklyPay, 300);
    EXPECT_EQ(averaged.average, (HolidayPayAverage{300, 1, 20}));
    EXPECT_FALSE(weekly_pay::holidayPayInfoFor(hourlyAt(15), HolidayPayMethod::fiftyTwoWeekAverage, nullptr, day(2025, 6, 11))
                     .weeklyPay)
        << "no average while the paid weeks are not known";

    using weekly_pay::holidayPayForAbsence;
    // With fixed days the pay goes by the day: 300 / 3 contracted days × 2 days off = 200.
    EXPECT_EQ(holidayPayForAbsence(std::nullopt, std::nullopt, HolidayPayBasis::normalWeeklyPay, 3.0, 300.0, 2), 200);
    // On the average it goes by the hour: 300 / 20 average hours × 8 hours off = 120.
    EXPECT_EQ(holidayPayForAbsence(8.0, 20.0, HolidayPayBasis::fiftyTwoWeekAverage, std::nullopt, 300.0, 1), 120);
    // Rolled-up pay, unknown hours off and weekly pay of 0 each give no figure.
    EXPECT_FALSE(holidayPayForAbsence(8.0, 20.0, HolidayPayBasis::rolledUp, std::nullopt, 300.0, 1));
    EXPECT_FALSE(holidayPayForAbsence(std::nullopt, 20.0, HolidayPayBasis::fiftyTwoWeekAverage, std::nullopt, 300.0, 1));
    EXPECT_FALSE(holidayPayForAbsence(8.0, 20.0, HolidayPayBasis::fiftyTwoWeekAverage, std::nullopt, 0.0, 1));
}

Absence holidayOf(const QDate& start, const QDate& end, double days, AbsenceStatus status = AbsenceStatus::approved)
{
    Absence absence;
    absence.id = Absence::newId();
    absence.employeeId = "e1";
    absence.startDate = QDateTime(start, QTime(0, 0));
    absence.endDate = QDateTime(end, QTime(0, 0));
    absence.days = days;
    absence.status = status;
    return absence;
}

TEST(HolidayEntitlement, TheHolidayYearAndTheEntitlement)
{
    using holiday_entitlement::holidayYearFor;
    // The year starts on the 1st of the given month. March 2025 comes before April, so its year
    // began in April 2024.
    EXPECT_EQ(holidayYearFor(day(2025, 3, 15), 4), (holiday_entitlement::HolidayYear{day(2024, 4, 1), day(2025, 3, 31)}));
    EXPECT_EQ(holidayYearFor(day(2025, 4, 1), 4).start, day(2025, 4, 1));
    EXPECT_EQ(holidayYearFor(day(2025, 7, 9), 1), (holiday_entitlement::HolidayYear{day(2025, 1, 1), day(2025, 12, 31)}));
    // A year starting in March ends on the last day of February, the 29th in a leap year.
    EXPECT_EQ(holidayYearFor(day(2024, 2, 29), 3).end, day(2024, 2, 29));

    Employee employee;
    // The entitlement is 5.6 weeks of the contracted days, capped at 28: 6 × 5.6 = 33.6 becomes
    // 28, and 3 × 5.6 = 16.8.
    for (const auto& [days, entitlement] : {std::pair<double, std::optional<double>>{6, 28}, {5, 28}, {3, 16.8}, {0, std::nullopt}}) {
        employee.contractedDaysPerWeek = days;
        const std::optional<double> found = holiday_entitlement::entitlementDaysFor(employee);
        ASSERT_EQ(found.has_value(), entitlement.has_value()) << days;
        if (found) {
            EXPECT_NEAR(*found, *entitlement, 1e-9) << days;
        }
    }
}

TEST(HolidayEntitlement, BalancesCountApprovedHolidayTakenAndBooked)
{
    const holiday_entitlement::HolidayYear year{day(2025, 4, 1), day(2026, 3, 31)};
    const QDate today(2025, 6, 11);
    Employee fullTime;
    fullTime.id = "e1";
    fullTime.contractedDaysPerWeek = 5;

    // A holiday that has begun counts as taken in full: 10 to 17 June gives 6 taken days though
    // today is the 11th. The one from 12 June is still to come, so its 2 days are booked.
    const QList<Absence> absences{holidayOf(QDate(2025, 6, 10), QDate(2025, 6, 17), 6),
        holidayOf(QDate(2025, 6, 12), QDate(2025, 6, 13), 2), holidayOf(QDate(2025, 7, 1), QDate(2025, 7, 1), 1, AbsenceStatus::requested),
        holidayOf(QDate(2025, 7, 2), QDate(2025, 7, 2), 1, AbsenceStatus::declined)};
    HolidayBalance balance = holiday_entitlement::holidayBalanceFor(fullTime, absences, year, today, std::nullopt);
    EXPECT_EQ(balance, (HolidayBalance{28.0, std::nullopt, 6, 0, 2}));
    EXPECT_FALSE(balance.isOverdrawn());

    // 27 of 28 used, then 2 more: one day over.
    const QList<Absence> full{holidayOf(QDate(2025, 5, 1), QDate(2025, 5, 30), 27), holidayOf(QDate(2025, 8, 4), QDate(2025, 8, 5), 2)};
    balance = holiday_entitlement::holidayBalanceFor(fullTime, full, year, today, std::nullopt);
    EXPECT_DOUBLE_EQ(*balance.daysLeft(), -1);
    EXPECT_TRUE(balance.isOverdrawn());
    const QList<Absence> exact{holidayOf(QDate(2025, 5, 1), QDate(2025, 5, 30), 27), holidayOf(QDate(2025, 8, 4), QDate(2025, 8, 4), 1)};
    EXPECT_FALSE(holiday_entitlement::holidayBalanceFor(fullTime, exact, year, today, std::nullopt).isOverdrawn());

    // Without contracted days leave accrues from the year's hours, once they are known.
    Employee casual;
    casual.id = "e1";
    Absence hours = holidayOf(QDate(2025, 5, 1), QDate(2025, 5, 1), 1);
    hours.hours = 6;
    // Accrual is about 12.07 % of the year's hours: 100 hours earn 12.07, and the 6 taken leave
    // 6.07.
    balance = holiday_entitlement::holidayBalanceFor(casual, {hours}, year, today, 100.0);
    EXPECT_FALSE(balance.entitlementDays);
    EXPECT_NEAR(*balance.accruedHours, 12.07, 0.01);
    EXPECT_NEAR(*balance.hoursLeft(), 6.07, 0.01);
    EXPECT_FALSE(holiday_entitlement::holidayBalanceFor(casual, {}, year, today, std::nullopt).accruedHours);
    // A 0 differs from an unset value here: it stops the accrual, though the 100 hours are known.
    casual.contractedDaysPerWeek = 0;
    EXPECT_EQ(holiday_entitlement::holidayBalanceFor(casual, {}, year, today, 100.0), HolidayBalance());
}

TEST(HolidayEntitlement, AHolidayOverTheYearsEndCountsItsShareInEachYear)
{
    Employee employee;
    employee.id = "e1";
    employee.contractedDaysPerWeek = 5;
    // Ten calendar days, 26 March to 4 April 2026, six of them before the year's end.
    const Absence easter = holidayOf(QDate(2026, 3, 26), QDate(2026, 4, 4), 7);
    // Later than the holiday's last day, so both shares count as taken, not booked.
    const QDate today(2026, 6, 1);
    const HolidayBalance before = holiday_entitlement::holidayBalanceFor(
        employee, {easter}, holiday_entitlement::holidayYearFor(day(2026, 1, 1), 4), today, std::nullopt);
    const HolidayBalance after = holiday_entitlement::holidayBalanceFor(
        employee, {easter}, holiday_entitlement::holidayYearFor(day(2026, 6, 1), 4), today, std::nullopt);
    // The leave is shared by calendar days: 7 × 6/10 = 4.2 before the year's end and 7 × 4/10 =
    // 2.8 after it.
    EXPECT_DOUBLE_EQ(before.takenDays, 7 * 0.6);
    EXPECT_DOUBLE_EQ(after.takenDays, 7 * 0.4);
    EXPECT_DOUBLE_EQ(before.takenDays + after.takenDays, 7);
}

} // namespace
