// Staff time of a busy shop: 30 staff paid by the hour, two years of time entries (about
// 40,000: two or three a day on five days a week) and ten holidays a year each.
// (a) The paid weeks of every employee with the overtime rule, then each one's holiday-pay
// information (the 52-week average) and the pay of each of their holidays, beside a plain
// pass summing the entries' minutes by employee and Monday (goal: at most 3×).
// (b) A clock-in delivered with the week's entries (about 400) to the week's cell map
// (weekMinutesByCellProvider, through the container), beside a pass over the week's
// entries summing their minutes by employee and day (goal: at most 3×).
// Medians of the rounds, each measured in turn with its floor so that a busy machine
// slows both alike. Figures are reported, never enforced.
#include "bench_figures.h"
#include "models/people/absence.h"
#include "platform/local_time_zone.h"
#include "providers/people/staff_week_providers.h"
#include "state/provider_container.h"
#include "utils/people/weekly_pay_rules.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdio>
#include <memory>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kStaff = 30;
constexpr int kDays = 730;
constexpr int kRounds = 9;
const QDateTime kNow(QDate(2025, 6, 8), QTime(12, 0)); // a Sunday: the week is whole

QString staffId(int person) { return QStringLiteral("emp-%1").arg(person, 2, 10, QLatin1Char('0')); }

Employee hourlyEmployee(int person)
{
    Employee employee;
    employee.id = staffId(person);
    employee.name = QStringLiteral("Staff %1").arg(person);
    employee.hourlyRate = 12.21 + person % 5;
    if (person % 3 == 0)
        employee.weekendHourlyRate = 14.5;
    employee.lastUpdated = kNow;
    return employee;
}

TimeEntry workedEntry(int person, const QDateTime& day, int part)
{
    TimeEntry entry;
    entry.id = QStringLiteral("%1-%2-%3").arg(staffId(person)).arg(day.date().toJulianDay()).arg(part);
    entry.employeeId = staffId(person);
    entry.date = day;
    entry.minutes = 150 + (person * 7 + part * 13) % 90;
    entry.source = part == 0 ? TimeEntrySource::clockIn : TimeEntrySource::manual;
    if (part == 0) {
        entry.clockInAt = day.addSecs(9 * 3600);
        entry.clockOutAt = entry.clockInAt->addSecs(entry.minutes * 60);
    }
    entry.lastUpdated = day.addSecs(18 * 3600);
    return entry;
}

// Pushes lists into the overridden week of entries, as the store's listener would.
struct WeekFeed {
    std::optional<state::Emitter<QList<TimeEntry>>> sink;
};

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QCoreApplication app(argc, argv);

    const QDateTime today(kNow.date(), QTime(0, 0));
    const QDateTime monday = today.addDays(1 - today.date().dayOfWeek());
    QHash<QString, Employee> employees;
    QList<TimeEntry> entries;
    QList<Absence> absences;
    for (int person = 0; person < kStaff; ++person) {
        employees.insert(staffId(person), hourlyEmployee(person));
        for (int d = kDays; d >= 0; --d) {
            const QDateTime day = today.addDays(-d);
            if ((d + person) % 7 >= 5)
                continue;
            for (int part = 0; part < 2 + (d + person) % 2; ++part)
                entries.append(workedEntry(person, day, part));
        }
        for (int h = 0; h < 20; ++h) {
            Absence holiday;
            holiday.id = QStringLiteral("%1-h%2").arg(staffId(person)).arg(h);
            holiday.employeeId = staffId(person);
            holiday.startDate = today.addDays(-kDays + h * 36 + person % 7);
            holiday.endDate = holiday.startDate.addDays(2);
            holiday.days = 3;
            holiday.hours = 22.5;
            absences.append(holiday);
        }
    }
    std::printf("%d staff, %lld time entries, %lld absences\n", kStaff, qlonglong(entries.size()), qlonglong(absences.size()));

    // (a) Paid weeks and holiday pay.
    OvertimeRule rule;
    rule.enabled = true;
    std::vector<double> pay;
    std::vector<double> sums;
    for (int round = 0; round < kRounds; ++round) {
        pay.push_back(bench::timedMs([&] {
            const QHash<QString, QList<WeeklyPay>> paid = weekly_pay::weeklyPayByEmployee(employees, entries, rule);
            QHash<QString, HolidayPayInfo> info;
            for (const Employee& employee : std::as_const(employees)) {
                const auto own = paid.constFind(employee.id);
                info.insert(employee.id, weekly_pay::holidayPayInfoFor(employee, HolidayPayMethod::fiftyTwoWeekAverage,
                                             own == paid.cend() ? nullptr : &*own, kNow));
            }
            double holidayPay = 0;
            for (const Absence& absence : std::as_const(absences)) {
                const HolidayPayInfo& own = info[absence.employeeId];
                holidayPay += weekly_pay::holidayPayForAbsence(absence.hours,
                    own.average ? own.average->weeklyHours : std::nullopt, own.basis, std::nullopt, own.weeklyPay, absence.days)
                                  .value_or(0);
            }
            bench::keep(info);
            bench::keep(holidayPay);
        }));
        sums.push_back(bench::timedMs([&] {
            QHash<QString, QHash<qint64, qint64>> minutes;
            for (const TimeEntry& entry : std::as_const(entries)) {
                const QDate day = entry.date.date();
                minutes[entry.employeeId][day.addDays(1 - day.dayOfWeek()).toJulianDay()] += entry.minutes;
            }
            bench::keep(minutes);
        }));
    }
    bench::reportRatio("paid weeks and holiday-pay information", pay, sums, 3);

    // (b) A clock-in delivered to the week's cells.
    QList<TimeEntry> week;
    for (const TimeEntry& entry : std::as_const(entries)) {
        if (entry.date >= monday)
            week.append(entry);
    }
    auto feed = std::make_shared<WeekFeed>();
    state::ProviderContainer container({state::overrideProvider(weekTimeEntriesProvider,
        std::function<void(state::Ref&, state::Emitter<QList<TimeEntry>>)>(
            [feed](state::Ref&, state::Emitter<QList<TimeEntry>> sink) { feed->sink = sink; }))});
    auto subscription = container.listen(weekMinutesByCellProvider, [](const auto&, const auto&) {}, true, nullptr);
    feed->sink->data(week);
    std::vector<double> delivered;
    std::vector<double> passes;
    for (int round = 0; round < kRounds; ++round) {
        QList<TimeEntry> withClockIn = week;
        TimeEntry open = workedEntry(round % kStaff, today, 9);
        open.minutes = 0;
        open.clockOutAt.reset();
        withClockIn.append(open);
        delivered.push_back(bench::timedMs([&] {
            feed->sink->data(std::move(withClockIn));
            bench::keep(container.read(weekMinutesByCellProvider));
        }));
        passes.push_back(bench::timedMs([&] {
            QHash<QString, int> cells;
            for (const TimeEntry& entry : std::as_const(week))
                cells[entry.employeeId + u'|' + entry.date.date().toString(Qt::ISODate)] += entry.minutes;
            bench::keep(cells);
        }));
    }
    std::printf("%lld entries in the week\n", qlonglong(week.size()));
    bench::reportRatio("clock-in delivered to the week's cells", delivered, passes, 3);
    return 0;
}
