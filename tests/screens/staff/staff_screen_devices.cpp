/*
 * Builds the model records and simulated tills that the staff screen tests run on. The free
 * functions return filled-in values whose dates are fixed or passed in. StaffScreenDevices opens a
 * new store for each device and each repository, over one SQLite path and, for the cloud backend,
 * one fake Firestore, so that what one of them writes can reach the others. add() comes first:
 * employ(), select() and messages() all work on the Device it returns. At the end the windows go
 * down before the containers their screens read from.
 */
#include "screens/staff/staff_screen_devices.h"

#include "platform/auth/embedded_auth_service.h"
#include "providers/accounts/staff_providers.h"
#include "providers/auth_provider.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/people/employees_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

namespace ravelin::staff_screens {

Employee hourlyEmployee(const QString& id, const QString& name, std::optional<QString> appUserId)
{
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.startDate = at(2024, 9, 2);
    employee.hourlyRate = 12.5;
    employee.appUserId = std::move(appUserId);
    employee.lastUpdated = at(2025, 1, 6, 9);
    return employee;
}

AppUser tillLogin(const QString& id, const QString& name)
{
    AppUser user;
    user.id = id;
    user.name = name;
    user.roleId = QStringLiteral("staff");
    return user;
}

TimeEntry workedEntry(const QString& id, const QString& employeeId, const QDateTime& day, int minutes)
{
    TimeEntry entry;
    entry.id = id;
    entry.employeeId = employeeId;
    entry.date = day;
    entry.minutes = minutes;
    // With a day given at midnight, the entry counts as last updated 18 hours later, at 18:00
    // unless the clocks change that day.
    entry.lastUpdated = day.addSecs(18 * 3600);
    return entry;
}

TimeEntry openEntry(const QString& id, const QString& employeeId, const QDateTime& clockedIn)
{
    TimeEntry entry;
    entry.id = id;
    entry.employeeId = employeeId;
    // The date is the midnight that starts the clock-in day, while clockInAt keeps the time: 4
    // June 09:30 gives a date of 4 June 00:00. The minutes are left unset here, as the entry is
    // still running.
    entry.date = QDateTime(clockedIn.date(), QTime(0, 0));
    entry.source = TimeEntrySource::clockIn;
    entry.clockInAt = clockedIn;
    entry.lastUpdated = clockedIn;
    return entry;
}

RosterShift plannedShift(const QString& id, const QString& employeeId, const QDateTime& day, int start, int end, int breakMinutes)
{
    RosterShift shift;
    shift.id = id;
    shift.employeeId = employeeId;
    shift.date = day;
    shift.startMinute = start;
    shift.endMinute = end;
    shift.breakMinutes = breakMinutes;
    shift.lastUpdated = day;
    return shift;
}

// The number of days is taken from the caller and not worked out from the first and last date, so
// a test can store part of a day but has to keep the two in step itself.
Absence storedAbsence(const QString& id, const QString& employeeId, AbsenceType type, const QDateTime& first,
    const QDateTime& last, double days, AbsenceStatus status)
{
    Absence absence;
    absence.id = id;
    absence.employeeId = employeeId;
    absence.type = type;
    absence.startDate = first;
    absence.endDate = last;
    absence.days = days;
    absence.status = status;
    absence.lastUpdated = at(2025, 5, 1, 9);
    return absence;
}

StaffScreenDevices::StaffScreenDevices(Backend backend)
{
    // For the local backend cloud_ stays null, and newStore() hands that null on. dir_ is declared
    // before cloud_, so its path exists by now.
    if (backend == Backend::Cloud)
        cloud_ = test::makeFakeFirestore(dir_.path());
}

StaffScreenDevices::~StaffScreenDevices()
{
    // The screens are children of these windows and were built on a reference to the device's
    // container, so every window is deleted before any container stops.
    for (auto& device : devices_)
        device->window.reset();
    for (auto& slot : slots_)
        slot->stop();
}

std::shared_ptr<platform::DocumentStore> StaffScreenDevices::newStore()
{
    // The path is the same for each call, which is what makes separate stores share their records.
    return test::deviceStore(dir_.filePath("store.sqlite"), cloud_.get(), std::chrono::milliseconds(100));
}

FirestoreStaffRepository StaffScreenDevices::repository() { return FirestoreStaffRepository(newStore(), kStaffStoreId); }

StaffScreenDevices::Device& StaffScreenDevices::add(QSet<QString> permissions)
{
    auto device = std::make_unique<Device>();
    // Calls from the container meet the gate first, then the refusing store, then the real one.
    // The device keeps both wrappers so that a test can steer them while the container runs.
    device->refusing = std::make_shared<test::RefusingStore>(newStore());
    device->gate = std::make_shared<test::GateStore>(device->refusing);
    // The slot is added before the overrides are built, because its number names the sign-in file:
    // the first device gets auth-1.sqlite, the second auth-2.sqlite. Sign-in is thus kept apart
    // while the shop's records are shared.
    slots_.push_back(std::make_unique<test::SecondDevice>());
    std::vector<state::ProviderOverride> overrides{state::overrideWithValue(listenerStoreIdProvider, kStaffStoreId),
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
            std::make_shared<platform::EmbeddedAuthService>(
                dir_.filePath(QStringLiteral("auth-%1.sqlite").arg(slots_.size())), "device")),
        state::overrideWithValue(lostAnswerPausesProvider,
            LostAnswerPauses{{std::chrono::milliseconds(20), std::chrono::milliseconds(40)}}),
        state::overrideWithValue(currentPermissionsProvider, std::move(permissions)),
        state::overrideWithValue(timerFactoryProvider, timers.factory())};
    // The clock reads the member now at each call, so a test that sets now moves the time of all
    // its devices. The lambda holds this, so the object has to stay where it is.
    device->container = &slots_.back()->start({device->gate, kStaffStoreId, [this] { return now; }, nullptr, {}, std::move(overrides)});
    // The shared lists start again when the sign-in state first settles: a device is
    // ready once it has, so a list delivered later is never emptied by that start.
    EXPECT_TRUE(test::processUntil(
        [&] { return device->container->read(authNotifierProvider) != AuthStatus::loading; }, 10000));
    device->window = std::make_unique<QWidget>();
    device->window->resize(1100, 800);
    device->window->show();
    devices_.push_back(std::move(device));
    // Each Device lives on the heap, so this reference stays valid when a later add() makes the
    // vector grow.
    return *devices_.back();
}

void StaffScreenDevices::employ(Device& device, const QList<Employee>& employees)
{
    // Writes go through a store of their own, past the device's gate and refusing store, so a
    // device set to refuse or hold commits does not block the setup.
    FirestorePayrollRepository payroll(newStore(), kStaffStoreId);
    for (const Employee& employee : employees)
        test::await(payroll.saveEmployee(employee));
    device.container->read(employeesProvider);
    // The wait compares sizes and not contents, so it relies on a shop that had no employees
    // before: with two passed, it ends once the device lists two.
    ASSERT_TRUE(test::processUntil(
        [&] { return device.container->read(employeesProvider).size() == employees.size(); }, 10000));
}

void StaffScreenDevices::select(Device& device, const std::optional<AppUser>& user)
{
    device.container->notifier(currentAppUserProvider).select(user);
}

QStringList StaffScreenDevices::messages(const Device& device)
{
    QStringList texts;
    // The search goes through the whole tree below the window by object name, so a label counts
    // whichever screen raised it, even while it is hidden.
    for (const QLabel* label : device.window->findChildren<QLabel*>(QStringLiteral("transientMessage")))
        texts.append(label->text());
    return texts;
}

} // namespace ravelin::staff_screens
