/*
 * Copies one week's planned shifts into the next through the roster notifier and compares the
 * stored weeks before and after. Weeks are read through a store instance of their own, so the
 * expectations rest on what was written and not on a device's state. The same tests run on the
 * local and the cloud backend, including a race in which a gate holds one device at the store
 * while another completes the same copy. The last test leaves copying aside and follows the
 * rostered minutes of the week on show.
 */
#include "platform/detached_task.h"
#include "providers/people/roster_providers.h"
#include "providers/people/staff_test_devices.h"
#include "providers/people/staff_week_providers.h"
#include "repositories/people/firestore_staff_repository.h"
#include "support/refusing_store.h"

#include <algorithm>
#include <tuple>

using namespace ravelin;
using namespace ravelin::staff_test;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Start and end are minutes from midnight of the shift's date, and an end past 1440 runs into the
// next day: 1200 to 1500 is 20:00 to 01:00. The break is fixed at 30 minutes. The date also serves
// as the last update, which lets a test see that a copy gets a new one.
RosterShift plannedShift(const QString& id, const QString& employee, const QDateTime& date, int start, int end,
    std::optional<QString> note = std::nullopt)
{
    return RosterShift{id, employee, date, start, end, 30, std::move(note), date};
}

// monday must be the first day of the week, as the range is that day and the six after it. Sorting
// by date, start and employee gives a stable order without using the ids, which a copy does not
// take over from its source.
QList<RosterShift> weekOf(StaffDevices& devices, const QDateTime& monday)
{
    FirestoreStaffRepository staff(devices.newStore(), kStoreId);
    QList<RosterShift> shifts = await(staff.getRosterShifts(monday, monday.addDays(6))).records;
    std::sort(shifts.begin(), shifts.end(), [](const RosterShift& a, const RosterShift& b) {
        return std::tie(a.date, a.startMinute, a.employeeId) < std::tie(b.date, b.startMinute, b.employeeId);
    });
    return shifts;
}

class RosterCopy : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Cal is on the staff list but has left, so shifts of e3 can be planned and must still be
        // passed over by a copy.
        Employee left = staffEmployee("e3", "Cal Cole");
        left.isActive = false;
        devices.employ(a, {staffEmployee("e1", "Ann Archer"), staffEmployee("e2", "Bea Baxter"), left});
    }
    void plan(const QList<RosterShift>& shifts) { await(staff.saveRosterShifts(shifts)); }

    StaffDevices devices{GetParam()};
    state::ProviderContainer& a = devices.add();
    // Built from devices, which therefore has to be declared above it.
    FirestoreStaffRepository staff{devices.newStore(), kStoreId};
    // The week of 27 October 2025 follows the clocks going back on Sunday 26 October.
    const QDateTime source = at(2025, 10, 20);
    const QDateTime target = at(2025, 10, 27);
};

TEST_P(RosterCopy, TheWeekBeforesShiftsReplaceTheWeekByCalendarDays)
{
    RosterNotifier& rota = a.notifier(rosterProvider);
    plan({plannedShift("old", "e1", at(2025, 10, 28), 600, 900)});
    // An empty source week is a case of its own. It returns 0 and leaves the target alone, so
    // asking too early does not wipe a plan already made.
    EXPECT_EQ(await(rota.copyPreviousWeek(at(2025, 10, 30, 15))), 0) << "nothing last week";
    EXPECT_EQ(weekOf(devices, target).size(), 1) << "the week is left as it was";

    // Five shifts are planned and one belongs to e3, so four are copied. The two on 21 October
    // belong to the same person, which shows that a copy's id cannot rest on employee and day
    // alone.
    plan({plannedShift("early", "e1", at(2025, 10, 21), 540, 780), plannedShift("late", "e1", at(2025, 10, 21), 960, 1200),
        plannedShift("bar", "e2", at(2025, 10, 25), 1200, 1500, QString("Tasting")),
        plannedShift("sunday", "e2", at(2025, 10, 26), 600, 960), plannedShift("gone", "e3", at(2025, 10, 22), 540, 1020)});
    // A Thursday of the week to fill.
    EXPECT_EQ(await(rota.copyPreviousWeek(at(2025, 10, 30, 15))), 4);
    const QList<RosterShift> copied = weekOf(devices, target);
    ASSERT_EQ(copied.size(), 4) << "the shift planned before is gone, the one who left gets none";
    EXPECT_EQ(copied[0].date, at(2025, 10, 28));
    EXPECT_EQ(copied[1].date, at(2025, 10, 28));
    EXPECT_NE(copied[0].id, "early");
    EXPECT_NE(copied[0].id, copied[1].id);
    // 25 October plus seven calendar days is 1 November. The shift ends at minute 1500, after
    // midnight, but keeps the date on which it starts.
    EXPECT_EQ(copied[2].date, at(2025, 11, 1)) << "Saturday's late shift stays on Saturday";
    EXPECT_EQ(copied[2].startMinute, 1200);
    EXPECT_EQ(copied[2].endMinute, 1500);
    EXPECT_EQ(copied[2].breakMinutes, 30);
    EXPECT_EQ(copied[2].note, "Tasting");
    EXPECT_EQ(copied[3].date, at(2025, 11, 2)) << "Sunday to Sunday across the change of the clocks";
    // Where the clocks go back on 26 October that day has 25 hours. Adding 7 times 24 hours to its
    // midnight would give 23:00 on 1 November, so the days have to be counted by the calendar.
    EXPECT_EQ(copied[3].date.time(), QTime(0, 0));
    EXPECT_EQ(copied[3].lastUpdated, devices.now);

    // Copying again writes the same copies, once.
    EXPECT_EQ(await(rota.copyPreviousWeek(target)), 4);
    // The lists are compared as whole records, so a second copy must arrive at the same shifts
    // again and not add four more beside them.
    EXPECT_EQ(weekOf(devices, target), copied);
}

