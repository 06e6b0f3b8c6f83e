/*
 * Checks clocking in and out, setting a day's hours by hand, the week's totals and who may see
 * whose hours. Actions go through a device's notifier, while most results are read back through a
 * separate repository, so they show what was stored. Time comes from devices.now, which a test
 * moves forward before an action to fix the minutes it expects. The tests on two devices hold one
 * of them at a store call, let the other finish, and then release the first, which turns a race
 * into a fixed order of steps.
 */
#include "models/accounts/app_user.h"
#include "platform/detached_task.h"
#include "providers/accounts/staff_providers.h"
#include "providers/people/people_repositories.h"
#include "providers/people/staff_hours_notifier.h"
#include "providers/people/staff_visibility_providers.h"
#include "providers/people/staff_week_providers.h"
#include "providers/people/staff_test_devices.h"
#include "repositories/people/firestore_staff_repository.h"

#include <algorithm>

using namespace ravelin;
using namespace ravelin::staff_test;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Both ends of the range are whole days and count as part of it, so passing the same day twice
// gives that day's entries. They are sorted by id so that lists can be compared directly.
QList<TimeEntry> entriesOf(StaffDevices& devices, const QDateTime& from, const QDateTime& to)
{
    FirestoreStaffRepository staff(devices.newStore(), kStoreId);
    QList<TimeEntry> entries = await(staff.getTimeEntries(from, to)).records;
    std::sort(entries.begin(), entries.end(), [](const TimeEntry& a, const TimeEntry& b) { return a.id < b.id; });
    return entries;
}

// A clocked entry starts at 09:00 and ends after the given minutes, so 412 gives 15:52. One that
// is not clocked has no clock times and keeps the default source.
TimeEntry storedEntry(const QString& id, const QDateTime& date, int minutes, bool clocked)
{
    TimeEntry entry;
    entry.id = id;
    entry.employeeId = "e1";
    entry.date = date;
    entry.minutes = minutes;
    if (clocked) {
        entry.source = TimeEntrySource::clockIn;
        entry.clockInAt = date.addSecs(9 * 3600);
        entry.clockOutAt = entry.clockInAt->addSecs(minutes * 60);
    }
    entry.lastUpdated = date.addSecs(18 * 3600);
    return entry;
}

AppUser tillUser(const QString& id, const QString& name)
{
    AppUser user;
    user.id = id;
    user.name = name;
    user.roleId = "staff";
    return user;
}

class StaffHoursOneDevice : public ::testing::Test {
protected:
    StaffDevices devices{Backend::Local};
    // Declared after devices, which it is taken from, and before hours, which refers into it.
    state::ProviderContainer& device = devices.add();
    StaffHoursNotifier& hours = device.notifier(staffHoursProvider);
    const QDateTime monday = at(2025, 6, 2);
};

TEST_F(StaffHoursOneDevice, ClockingInTwiceOpensOneEntryAndClockingOutWhenOffWritesNothing)
{
    // Nobody is on the clock yet, so there is nothing to close, and the empty result tells the
    // caller so.
    EXPECT_FALSE(await(hours.clockOut("e1", QString("Ann"))));
    EXPECT_TRUE(entriesOf(devices, monday, monday).isEmpty());

    devices.now = at(2025, 6, 2, 9, 0, 30);
    const TimeEntry first = await(hours.clockIn("e1", QString("Ann")));
    EXPECT_TRUE(first.isOpen());
    EXPECT_EQ(first.date, monday);
    EXPECT_EQ(first.source, TimeEntrySource::clockIn);
    devices.now = at(2025, 6, 2, 9, 30);
    // The whole entry is compared. The second tap changes neither the start of 9:00:30 nor the
    // name Ann, although it comes half an hour later and under Bea's name.
    EXPECT_EQ(await(hours.clockIn("e1", QString("Bea"))), first) << "the second tap returns the first entry";
    EXPECT_EQ(entriesOf(devices, monday, monday), QList<TimeEntry>{first}) << "and writes nothing";

    devices.now = at(2025, 6, 2, 9, 59, 59);
    const std::optional<TimeEntry> closed = await(hours.clockOut("e1", std::nullopt));
    ASSERT_TRUE(closed);
    // From 9:00:30 to 9:59:59 is 59 minutes and 29 seconds, kept as 59 whole minutes.
    EXPECT_EQ(closed->minutes, 59);
    // No name was given when clocking out, so the one from clocking in stays.
    EXPECT_EQ(closed->recordedByName, "Ann");
    EXPECT_EQ(entriesOf(devices, monday, monday), QList<TimeEntry>{*closed});
    EXPECT_FALSE(await(hours.clockOut("e1", std::nullopt)));

    // Back on the clock after the break: a second entry of the day.
    devices.now = at(2025, 6, 2, 10, 30);
    // A closed entry is not opened again. Coming back makes a new one with its own id, so the
    // break between them is not counted as work.
    EXPECT_NE(await(hours.clockIn("e1", std::nullopt)).id, first.id);
    EXPECT_EQ(entriesOf(devices, monday, monday).size(), 2);
}

