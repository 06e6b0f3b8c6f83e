// The staff screens of a shop of 30 staff on the embedded store: four weeks of time
// entries and shifts (two or three entries and one shift a working day each) and a year
// of absences (one a month each).
// (a) A clock-in delivered to the hours screen (the week's entries and the open entries
// arrive with it), until the screen has painted it, and the clock-out that follows,
// until the grid's cell has painted its minutes; each beside a plain pass over the week's
// entries summing their minutes by employee and day (goal: at most 3×).
// (b) A saved shift delivered to the rota, until the grid's cell has painted it, beside a
// plain pass over the week's shifts summing their planned minutes by employee and day
// (goal: at most 3×).
// (c) The longest the window's event loop waits while the hours, the rota and the holiday
// screens open on the store, scroll, and step back and forth through the weeks or the
// years (goal: no gap over 50 ms).
// Medians of the rounds, each measured in turn with its floor. Figures are reported,
// never enforced.
#include "bench_device.h"
#include "bench_documents.h"
#include "bench_figures.h"
#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/local_time_zone.h"
#include "providers/accounts/staff_providers.h"
#include "providers/people/roster_providers.h"
#include "providers/people/staff_week_providers.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "repositories/people/firestore_staff_repository.h"
#include "screens/staff/holiday_year_bar.h"
#include "screens/staff/on_the_clock_box.h"
#include "screens/staff/roster_grid.h"
#include "screens/staff/roster_model.h"
#include "screens/staff/staff_holiday_screen.h"
#include "screens/staff/staff_hours_grid.h"
#include "screens/staff/staff_hours_model.h"
#include "screens/staff/staff_hours_screen.h"
#include "screens/staff/staff_roster_screen.h"
#include "screens/staff/staff_week_bar.h"
#include "state/provider_container.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/people/staff_week.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kStaff = 30;
constexpr int kWeeks = 4;
constexpr int kRounds = 9;
constexpr int kSteps = 3;
// The rows of a grid that show without scrolling.
constexpr int kRowsOnScreen = 5;
const QString kStoreId = QStringLiteral("bench_store");

QString staffId(int person) { return QStringLiteral("emp-%1").arg(person, 2, 10, QLatin1Char('0')); }

QString path(const QString& collection, const QString& id)
{
    return FirestoreRepository::kStoresCollection + u'/' + kStoreId + u'/' + collection + u'/' + id;
}

Employee contracted(int person, const QDateTime& started)
{
    Employee employee;
    employee.id = staffId(person);
    employee.name = QStringLiteral("Staff %1").arg(person);
    employee.startDate = started;
    employee.hourlyRate = 12.21 + person % 5;
    employee.contractedDaysPerWeek = 5;
    employee.contractedHoursPerWeek = 37.5;
    employee.lastUpdated = started;
    return employee;
}

TimeEntry worked(int person, const QDateTime& day, int part)
{
    TimeEntry entry;
    entry.id = QStringLiteral("%1-%2-%3").arg(staffId(person)).arg(day.date().toJulianDay()).arg(part);
    entry.employeeId = staffId(person);
    entry.date = day;
    entry.minutes = 150 + (person * 7 + part * 13) % 90;
    entry.lastUpdated = day.addSecs(18 * 3600);
    return entry;
}

RosterShift planned(int person, const QDateTime& day, int startMinute)
{
    RosterShift shift;
    shift.id = QStringLiteral("%1-%2").arg(staffId(person)).arg(day.date().toJulianDay());
    shift.employeeId = staffId(person);
    shift.date = day;
    shift.startMinute = startMinute;
    shift.endMinute = startMinute + 480;
    shift.breakMinutes = 30;
    shift.lastUpdated = day;
    return shift;
}

Absence away(int person, int month, const QDateTime& first)
{
    Absence absence;
    absence.id = QStringLiteral("%1-a%2").arg(staffId(person)).arg(month);
    absence.employeeId = staffId(person);
    absence.type = month % 4 == 3 ? AbsenceType::sickness : AbsenceType::holiday;
    absence.startDate = first;
    absence.endDate = first.addDays(1);
    absence.days = 2;
    absence.lastUpdated = first;
    return absence;
}

