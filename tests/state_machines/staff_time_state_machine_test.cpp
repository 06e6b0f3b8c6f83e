// One person's clock, day and rota shared by two devices as a state machine: each device
// clocks the person in and out, sets today's hours and copies last week's rota, meeting
// lost answers, refusals and kills before and after the store's commit, with a start
// again on the same disk; and both devices act on the same thing at once, one of them
// held inside its action at the store's commit while the other does it. After every
// command the person has at most one open entry and the guard names it, today's closed
// minutes are what the clock-outs and the hours set make them (never counted twice), and
// the week to fill holds one copy of each shift copied, or is as it was planned.
#include "models/people/clock_guard.h"
#include "models/people/employee.h"
#include "models/people/roster_shift.h"
#include "models/people/time_entry.h"
#include "providers/people/roster_providers.h"
#include "providers/people/staff_hours_notifier.h"
#include "support/commit_fault_store.h"
#include "support/core/shop_devices.h"
#include "support/gate_store.h"
#include "support/state_machine_runs.h"
#include "support/wait.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QSet>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace ravelin;
using test::await;
using test::CommitFault;
using test::processUntil;

namespace {

constexpr int kClockDevices = 2;
const QString kClockedPerson = QStringLiteral("e1");
const QString kEntriesFragment = QStringLiteral("/time_entries/");
const QString kGuardsFragment = QStringLiteral("/clock_guards/");
const QString kShiftsFragment = QStringLiteral("/roster_shifts/");

struct StaffTimeModel {};

struct StaffTimeWorld {
    // A device's store as started: the gate beneath the faults.
    struct DeviceStores {
        std::shared_ptr<test::GateStore> gate;
        std::shared_ptr<test::CommitFaultStore> faults;
    };

    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::map<QString, DeviceStores> stores; // by device id, the live start's
    // Every start's, stopped or live: their kills' waits end as the devices go.
    std::vector<std::shared_ptr<test::CommitFaultStore>> everyStart;
    std::unique_ptr<test::ShopDevices> devices;
    // Whether the person is on the clock, since when, and today's closed minutes.
    std::optional<QDateTime> openSince;
    qint64 closedMinutes = 0;
    // Whether a copy of last week has been written; the week as planned before it.
    bool copied = false;
    QSet<QString> plannedIds;
    QDateTime today;
    QDateTime sourceWeek;
    QDateTime targetWeek;

    StaffTimeWorld()
    {
        test::ShopDevices::Options options;
        options.wrapStore = [this](std::shared_ptr<platform::DocumentStore> own, const QString& deviceId) {
            auto gate = std::make_shared<test::GateStore>(std::move(own));
            auto faults = std::make_shared<test::CommitFaultStore>(gate, killed);
            stores[deviceId] = {gate, faults};
            everyStart.push_back(faults);
            return std::shared_ptr<platform::DocumentStore>(faults);
        };
        options.endKills = [this] {
            for (const auto& store : everyStart)
                store->stop();
        };
        devices = std::make_unique<test::ShopDevices>(std::move(options));
        today = QDateTime(devices->now().date(), QTime(0, 0));
        targetWeek = today.addDays(1 - today.date().dayOfWeek());
        sourceWeek = targetWeek.addDays(-7);
        seed();
    }
    void seed()
    {
        const auto employee = [](const QString& id, bool active) {
            Employee e;
            e.id = id;
            e.name = id;
            e.startDate = QDateTime(QDate(2024, 1, 8), QTime(0, 0));
            e.isActive = active;
            e.lastUpdated = e.startDate;
            return e;
        };
        await(devices->documents().set(devices->collection("employees") + "/e1", employee("e1", true).toMap()));
        await(devices->documents().set(devices->collection("employees") + "/e2", employee("e2", false).toMap()));
        const auto shift = [](const QString& id, const QString& who, const QDateTime& date, int start) {
            return RosterShift{id, who, date, start, start + 240, 0, std::nullopt, date};
        };
        const QList<RosterShift> planned{shift("w1", "e1", sourceWeek.addDays(1), 540), shift("w2", "e1", sourceWeek.addDays(1), 840),
            shift("w3", "e2", sourceWeek.addDays(2), 540), shift("w4", "e1", sourceWeek.addDays(6), 600),
            shift("p1", "e1", targetWeek.addDays(3), 600)};
        for (const RosterShift& s : planned)
            await(devices->documents().set(devices->collection("roster_shifts") + "/" + s.id, s.toMap()));
        plannedIds = {"p1"};
    }
    DeviceStores& store(int i) { return stores.at(QStringLiteral("till-%1").arg(i + 1)); }
    StaffHoursNotifier& hours(int i) { return devices->device(i).notifier(staffHoursProvider); }

