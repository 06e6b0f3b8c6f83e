/*
 * Runs the staff clock on several simulated devices that share one store, and checks that a change
 * on one shows up on the others. The till device carries Ann's login and a clock button, while the
 * office device carries Cal's login and the hours screen with its box of people on the clock.
 * Tests tap a control, pump events until the expected state arrives, and then read the messages,
 * the tooltips and the stored time entries. Time is held by the device set and moves when a test
 * moves it. The suite runs against both the local and the cloud backend.
 */
#include "providers/people/staff_hours_notifier.h"
#include "providers/people/staff_week_providers.h"
#include "screens/staff/clock_in_button.h"
#include "screens/staff/on_the_clock_box.h"
#include "screens/staff/staff_hours_screen.h"
#include "screens/staff/staff_screen_devices.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::staff;
using namespace ravelin::staff_screens;
using test::await;
using test::processUntil;

namespace {

// The till's clock button on one device and the hours screen's box on another, on one
// shop's store: each change reaches the other through the live list of who is on the clock.
class ClockTwoDevices : public ::testing::TestWithParam<Backend> {
protected:
    // Both devices get the same employee e1 tied to the login u1, so the till acts as Ann herself
    // and the office acts as Cal, who is somebody else.
    void SetUp() override
    {
        devices.employ(till, {hourlyEmployee("e1", "Ann", QString("u1"))});
        devices.employ(office, {hourlyEmployee("e1", "Ann", QString("u1"))});
        StaffScreenDevices::select(till, tillLogin("u1", "Ann"));
        StaffScreenDevices::select(office, tillLogin("u9", "Cal"));
    }
    // Nothing here calls show(), so the helper waits for the button to make itself visible. The
    // window is its parent and owns it.
    ClockInButton* button(StaffScreenDevices::Device& device)
    {
        auto* shown = new ClockInButton(*device.container, device.window.get());
        EXPECT_TRUE(processUntil([&] { return shown->isVisible(); }));
        return shown;
    }
    static StaffHoursScreen* hours(StaffScreenDevices::Device& device) { return StaffScreenDevices::show<StaffHoursScreen>(device); }
    static bool says(const StaffScreenDevices::Device& device, const QString& text)
    {
        return StaffScreenDevices::messages(device).contains(text);
    }
    // Used for failure messages, whose fixed beginning is followed by a reason that the tests do
    // not pin down.
    static bool saysStarting(const StaffScreenDevices::Device& device, const QString& prefix)
    {
        for (const QString& message : StaffScreenDevices::messages(device)) {
            if (message.startsWith(prefix))
                return true;
        }
        return false;
    }

