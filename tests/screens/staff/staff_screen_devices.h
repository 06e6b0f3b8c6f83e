#pragma once

#include "models/accounts/app_user.h"
#include "models/people/absence.h"
#include "models/people/employee.h"
#include "models/people/roster_shift.h"
#include "models/people/time_entry.h"
#include "repositories/people/firestore_staff_repository.h"
#include "state/provider_container.h"
#include "support/core/second_device.h"
#include "support/gate_store.h"
#include "support/manual_timers.h"
#include "support/refusing_store.h"

#include <QDateTime>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ravelin::fakes {
class FakeFirestore;
}

namespace ravelin::staff_screens {

enum class Backend { Local, Cloud };

inline const QString kStaffStoreId = QStringLiteral("kestrel_myshopify_com");

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// An hourly employee (£12.50), linked to the till login given.
Employee hourlyEmployee(const QString& id, const QString& name, std::optional<QString> appUserId = std::nullopt);
AppUser tillLogin(const QString& id, const QString& name);
TimeEntry workedEntry(const QString& id, const QString& employeeId, const QDateTime& day, int minutes);
TimeEntry openEntry(const QString& id, const QString& employeeId, const QDateTime& clockedIn);
RosterShift plannedShift(const QString& id, const QString& employeeId, const QDateTime& day, int start, int end, int breakMinutes = 0);
Absence storedAbsence(const QString& id, const QString& employeeId, AbsenceType type, const QDateTime& first,
    const QDateTime& last, double days, AbsenceStatus status = AbsenceStatus::approved);

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Local ? "Local" : "Cloud";
}

// Devices of one shop, on two embedded stores over one file or on the fake cloud
// database, each with the permissions it is given, a store that can refuse commits or
// hold one at its gate, the test's clock and timers, and a shown window for its screens.
class StaffScreenDevices {
public:
    static inline const QSet<QString> kEveryone{QStringLiteral("staffHours"), QStringLiteral("staffRoster"),
        QStringLiteral("staffHoliday"), QStringLiteral("staffHoursAll")};
    static inline const QSet<QString> kOwnOnly{
        QStringLiteral("staffHours"), QStringLiteral("staffRoster"), QStringLiteral("staffHoliday")};

    struct Device {
        state::ProviderContainer* container = nullptr;
        std::shared_ptr<test::RefusingStore> refusing;
        std::shared_ptr<test::GateStore> gate;
        std::unique_ptr<QWidget> window;
    };

    explicit StaffScreenDevices(Backend backend = Backend::Local);
    ~StaffScreenDevices();

    // A new device whose staff user holds these permissions.
    Device& add(QSet<QString> permissions);
    // A repository of the shop's store, for what a test stores or reads directly.
    FirestoreStaffRepository repository();
    // Stores the employees and waits until the device lists them.
    void employ(Device& device, const QList<Employee>& employees);
    // Selects the staff user at the device's till.
    static void select(Device& device, const std::optional<AppUser>& user);
    // Opens the screen in the device's window, filling it.
    template <typename Screen>
    static Screen* show(Device& device)
    {
        auto* screen = new Screen(*device.container, device.window.get());
        screen->resize(device.window->size());
        screen->show();
        return screen;
    }
    // The texts of the transient messages over the device's window, oldest first.
    static QStringList messages(const Device& device);

    // A store of the shop's records of its own, as another device's.
    std::shared_ptr<platform::DocumentStore> newStore();

    QDateTime now = at(2025, 6, 4, 10); // a Wednesday
    test::ManualTimers timers{now};

private:

    QTemporaryDir dir_;
    std::unique_ptr<fakes::FakeFirestore> cloud_;
    std::vector<std::unique_ptr<test::SecondDevice>> slots_;
    std::vector<std::unique_ptr<Device>> devices_;
};

} // namespace ravelin::staff_screens