    // Runs the work on the device until it ends or the kill waited for strikes; then
    // starts the killed device again. Gives whether it ended without a failure. Work a
    // kill left waiting ends as the devices go.
    bool run(int i, std::function<QCoro::Task<>(state::ProviderContainer&)> work)
    {
        auto failure = std::make_shared<QString>();
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<>(state::ProviderContainer&)> work,
                std::shared_ptr<QString> failure) -> QCoro::Task<> {
                try {
                    co_await work(device);
                } catch (...) {
                    *failure = errorMessage(std::current_exception());
                    if (failure->isEmpty())
                        *failure = QStringLiteral("failed");
                }
            }(devices->device(i), std::move(work), failure));
        RC_ASSERT(processUntil([&] { return *done || *killed; }, 30000));
        store(i).faults->disarm();
        if (*killed) {
            *killed = false;
            devices->restart(i);
            return false;
        }
        if (!failure->isEmpty())
            RC_LOG() << "device " << i << ": " << failure->toStdString() << "\n";
        return failure->isEmpty();
    }
    // Starts the work on device 0 and holds it at its commit touching the fragment; runs
    // `other` on device 1 meanwhile; then lets device 0 go on and waits for it. Gives
    // whether the work was held: one that ended without such a commit came first.
    bool both(const QString& fragment, std::function<QCoro::Task<>(state::ProviderContainer&)> held,
        std::function<QCoro::Task<>(state::ProviderContainer&)> other)
    {
        test::GateStore& gate = *store(0).gate;
        gate.holdNext(fragment);
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<>(state::ProviderContainer&)> work) -> QCoro::Task<> {
                co_await work(device);
            }(devices->device(0), std::move(held)));
        const bool wasHeld = processUntil([&] { return gate.holding() || *done; }, 30000);
        RC_ASSERT(wasHeld);
        const bool reached = !*done;
        RC_ASSERT(run(1, std::move(other)));
        gate.release();
        RC_ASSERT(processUntil([&] { return *done; }, 30000));
        return reached;
    }

    static bool doneDespite(CommitFault fault)
    {
        return fault == CommitFault::none || fault == CommitFault::lostAnswer || fault == CommitFault::killAfter;
    }
    void clockedOut()
    {
        if (openSince)
            closedMinutes += openSince->secsTo(devices->now()) / 60;
        openSince.reset();
    }
    void daySet(double hours)
    {
        const qint64 minutes = std::llround(hours * 60);
        closedMinutes = minutes > 0 ? minutes : 0;
    }

    void check()
    {
        const QList<platform::DocumentSnapshot> stored =
            await(devices->documents().get(platform::Query(devices->collection("time_entries")))).documents;
        QList<TimeEntry> open;
        qint64 closed = 0;
        for (const platform::DocumentSnapshot& document : stored) {
            const TimeEntry entry = TimeEntry::fromMap(document.data);
            RC_ASSERT(entry.date == today);
            if (entry.isOpen())
                open.append(entry);
            else
                closed += entry.minutes;
        }
        RC_ASSERT(open.size() <= 1);
        RC_ASSERT(open.size() == (openSince ? 1 : 0));
        const platform::DocumentSnapshot guard =
            await(devices->documents().get(devices->collection("clock_guards") + "/" + kClockedPerson));
        const std::optional<QString> named = guard.exists ? ClockGuard::fromMap(guard.data).openEntryId : std::nullopt;
        if (openSince) {
            RC_ASSERT(open[0].clockInAt == openSince);
            RC_ASSERT(named == open[0].id);
        } else {
            RC_ASSERT(!named);
        }
        RC_ASSERT(closed == closedMinutes);

        const QList<platform::DocumentSnapshot> shifts =
            await(devices->documents().get(platform::Query(devices->collection("roster_shifts")))).documents;
        QList<RosterShift> target;
        for (const platform::DocumentSnapshot& document : shifts) {
            const RosterShift shift = RosterShift::fromMap(document.data);
            if (shift.date >= targetWeek && shift.date < targetWeek.addDays(7))
                target.append(shift);
        }
        if (copied) {
            // One copy of each active person's shift, a day of its week on.
            RC_ASSERT(target.size() == 3);
            QSet<QString> days;
            for (const RosterShift& shift : target) {
                RC_ASSERT(shift.employeeId == kClockedPerson);
                days.insert(QStringLiteral("%1 %2").arg(shift.date.toString(Qt::ISODate)).arg(shift.startMinute));
            }
            RC_ASSERT(days.size() == 3);
        } else {
            QSet<QString> ids;
            for (const RosterShift& shift : target)
                ids.insert(shift.id);
            RC_ASSERT(ids == plannedIds);
        }
    }
};