    // Must stay declared before till and office, whose initialisers call add() on it. Those
    // references also have to outlive later calls of add(), as one test adds a third device and
    // then goes on using office.
    StaffScreenDevices devices{GetParam()};
    StaffScreenDevices::Device& till = devices.add(StaffScreenDevices::kOwnOnly);
    StaffScreenDevices::Device& office = devices.add(StaffScreenDevices::kEveryone);
};

TEST_P(ClockTwoDevices, AClockInAtTheTillIsClockedOutFromTheOfficeAndTheButtonFollows)
{
    ClockInButton* clock = button(till);
    StaffHoursScreen* screen = hours(office);
    EXPECT_EQ(clock->button()->toolTip(), "Clock in");

    clock->button()->click();
    // Checked straight after the click, before any events run: the button must lock at once so
    // that a second tap cannot start another change.
    EXPECT_TRUE(clock->isBusy());
    EXPECT_FALSE(clock->button()->isEnabled());
    ASSERT_TRUE(processUntil([&] { return !clock->isBusy(); }, 10000));
    EXPECT_TRUE(says(till, "Clocked in at 10:00."));
    ASSERT_TRUE(processUntil([&] { return screen->clockBox()->lines().size() == 1; }, 10000)) << "the office lists Ann";
    EXPECT_EQ(screen->clockBox()->lines()[0].name->text(), "Ann");
    // The message can come before the open entry reaches the button, so this waits for the entry
    // before the time is moved.
    ASSERT_TRUE(processUntil([&] { return clock->openEntry().has_value(); }, 10000));
    // Moves the shared time on by 2 h 5 min. The timers are a separate thing and are advanced on
    // their own, so that the tooltip can catch up with the new time.
    devices.now = devices.now.addSecs(2 * 3600 + 5 * 60);
    devices.timers.advance(std::chrono::seconds(30));
    EXPECT_EQ(clock->button()->toolTip(), "Clocked in — 2h 5m. Tap to clock out.");

    screen->clockBox()->lines()[0].clockOut->click();
    ASSERT_TRUE(processUntil([&] { return says(office, "Clocked out — 2h 5m recorded."); }, 10000));
    EXPECT_TRUE(processUntil([&] { return !clock->openEntry().has_value(); }, 10000)) << "the till's button flips";
    EXPECT_EQ(clock->button()->toolTip(), "Clock in");
    EXPECT_TRUE(processUntil([&] { return screen->clockBox()->isHidden(); }, 10000));
    const QList<TimeEntry> day = await(devices.repository().getTimeEntries(at(2025, 6, 4), at(2025, 6, 4))).records;
    ASSERT_EQ(day.size(), 1) << "one entry, written through the one clocking road";
    // 2 × 60 + 5 = 125 minutes, the same span the tooltip and the office message gave as 2h 5m.
    EXPECT_EQ(day[0].minutes, 125);
    // The entry was opened by Ann at the till, but the name on it is that of the office login that
    // closed it.
    EXPECT_EQ(day[0].recordedByName, "Cal");
}

TEST_P(ClockTwoDevices, ATapBehindAnotherDevicesClockInShowsItsTime)
{
    // The refusal is set before the employee, the login and the button exist, so the button never
    // gets a live list to learn from.
    auto& lagging = devices.add(StaffScreenDevices::kOwnOnly);
    lagging.refusing->refuseListens("time_entries"); // its list of who is on the clock never arrives
    devices.employ(lagging, {hourlyEmployee("e1", "Ann", QString("u1"))});
    StaffScreenDevices::select(lagging, tillLogin("u1", "Ann"));
    ClockInButton* clock = button(lagging);

    // Ann is clocked in at 10:00 from the office and the time then moves to 10:20. The lagging
    // button still offers Clock in, and its tap must report 10:00, the start of the entry already
    // open, and not 10:20.
    await(office.container->notifier(staffHoursProvider).clockIn("e1", QString("Cal")));
    devices.now = devices.now.addSecs(20 * 60);
    EXPECT_EQ(clock->button()->toolTip(), "Clock in");
    clock->button()->click();
    ASSERT_TRUE(processUntil([&] { return !clock->isBusy(); }, 10000));
    EXPECT_TRUE(says(lagging, "Clocked in at 10:00.")) << StaffScreenDevices::messages(lagging).join(" | ").toStdString();
    const QList<TimeEntry> day = await(devices.repository().getTimeEntries(at(2025, 6, 4), at(2025, 6, 4))).records;
    EXPECT_EQ(day.size(), 1) << "the second tap opened nothing";
}

TEST_P(ClockTwoDevices, ARefusedWriteIsToldOnTheButtonAndOnTheBox)
{
    ClockInButton* clock = button(till);
    StaffHoursScreen* screen = hours(office);
    // Makes the till's write fail, so that the button has to give up its busy state, say why and
    // be usable again.
    till.refusing->refuse("clock_guards", 0, 100);
    clock->button()->click();
    ASSERT_TRUE(processUntil([&] { return !clock->isBusy(); }, 10000));
    EXPECT_TRUE(saysStarting(till, "Could not record the clock change: "));
    EXPECT_TRUE(clock->button()->isEnabled());
    // Without this the clock-in that follows, on the same device, would be refused as well.
    till.refusing->clearRules();

    await(till.container->notifier(staffHoursProvider).clockIn("e1", QString("Ann")));
    ASSERT_TRUE(processUntil([&] { return screen->clockBox()->lines().size() == 1; }, 10000));
    // Now the office is the one refused. Its box must put the clock-out button back and keep Ann's
    // line, because the store still has her on the clock.
    office.refusing->refuse("time_entries", 0, 100);
    screen->clockBox()->lines()[0].clockOut->click();
    EXPECT_FALSE(screen->clockBox()->lines()[0].clockOut->isEnabled()) << "one tap at a time";
    ASSERT_TRUE(processUntil([&] { return saysStarting(office, "Could not record the clock change: "); }, 10000));
    EXPECT_TRUE(screen->clockBox()->lines()[0].clockOut->isEnabled());
    EXPECT_EQ(screen->clockBox()->lines().size(), 1) << "still on the clock";
}

INSTANTIATE_TEST_SUITE_P(Stores, ClockTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud), backendName);

} // namespace