TEST_F(StaffHoursOneDevice, SettingADaysHoursKeepsTheFirstEntryAndWhatTheClockMeasured)
{
    FirestoreStaffRepository staff(devices.newStore(), kStoreId);
    const QDateTime tuesday = at(2025, 6, 3);
    // The selected user is the source of the recorded name, as setDayHours itself is not given
    // one.
    device.notifier(currentAppUserProvider).select(tillUser("u1", "Cal"));

    // The time of day, 15:00, is dropped: the entry is found under Tuesday. 6.5 hours become 390
    // minutes.
    await(hours.setDayHours(at(2025, 6, 3, 15), "e1", 6.5));
    QList<TimeEntry> day = entriesOf(devices, tuesday, tuesday);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].minutes, 390);
    EXPECT_EQ(day[0].source, TimeEntrySource::manual);
    EXPECT_EQ(day[0].recordedByName, "Cal");
    // 0.004 hours are 0.24 of a minute. The test for an empty day has to come after rounding, or
    // an entry of zero minutes would remain.
    await(hours.setDayHours(tuesday, "e1", 0.004));
    EXPECT_TRUE(entriesOf(devices, tuesday, tuesday).isEmpty()) << "0.004 rounds to no minutes and clears the day";

    // A clocked day corrected twice keeps what the clock measured.
    const TimeEntry clocked = storedEntry("t1", tuesday, 412, true);
    await(staff.saveTimeEntry(clocked));
    await(hours.setDayHours(tuesday, "e1", 7));
    day = entriesOf(devices, tuesday, tuesday);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].id, "t1");
    EXPECT_EQ(day[0].minutes, 420);
    EXPECT_EQ(day[0].originalMinutes, 412);
    EXPECT_EQ(day[0].clockInAt, clocked.clockInAt);
    EXPECT_EQ(day[0].clockOutAt, clocked.clockOutAt);
    EXPECT_EQ(day[0].source, TimeEntrySource::clockIn);
    await(hours.setDayHours(tuesday, "e1", 8));
    day = entriesOf(devices, tuesday, tuesday);
    EXPECT_EQ(day[0].minutes, 480);
    // The second correction replaces 420 with 480 but leaves the original at 412. Taking the
    // previous value each time would lose the measured minutes after two corrections.
    EXPECT_EQ(day[0].originalMinutes, 412);

    // Two manual entries: the first holds the day, the second goes.
    const QDateTime wednesday = at(2025, 6, 4);
    await(staff.saveTimeEntry(storedEntry("m1", wednesday, 120, false)));
    await(staff.saveTimeEntry(storedEntry("m2", wednesday, 60, false)));
    await(hours.setDayHours(wednesday, "e1", 5));
    day = entriesOf(devices, wednesday, wednesday);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].id, "m1");
    EXPECT_EQ(day[0].minutes, 300);
    // The original is the first entry's own 120 minutes, not the day's earlier total of 180.
    EXPECT_EQ(day[0].originalMinutes, 120);

    // An entry still on the clock is left alone.
    const QDateTime thursday = at(2025, 6, 5);
    // Built as not clocked and then given a source and a start by hand, because a clocked entry
    // from the helper would also get an end and no longer be open.
    TimeEntry open = storedEntry("o1", thursday, 0, false);
    open.source = TimeEntrySource::clockIn;
    open.clockInAt = at(2025, 6, 5, 9);
    await(staff.saveTimeEntry(open));
    await(staff.saveTimeEntry(storedEntry("c1", thursday, 200, true)));
    // Zero hours clear the day of its closed entry c1. The open one has to survive, since its
    // person could not clock out otherwise.
    await(hours.setDayHours(thursday, "e1", 0));
    EXPECT_EQ(entriesOf(devices, thursday, thursday), QList<TimeEntry>{open});
}