TEST_P(RosterCopy, AWeekOfOnlyStaffWhoLeftIsClearedAndCountsNothing)
{
    plan({plannedShift("gone", "e3", at(2025, 10, 22), 540, 1020), plannedShift("planned", "e1", at(2025, 10, 29), 540, 1020)});
    // Last week does hold a shift here, though none that can be copied. The week is therefore
    // replaced by nothing, and Ann's planned shift goes, unlike after an empty week.
    EXPECT_EQ(await(a.notifier(rosterProvider).copyPreviousWeek(target)), 0);
    EXPECT_TRUE(weekOf(devices, target).isEmpty());
}

TEST_P(RosterCopy, TwoDevicesCopyingAtOnceWriteEachShiftOnce)
{
    plan({plannedShift("s1", "e1", at(2025, 10, 21), 540, 1020), plannedShift("s2", "e2", at(2025, 10, 22), 540, 1020),
        plannedShift("planned", "e2", at(2025, 10, 29), 600, 700)});
    state::ProviderContainer& b = devices.add();
    // The gate is set before A starts, so A's copy stops at its roster_shifts call and B can run a
    // complete copy in between.
    devices.gate(0).holdNext("roster_shifts");
    // Minus one means not finished yet, because 0 is a count that a copy can really return.
    auto copiedByA = std::make_shared<int>(-1);
    // The coroutine gets its values as parameters, which are kept in its frame. Captures would be
    // lost with the temporary lambda while the copy is still waiting at the gate.
    platform::startDetached(
        [](state::ProviderContainer& on, QDateTime week, std::shared_ptr<int> copied) -> QCoro::Task<> {
            *copied = co_await on.notifier(rosterProvider).copyPreviousWeek(week);
        }(a, target, copiedByA),
        QStringLiteral("roster-copy-test"));
    ASSERT_TRUE(processUntil([&] { return devices.gate(0).holding(); }, 10000));
    EXPECT_EQ(await(b.notifier(rosterProvider).copyPreviousWeek(target)), 2);
    devices.gate(0).release();
    ASSERT_TRUE(processUntil([&] { return *copiedByA >= 0; }, 10000));
    EXPECT_EQ(*copiedByA, 2);
    // Both devices report 2 and the week holds 2 in all. The shift planned for 29 October has gone
    // and A's late write has doubled nothing.
    const QList<RosterShift> week = weekOf(devices, target);
    ASSERT_EQ(week.size(), 2);
    EXPECT_EQ(week[0].employeeId, "e1");
    EXPECT_EQ(week[1].employeeId, "e2");
}

TEST_P(RosterCopy, AFailedCopyLeavesTheWeekAsItWas)
{
    plan({plannedShift("s1", "e1", at(2025, 10, 21), 540, 1020), plannedShift("planned", "e2", at(2025, 10, 29), 600, 700)});
    const QList<RosterShift> before = weekOf(devices, target);
    auto refusing = std::make_shared<test::RefusingStore>(devices.newStore());
    // Only this second device works through the refusing store. The plan and both readings of the
    // week use ordinary stores, so they are not refused.
    state::ProviderContainer& b = devices.add({state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(
        documentStoreProvider, std::shared_ptr<platform::DocumentStore>(refusing))});
    refusing->refuse("roster_shifts");
    EXPECT_THROW(await(b.notifier(rosterProvider).copyPreviousWeek(target)), Error);
    EXPECT_EQ(weekOf(devices, target), before);
}

TEST_P(RosterCopy, TheWeeksShiftsAndRosteredMinutesFollowTheWeekShown)
{
    plan({plannedShift("s1", "e1", at(2025, 10, 21), 540, 1020), plannedShift("s2", "e1", at(2025, 10, 21), 1080, 1140),
        plannedShift("s3", "e1", at(2025, 10, 28), 540, 600)});
    a.notifier(weekStartProvider).set(at(2025, 10, 23));
    // This first read sets the loading going. The value is checked afterwards by polling, since
    // the shifts arrive later.
    a.read(weekRosteredByCellProvider);
    // The key is the employee and the day. 540 to 1020 is 480 minutes, or 450 without the break,
    // and 1080 to 1140 leaves 30, so the cell adds up to 480. The shift of 28 October lies outside
    // the week of Monday 20 October.
    EXPECT_EVENTUALLY_EQ(a.read(weekRosteredByCellProvider), (QHash<QString, int>{{"e1|2025-10-21", 450 + 30}}));
    a.notifier(weekStartProvider).set(target);
    EXPECT_EVENTUALLY_EQ(a.read(weekRosteredByCellProvider), (QHash<QString, int>{{"e1|2025-10-28", 30}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, RosterCopy, ::testing::Values(Backend::Local, Backend::Cloud), backendName);

} // namespace