// Counts the paint events of every widget, so that a delivery is timed until its change
// is on the screen.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// How long from the delivery until what it changed is shown and a paint has followed.
template <typename Deliver, typename Shown>
double deliveredMs(Paints& paints, Deliver deliver, Shown shown)
{
    const int before = paints.count;
    return bench::timedMs([&] {
        deliver();
        QDeadlineTimer deadline(5'000);
        while (!(shown() && paints.count > before) && !deadline.hasExpired())
            QCoreApplication::processEvents();
    });
}

// Lists pushed into an overridden live list, as the store's listener would.
template <typename T>
struct Feed {
    std::optional<state::Emitter<QList<T>>> sink;

    state::ProviderOverride over(const state::StreamProvider<QList<T>>& provider)
    {
        return state::overrideProvider(provider, std::function<void(state::Ref&, state::Emitter<QList<T>>)>(
            [this](state::Ref&, state::Emitter<QList<T>> emitter) { sink = emitter; }));
    }
};

std::vector<state::ProviderOverride> manager(const QTemporaryDir& home, platform::BoxStore& boxes)
{
    std::vector<state::ProviderOverride> overrides = bench::signedInDevice(home, boxes, kStoreId);
    overrides.push_back(state::overrideWithValue(currentPermissionsProvider,
        QSet<QString>{QStringLiteral("staffHours"), QStringLiteral("staffRoster"), QStringLiteral("staffHoliday"),
            QStringLiteral("staffHoursAll")}));
    return overrides;
}

// The row of the employee in a week's grid.
template <typename Model>
int rowOf(const Model& model, const QString& employeeId)
{
    for (int row = 0; row + 1 < model.rowCount(); ++row) {
        if (model.employeeAt(row).id == employeeId)
            return row;
    }
    return -1;
}

// A manager selected at the till, who sees everyone's hours.
void selectManager(state::ProviderContainer& container)
{
    AppUser user;
    user.id = QStringLiteral("manager");
    user.name = QStringLiteral("Manager");
    container.notifier(currentAppUserProvider).select(user);
}

// Waits for the window's work to settle before a gap is watched again.
void settle() { test::processFor(30); }

template <typename Screen>
Screen* openIn(state::ProviderContainer& container, QWidget& window)
{
    auto* screen = new Screen(container, &window);
    screen->resize(window.size());
    screen->show();
    return screen;
}

// Scrolls from the top to the bottom in ten steps, letting the window draw each.
void scrollThrough(QScrollBar* bar)
{
    for (int step = 0; step <= 10; ++step) {
        bar->setValue(bar->maximum() * step / 10);
        test::processFor(10);
    }
}

// The longest event-loop gap while a week's screen opens on the store, scrolls, and steps
// back through the weeks and forward again, each week waited for.
template <typename Screen>
double weekScreenGap(state::ProviderContainer& container, QWidget& window)
{
    test::EventLoopGaps gaps;
    gaps.start();
    auto* screen = openIn<Screen>(container, window);
    const auto shown = [&] {
        return !screen->isLoading() && screen->model()->rowCount() == kStaff + 1
            && screen->model()->dayAt(screen->model()->firstDay) == container.read(weekStartProvider);
    };
    test::processUntil(shown, 60'000);
    scrollThrough(screen->grid()->verticalScrollBar());
    for (int step = 0; step < 2 * kSteps; ++step) {
        (step < kSteps ? screen->weekBar()->previousButton() : screen->weekBar()->nextButton())->click();
        test::processUntil(shown, 60'000);
        test::processFor(10);
    }
    const double longest = gaps.longestMs();
    delete screen;
    settle();
    return longest;
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());

    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime monday = today.addDays(1 - today.date().dayOfWeek());
    QList<TimeEntry> week;
    QList<RosterShift> shifts;
    bench::Documents documents;
    for (int person = 0; person < kStaff; ++person) {
        const Employee employee = contracted(person, today.addYears(-2));
        documents.append({path(FirestorePayrollRepository::kEmployees, employee.id), employee.toMap()});
        for (int back = kWeeks - 1; back >= 0; --back) {
            for (int d = 0; d < 7; ++d) {
                if ((d + person) % 7 >= 5)
                    continue;
                const QDateTime day = monday.addDays(d - 7 * back);
                const RosterShift shift = planned(person, day, 8 * 60 + (person % 4) * 60);
                documents.append({path(FirestoreStaffRepository::kRosterShifts, shift.id), shift.toMap()});
                if (back == 0)
                    shifts.append(shift);
                for (int part = 0; part < 2 + (d + person) % 2; ++part) {
                    const TimeEntry entry = worked(person, day, part);
                    documents.append({path(FirestoreStaffRepository::kTimeEntries, entry.id), entry.toMap()});
                    if (back == 0)
                        week.append(entry);
                }
            }
        }
        for (int month = 0; month < 12; ++month) {
            const Absence absence = away(person, month, today.addMonths(month - 8).addDays(person % 20));
            documents.append({path(FirestoreStaffRepository::kAbsences, absence.id), absence.toMap()});
        }
    }
    {
        state::ProviderContainer writer(bench::signedInDevice(home, boxes, kStoreId));
        bench::writeAll(*writer.read(documentStoreProvider), documents);
    }
    std::printf("%d staff, %lld documents; this week %lld entries and %lld shifts\n", kStaff, qlonglong(documents.size()),
        qlonglong(week.size()), qlonglong(shifts.size()));

    Paints paints;
    app.installEventFilter(&paints);

    // (a) and (b): the week's lists delivered through overridden live lists.
    {
        Feed<TimeEntry> weekFeed;
        Feed<TimeEntry> openFeed;
        Feed<RosterShift> shiftFeed;
        std::vector<state::ProviderOverride> overrides = manager(home, boxes);
        overrides.push_back(weekFeed.over(weekTimeEntriesProvider));
        overrides.push_back(openFeed.over(openTimeEntriesProvider));
        overrides.push_back(shiftFeed.over(weekRosterShiftsProvider));
        state::ProviderContainer container(std::move(overrides));
        selectManager(container);
        QWidget window;
        window.resize(1100, 800);
        window.show();
        auto* hours = openIn<staff::StaffHoursScreen>(container, window);
        weekFeed.sink->data(week);
        openFeed.sink->data({});
        shiftFeed.sink->data(shifts);
        if (!test::processUntil([&] { return !hours->isLoading() && hours->model()->rowCount() == kStaff + 1; }, 60'000)) {
            std::printf("the hours never showed: %s\n", qPrintable(hours->bodyText()->text()));
            return 1;
        }
        settle();

        std::vector<double> clockIns;
        std::vector<double> clockOuts;
        std::vector<double> entryPasses;
        for (int round = 0; round < kRounds; ++round) {
            const QString person = hours->model()->employeeAt(round % kRowsOnScreen).id;
            TimeEntry open = worked(person.mid(4).toInt(), today, 9);
            open.minutes = 0;
            open.source = TimeEntrySource::clockIn;
            open.clockInAt = QDateTime::currentDateTime().addSecs(-3600);
            QList<TimeEntry> clockedIn = week;
            clockedIn.append(open);
            clockIns.push_back(deliveredMs(
                paints,
                [&] {
                    openFeed.sink->data({open});
                    weekFeed.sink->data(clockedIn);
                },
                [&] { return hours->clockBox()->lines().size() == 1; }));

            TimeEntry closed = open;
            closed.clockOutAt = open.clockInAt->addSecs(60 * (60 + round));
            closed.minutes = 60 + round;
            QList<TimeEntry> clockedOut = week;
            clockedOut.append(closed);
            const int row = rowOf(*hours->model(), open.employeeId);
            const int column = staff::StaffHoursModel::firstDay + today.date().dayOfWeek() - 1;
            const staff::HoursCell was = hours->model()->cell(row, column);
            clockOuts.push_back(deliveredMs(
                paints,
                [&] {
                    openFeed.sink->data({});
                    weekFeed.sink->data(clockedOut);
                },
                [&] { return hours->clockBox()->lines().isEmpty() && !(hours->model()->cell(row, column) == was); }));
            entryPasses.push_back(bench::timedMs([&] {
                QHash<QString, int> cells;
                for (const TimeEntry& entry : std::as_const(clockedOut))
                    cells[staff_week::cellKey(entry.employeeId, entry.date)] += entry.minutes;
                bench::keep(cells);
            }));
            weekFeed.sink->data(week);
            settle();
        }
        bench::reportRatio("clock-in delivered, painted", clockIns, entryPasses, 3);
        bench::reportRatio("clock-out delivered, its cell painted", clockOuts, entryPasses, 3);
        delete hours;

        auto* rota = openIn<staff::StaffRosterScreen>(container, window);
        if (!test::processUntil([&] { return !rota->isLoading() && rota->model()->rowCount() == kStaff + 1; }, 60'000)) {
            std::printf("the rota never showed\n");
            return 1;
        }
        settle();
        // The shifts of the rows on the screen: a change off it paints nothing.
        QList<int> onScreen;
        for (int i = 0; i < shifts.size(); ++i) {
            if (rowOf(*rota->model(), shifts[i].employeeId) < kRowsOnScreen)
                onScreen.append(i);
        }
        std::vector<double> saved;
        std::vector<double> shiftPasses;
        for (int round = 0; round < kRounds; ++round) {
            QList<RosterShift> changed = shifts;
            const int at = onScreen[(round * 3) % onScreen.size()];
            changed[at].endMinute += 15 * (round + 1);
            const RosterShift& shift = changed[at];
            const int row = rowOf(*rota->model(), shift.employeeId);
            const int column = staff::RosterModel::firstDay + shift.date.date().dayOfWeek() - 1;
            const staff::RosterShiftCell was = rota->model()->cell(row, column);
            saved.push_back(deliveredMs(
                paints, [&] { shiftFeed.sink->data(changed); }, [&] { return !(rota->model()->cell(row, column) == was); }));
            shiftPasses.push_back(bench::timedMs([&] {
                QHash<QString, int> cells;
                for (const RosterShift& each : std::as_const(changed))
                    cells[staff_week::cellKey(each.employeeId, each.date)] += each.plannedMinutes();
                bench::keep(cells);
            }));
            shiftFeed.sink->data(shifts);
            settle();
        }
        bench::reportRatio("saved shift delivered, its cell painted", saved, shiftPasses, 3);
        delete rota;
    }

    // (c) The screens on the store: opening, scrolling and stepping through weeks and years.
    state::ProviderContainer container(manager(home, boxes));
    selectManager(container);
    QWidget window;
    window.resize(1100, 800);
    window.show();
    settle();
    double longestHours = 0;
    double longestRota = 0;
    double longestHoliday = 0;
    for (int round = 0; round < 3; ++round) {
        longestHours = std::max(longestHours, weekScreenGap<staff::StaffHoursScreen>(container, window));
        longestRota = std::max(longestRota, weekScreenGap<staff::StaffRosterScreen>(container, window));

        test::EventLoopGaps gaps;
        gaps.start();
        auto* holiday = openIn<staff::StaffHolidayScreen>(container, window);
        test::processUntil([&] { return holiday->cards().size() == kStaff; }, 60'000);
        scrollThrough(holiday->findChild<QScrollArea*>()->verticalScrollBar());
        for (int step = 0; step < 2; ++step) {
            (step == 0 ? holiday->yearBar()->previousButton() : holiday->yearBar()->nextButton())->click();
            test::processFor(300);
        }
        longestHoliday = std::max(longestHoliday, gaps.longestMs());
        delete holiday;
        settle();
    }
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms)\n", "longest event-loop gap, hours", longestHours);
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms)\n", "longest event-loop gap, rota", longestRota);
    std::printf("%-44s %9.2f ms (goal ≤ 50 ms)\n", "longest event-loop gap, holiday", longestHoliday);
    return 0;
}