TEST_F(StaffHoursOneDevice, TheWeekAndItsCellsFollowTheStore)
{
    WeekStartNotifier& week = device.notifier(weekStartProvider);
    EXPECT_EQ(week.state(), monday);
    // Across the change of the clocks, a day given mid-week is the Monday of its week.
    week.set(at(2025, 3, 30, 23, 30));
    // 30 March 2025 is a Sunday, so its week began on the 24th. The short day and the late hour
    // must not push the result to a neighbouring day or away from midnight.
    EXPECT_EQ(week.state(), at(2025, 3, 24));
    week.set(at(2025, 6, 4, 15));
    EXPECT_EQ(week.state(), monday);

    // Read once before anything is saved, so the later entries have to reach cells that are
    // already in use.
    device.read(weekMinutesByCellProvider);
    FirestoreStaffRepository staff(devices.newStore(), kStoreId);
    await(staff.saveTimeEntry(storedEntry("t1", at(2025, 6, 3), 240, true)));
    await(staff.saveTimeEntry(storedEntry("t2", at(2025, 6, 3), 60, false)));
    await(staff.saveTimeEntry(storedEntry("t3", at(2025, 6, 9), 60, false)));
    // The clocked 240 and the manual 60 minutes of 3 June add up to 300 in one cell. The entry of
    // 9 June belongs to the next week and is left out.
    EXPECT_EVENTUALLY_EQ(device.read(weekMinutesByCellProvider), (QHash<QString, int>{{"e1|2025-06-03", 300}}));

    devices.now = at(2025, 6, 4, 8);
    const TimeEntry open = await(device.notifier(staffHoursProvider).clockIn("e2", std::nullopt));
    device.read(openTimeEntriesProvider);
    // Until the list has loaded, valueOr gives an empty one, so the comparison is repeated until
    // the open entry appears.
    EXPECT_EVENTUALLY_EQ(device.read(openTimeEntriesProvider).valueOr({}), QList<TimeEntry>{open});
}