using StaffTimeCommand = rc::state::Command<StaffTimeModel, StaffTimeWorld>;

int staffTimePick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

// Each command starts a few minutes after the last.
void staffTimePasses(StaffTimeWorld& world) { world.devices->advance(std::chrono::seconds(60 * staffTimePick(1, 20))); }

struct ClockIn : StaffTimeCommand {
    int device = staffTimePick(0, kClockDevices);
    CommitFault fault = CommitFault(staffTimePick(0, 5));
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        staffTimePasses(world);
        world.store(device).faults->arm(kGuardsFragment, fault);
        const QDateTime now = world.devices->now();
        const bool wasOn = world.openSince.has_value();
        world.run(device, [](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(staffHoursProvider).clockIn(kClockedPerson, QStringLiteral("Ann"));
        });
        if (!wasOn && StaffTimeWorld::doneDespite(fault))
            world.openSince = now;
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "ClockIn(device " << device << ", " << test::kCommitFaultNames[int(fault)] << ")";
    }
};

struct ClockOut : StaffTimeCommand {
    int device = staffTimePick(0, kClockDevices);
    CommitFault fault = CommitFault(staffTimePick(0, 5));
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        staffTimePasses(world);
        world.store(device).faults->arm(kGuardsFragment, fault);
        world.run(device, [](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(staffHoursProvider).clockOut(kClockedPerson, std::nullopt);
        });
        if (StaffTimeWorld::doneDespite(fault))
            world.clockedOut();
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "ClockOut(device " << device << ", " << test::kCommitFaultNames[int(fault)] << ")";
    }
};

struct SetDay : StaffTimeCommand {
    int device = staffTimePick(0, kClockDevices);
    CommitFault fault = CommitFault(staffTimePick(0, 5));
    double hours = staffTimePick(0, 17) / 2.0;
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        staffTimePasses(world);
        world.store(device).faults->arm(kEntriesFragment, fault);
        const QDateTime today = world.today;
        const double set = hours;
        const bool done = world.run(device, [today, set](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(staffHoursProvider).setDayHours(today, kClockedPerson, set);
        });
        // A day with nothing to clear writes nothing, whatever the store would do.
        if (StaffTimeWorld::doneDespite(fault) || done)
            world.daySet(hours);
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "SetDay(device " << device << ", " << hours << " h, " << test::kCommitFaultNames[int(fault)] << ")";
    }
};

struct CopyRota : StaffTimeCommand {
    int device = staffTimePick(0, kClockDevices);
    CommitFault fault = CommitFault(staffTimePick(0, 5));
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        world.store(device).faults->arm(kShiftsFragment, fault);
        const QDateTime target = world.targetWeek.addDays(2);
        world.run(device, [target](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(rosterProvider).copyPreviousWeek(target);
        });
        world.copied = world.copied || StaffTimeWorld::doneDespite(fault);
        world.check();
    }
    void show(std::ostream& os) const override { os << "CopyRota(device " << device << ", " << test::kCommitFaultNames[int(fault)] << ")"; }
};

