/*
 * Simulates several devices of one shop, so that staff tests can let them work on the same stored
 * data at the same time. A test builds StaffDevices for one backend, calls add once per device and
 * seeds the shop through employ. The devices share the database, the store id and the clock, while
 * each gets its own store instance, gate and sign-in file. A test then holds or releases a device
 * through its gate.
 */
#pragma once

#include "models/people/employee.h"
#include "platform/auth/embedded_auth_service.h"
#include "providers/operation_journal.h"
#include "providers/people/employees_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/gate_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ravelin::staff_test {

enum class Backend { Local, Cloud };

inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

inline Employee staffEmployee(const QString& id, const QString& name, std::optional<QString> appUserId = std::nullopt)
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

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Local ? "Local" : "Cloud";
}

// Devices of one shop on two instances of the embedded store over one file, or on the
// fake cloud database; each device's store holds a gate, so a test can keep one device
// inside an action at a store call while the other acts. Every device's clock is `now`.
class StaffDevices {
public:
    explicit StaffDevices(Backend backend)
    {
        // With the local backend cloud_ stays null, and newStore passes that null on as the sign
        // to use the file.
        if (backend == Backend::Cloud)
            cloud_ = test::makeFakeFirestore(dir_.path());
    }
    // Stops the devices while the gates, the database and the directory they work on still exist.
    ~StaffDevices()
    {
        for (auto& slot : slots_)
            slot->stop();
    }

    std::shared_ptr<platform::DocumentStore> newStore()
    {
        return test::deviceStore(dir_.filePath("store.sqlite"), cloud_.get(), std::chrono::milliseconds(100));
    }
    QString path(const QString& relative) const { return "stores/" + kStoreId + "/" + relative; }

    // A new device, with the overrides given beside the defaults.
    state::ProviderContainer& add(std::vector<state::ProviderOverride> extra = {})
    {
        auto gate = std::make_shared<test::GateStore>(newStore());
        gates_.push_back(gate);
        slots_.push_back(std::make_unique<test::SecondDevice>());
        // The new slot is already counted here, so the first device signs in through auth-1.sqlite
        // although its gate has index 0.
        std::vector<state::ProviderOverride> overrides{state::overrideWithValue(listenerStoreIdProvider, kStoreId),
            state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                std::make_shared<platform::EmbeddedAuthService>(
                    dir_.filePath(QStringLiteral("auth-%1.sqlite").arg(slots_.size())), "device")),
            state::overrideWithValue(lostAnswerPausesProvider,
                LostAnswerPauses{{std::chrono::milliseconds(20), std::chrono::milliseconds(40)}})};
        std::move(extra.begin(), extra.end(), std::back_inserter(overrides));
        // The clock reads now through this at each call: assigning now moves the time on every
        // device, and the object must stay where it was built.
        return slots_.back()->start({gate, kStoreId, [this] { return now; }, nullptr, {}, std::move(overrides)});
    }
    // Devices count from 0 in the order they were added; an index out of range throws.
    test::GateStore& gate(int device) { return *gates_.at(size_t(device)); }

    // Stores the employees and waits until the device lists them.
    void employ(state::ProviderContainer& device, const QList<Employee>& employees)
    {
        // Saving through a store of its own goes round the device's gate, so a held gate can't
        // block the seeding.
        FirestorePayrollRepository payroll(newStore(), kStoreId);
        for (const Employee& employee : employees)
            test::await(payroll.saveEmployee(employee));
        device.read(employeesProvider);
        // Compares just the number of employees, so it suits a shop with no others stored. A
        // failure here leaves this helper but not the calling test.
        ASSERT_TRUE(test::processUntil([&] { return device.read(employeesProvider).size() == employees.size(); }, 10000));
    }

    QDateTime now = at(2025, 6, 2, 10);

private:
    // Declared first and so destroyed last, after the stores that keep their files in it.
    QTemporaryDir dir_;
    std::unique_ptr<fakes::FakeFirestore> cloud_;
    std::vector<std::shared_ptr<test::GateStore>> gates_;
    std::vector<std::unique_ptr<test::SecondDevice>> slots_;
};

} // namespace ravelin::staff_test