TEST(StaffVisibility, WhoSeesWhom)
{
    struct Row {
        const char* name;
        std::optional<AppUser> user;
        QSet<QString> permissions;
        bool seesAll;
        QStringList visible;
    };
    // The permission alone is not enough, as the first row holds it with nobody selected and sees
    // no one. In the second row ann comes before Bea despite the small letter, so the order
    // ignores case, and Cal is missing because he has left.
    const Row rows[] = {
        {"nobody selected", std::nullopt, {kStaffHoursAllPermission}, false, {}},
        {"with the permission, everyone active by name", tillUser("u1", "Ann"), {kStaffHoursAllPermission}, true,
            {"ann Archer", "Bea Baxter"}},
        {"without it, only their own, even having left", tillUser("u3", "Cal"), {"staffHours"}, false, {"Cal Cole"}},
        {"a login linked to nobody sees nobody", tillUser("u9", "Dee"), {"staffHours"}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new set of devices for each row keeps the staff and the selected user of one case out
        // of the next.
        StaffDevices devices(Backend::Local);
        state::ProviderContainer& device = devices.add({state::overrideWithValue(currentPermissionsProvider, row.permissions)});
        // The last argument is the id of the login linked to this person. Cal's u3 matches the
        // third row's user, while u9 in the fourth matches nobody.
        Employee left = staffEmployee("e3", "Cal Cole", QString("u3"));
        left.isActive = false;
        devices.employ(device, {staffEmployee("e2", "Bea Baxter", QString("u2")), staffEmployee("e1", "ann Archer", QString("u1")), left});
        device.notifier(currentAppUserProvider).select(row.user);
        EXPECT_EQ(device.read(canSeeAllStaffHoursProvider), row.seesAll);
        QStringList names;
        for (const Employee& employee : device.read(visibleEmployeesProvider))
            names << employee.name;
        EXPECT_EQ(names, row.visible);
    }
}

class StaffHoursTwoDevices : public ::testing::TestWithParam<Backend> {
protected:
    // Runs the action on a device until the gate holds it inside, at its store call.
    template <typename Work>
    std::shared_ptr<bool> startHeld(int device, const QString& fragment, Work work)
    {
        // The gate must be set before the action starts, or the store call it should catch could
        // already have passed.
        devices.gate(device).holdNext(fragment);
        auto done = std::make_shared<bool>(false);
        // The action and its flag are handed over as parameters, so they live in the coroutine's
        // frame after this function has returned. The action's own captures stay alive with it.
        platform::startDetached(
            [](Work work, std::shared_ptr<bool> done) -> QCoro::Task<> {
                // If the action throws, the flag is never set and the caller's wait for it fails,
                // so an error cannot pass for a finished action.
                co_await work();
                *done = true;
            }(std::move(work), done),
            QStringLiteral("staff-hours-test"));
        EXPECT_TRUE(processUntil([&] { return devices.gate(device).holding(); }, 10000));
        // The action is still held when this returns. The caller has to release the gate and then
        // wait for the flag before it reads a result.
        return done;
    }

    StaffDevices devices{GetParam()};
    state::ProviderContainer& a = devices.add();
    state::ProviderContainer& b = devices.add();
    const QDateTime monday = at(2025, 6, 2);
};

TEST_P(StaffHoursTwoDevices, BothClockingOnePersonInAtOnceOpenOneEntryWhichBothReturn)
{
    devices.now = at(2025, 6, 2, 9);
    // A's result is written inside the detached action, so it sits in shared storage and may be
    // read only once the flag is set.
    auto fromA = std::make_shared<std::optional<TimeEntry>>();
    const std::shared_ptr<bool> aDone = startHeld(0, "clock_guards", [&a = a, fromA]() -> QCoro::Task<> {
        *fromA = co_await a.notifier(staffHoursProvider).clockIn("e1", QString("Ann"));
    });
    // B runs to its end while A waits at clock_guards. A's attempt therefore goes on after B's
    // entry exists and has to find it.
    const TimeEntry fromB = await(b.notifier(staffHoursProvider).clockIn("e1", QString("Bea")));
    devices.gate(0).release();
    ASSERT_TRUE(processUntil([&] { return *aDone; }, 10000));
    ASSERT_TRUE(fromA->has_value());
    EXPECT_EQ(**fromA, fromB) << "A, second to write, returns B's entry";
    EXPECT_EQ(entriesOf(devices, monday, monday), QList<TimeEntry>{fromB});

    // And both clocking out at once close it once.
    devices.now = at(2025, 6, 2, 17);
    auto closedByA = std::make_shared<std::optional<TimeEntry>>();
    const std::shared_ptr<bool> outDone = startHeld(0, "clock_guards", [&a = a, closedByA]() -> QCoro::Task<> {
        *closedByA = co_await a.notifier(staffHoursProvider).clockOut("e1", QString("Ann"));
    });
    const std::optional<TimeEntry> closedByB = await(b.notifier(staffHoursProvider).clockOut("e1", QString("Bea")));
    devices.gate(0).release();
    ASSERT_TRUE(processUntil([&] { return *outDone; }, 10000));
    ASSERT_TRUE(closedByB);
    // From 9:00 to 17:00 is 480 minutes.
    EXPECT_EQ(closedByB->minutes, 480);
    // Both optionals are compared whole, so A must return B's closed entry and not an empty
    // result, as it would for someone who was never on the clock.
    EXPECT_EQ(*closedByA, closedByB) << "the clock-out that came second returns the first";
    EXPECT_EQ(entriesOf(devices, monday, monday), QList<TimeEntry>{*closedByB});
}

TEST_P(StaffHoursTwoDevices, AClockOutWhileTheDayIsSetIsKeptAsTheClocksMinutes)
{
    devices.now = at(2025, 6, 2, 9);
    const TimeEntry open = await(a.notifier(staffHoursProvider).clockIn("e1", std::nullopt));
    devices.now = at(2025, 6, 2, 17);
    // B has read the day, the entry still open, and is about to write it.
    const std::shared_ptr<bool> bDone = startHeld(1, "time_entries", [&b = b, monday = monday]() -> QCoro::Task<> {
        co_await b.notifier(staffHoursProvider).setDayHours(monday, "e1", 7);
    });
    const std::optional<TimeEntry> closed = await(a.notifier(staffHoursProvider).clockOut("e1", std::nullopt));
    ASSERT_TRUE(closed);
    devices.gate(1).release();
    ASSERT_TRUE(processUntil([&] { return *bDone; }, 10000));

    const QList<TimeEntry> day = entriesOf(devices, monday, monday);
    ASSERT_EQ(day.size(), 1) << "the day is not counted twice";
    EXPECT_EQ(day[0].id, open.id);
    EXPECT_EQ(day[0].minutes, 420);
    // The clock measured 480 minutes from 9:00 to 17:00 and B set 7 hours, or 420. Had B added an
    // entry of its own beside the closed one, the day would count 900.
    EXPECT_EQ(day[0].originalMinutes, 480);
    EXPECT_EQ(day[0].clockOutAt, closed->clockOutAt);
}

TEST_P(StaffHoursTwoDevices, HoursSetBeforeTheWeekHasLoadedDoNotDoubleTheDay)
{
    FirestoreStaffRepository staff(devices.newStore(), kStoreId);
    await(staff.saveTimeEntry(storedEntry("t1", monday, 300, true)));
    // B has never loaded the week.
    await(b.notifier(staffHoursProvider).setDayHours(monday, "e1", 6));
    // The stored 300 minutes are replaced by 360 in the same entry. A device that trusted its own
    // empty week would have added a second one and made the day 660.
    const QList<TimeEntry> day = entriesOf(devices, monday, monday);
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].id, "t1");
    EXPECT_EQ(day[0].minutes, 360);
}

// Only the tests with two devices run on both backends. The others in these tests of hours create
// their devices on the local one.
INSTANTIATE_TEST_SUITE_P(Backends, StaffHoursTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud), backendName);

} // namespace