// Both devices clock the person in at once (or out at once).
struct BothClock : StaffTimeCommand {
    bool in = staffTimePick(0, 2) == 0;
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        staffTimePasses(world);
        const QDateTime now = world.devices->now();
        auto first = std::make_shared<std::optional<TimeEntry>>();
        auto second = std::make_shared<std::optional<TimeEntry>>();
        const bool clockIn = in;
        const auto act = [clockIn](std::shared_ptr<std::optional<TimeEntry>> into) {
            return std::function<QCoro::Task<>(state::ProviderContainer&)>(
                [clockIn, into](state::ProviderContainer& on) -> QCoro::Task<> {
                    StaffHoursNotifier& hours = on.notifier(staffHoursProvider);
                    if (clockIn)
                        *into = co_await hours.clockIn(kClockedPerson, std::nullopt);
                    else
                        *into = co_await hours.clockOut(kClockedPerson, std::nullopt);
                });
        };
        world.both(kGuardsFragment, act(first), act(second));
        if (clockIn) {
            RC_ASSERT(first->has_value() && second->has_value());
            RC_ASSERT(**first == **second);
            if (!world.openSince)
                world.openSince = now;
        } else {
            RC_ASSERT(*first == *second);
            world.clockedOut();
        }
        world.check();
    }
    void show(std::ostream& os) const override { os << (in ? "BothClockIn" : "BothClockOut"); }
};

// One device sets today's hours, held at its commit, while the other clocks out.
struct ClockOutWhileSettingDay : StaffTimeCommand {
    double hours = staffTimePick(0, 17) / 2.0;
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        staffTimePasses(world);
        const QDateTime today = world.today;
        const double set = hours;
        const bool held = world.both(
            kEntriesFragment,
            [today, set](state::ProviderContainer& on) -> QCoro::Task<> {
                co_await on.notifier(staffHoursProvider).setDayHours(today, kClockedPerson, set);
            },
            [](state::ProviderContainer& on) -> QCoro::Task<> {
                co_await on.notifier(staffHoursProvider).clockOut(kClockedPerson, std::nullopt);
            });
        // A day set to none while only the open entry stands has nothing to write, and
        // ends before the clock-out: that entry, closed after, counts.
        if (!held)
            world.daySet(hours);
        world.clockedOut();
        if (held)
            world.daySet(hours);
        world.check();
    }
    void show(std::ostream& os) const override { os << "ClockOutWhileSettingDay(" << hours << " h)"; }
};

struct BothCopyRota : StaffTimeCommand {
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        const QDateTime target = world.targetWeek;
        const auto copy = [target](state::ProviderContainer& on) -> QCoro::Task<> {
            co_await on.notifier(rosterProvider).copyPreviousWeek(target);
        };
        world.both(kShiftsFragment, copy, copy);
        world.copied = true;
        world.check();
    }
    void show(std::ostream& os) const override { os << "BothCopyRota"; }
};

struct RestartClockDevice : StaffTimeCommand {
    int device = staffTimePick(0, kClockDevices);
    void run(const StaffTimeModel&, StaffTimeWorld& world) const override
    {
        world.devices->restart(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

TEST(StaffTimeStateMachine, TwoDevicesNeverOpenTwoEntriesCountADayTwiceOrCopyAShiftTwice)
{
    test::checkStateMachine(
        [] {
            StaffTimeWorld world;
            world.check();
            rc::state::check(StaffTimeModel{}, world,
                rc::state::gen::execOneOfWithArgs<ClockIn, ClockIn, ClockOut, ClockOut, SetDay, CopyRota, BothClock,
                    ClockOutWhileSettingDay, BothCopyRota, RestartClockDevice>());
        },
        test::StateMachineRuns{30, 10});
}

} // namespace
