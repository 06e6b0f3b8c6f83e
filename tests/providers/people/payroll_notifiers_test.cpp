/*
 * Drives the employee, pay run and payroll settings notifiers and watches how their state follows
 * the document store. Changes made on one device travel through shared storage to the lists
 * another device has open, so those tests poll with processUntil and do not expect the change at
 * once. The tests on a single device put a RefusingStore between the notifiers and an embedded
 * store, which lets them compare the state a notifier shows with what was written. Writing
 * straight to the embedded store plays the part of another device.
 */
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/people/employees_provider.h"
#include "providers/people/payroll_config_provider.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

enum class NotifierBackend { Local, Cloud };

const QString kPeopleStoreId = QStringLiteral("kestrel_myshopify_com");

Employee staffMember(const QString& id, const QString& name, bool active = true)
{
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.startDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    employee.isActive = active;
    employee.lastUpdated = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    return employee;
}

// The period is cut down to the first day of the month and the creation time equals the payment
// date. The tests here rely only on the id and on the payment date's place in the list.
PayrollRun runPaidOn(const QString& id, const QDate& paid)
{
    PayrollRun run;
    run.id = id;
    run.periodStart = QDateTime(QDate(paid.year(), paid.month(), 1), QTime(0, 0));
    run.periodEnd = run.periodStart;
    run.paymentDate = QDateTime(paid, QTime(0, 0));
    run.createdAt = run.paymentDate;
    return run;
}

QStringList namesOf(const QList<Employee>& employees)
{
    QStringList names;
    for (const Employee& employee : employees)
        names << employee.name;
    return names;
}

// Two devices of the shop with their payroll lists, on two instances of the embedded
// store over one file or on the fake cloud database.
class PayrollTwoDevices : public ::testing::TestWithParam<NotifierBackend> {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so no store is opened in a
        // folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        // For the Local backend cloud stays null, and the two devices meet in the one store.sqlite
        // instead.
        if (GetParam() == NotifierBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    void TearDown() override
    {
        // Both devices are stopped here, before the members are destroyed, because their stores
        // still use the cloud database and the files in dir.
        b.stop();
        a.stop();
    }

    state::ProviderContainer& device(test::SecondDevice& slot)
    {
        // Each call opens a new store instance, so two slots share data only through the file or
        // the fake cloud and never through an object in memory.
        const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        return slot.start({store, kPeopleStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kPeopleStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-2"))}});
    }
    static bool holds(test::SecondDevice& slot, const QString& name)
    {
        // Reads the provider again on each poll, so a list that was rebuilt in between is seen
        // too.
        return namesOf(slot.container().read(employeesProvider)).contains(name);
    }

    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
};

TEST_P(PayrollTwoDevices, EmployeesAndRunsSavedOnOneDeviceReachTheOtherLive)
{
    EmployeesNotifier& onA = device(a).notifier(employeesProvider);
    // B reads both lists before A saves anything, so what arrives later has to come in as a live
    // change and not as part of a first load.
    device(b).read(employeesProvider);
    device(b).read(payrollRunsProvider);

    await(onA.save(staffMember("e1", "Ann Archer")));
    ASSERT_TRUE(processUntil([&] { return holds(b, "Ann Archer"); }, 10000));

    // An edit of A's reaches B in place.
    Employee renamed = staffMember("e1", "Ann Baker");
    // update takes the employee as it was and as it should be. The id e1 is the same in both, so B
    // must end with one person and not with Archer beside Baker.
    await(onA.update(staffMember("e1", "Ann Archer"), renamed));
    ASSERT_TRUE(processUntil([&] { return holds(b, "Ann Baker"); }, 10000));
    EXPECT_EQ(b.container().read(employeesProvider).size(), 1);

    PayrollRunsNotifier& runsOnA = a.container().notifier(payrollRunsProvider);
    await(runsOnA.save(runPaidOn("may", QDate(2025, 5, 30))));
    await(runsOnA.save(runPaidOn("june", QDate(2025, 6, 30))));
    ASSERT_TRUE(processUntil([&] { return b.container().read(payrollRunsProvider).size() == 2; }, 10000));
    // May was saved first, yet June leads the list: the latest payment date comes first.
    EXPECT_EQ(b.container().read(payrollRunsProvider).first().id, "june");

    await(onA.remove("e1"));
    EXPECT_TRUE(processUntil([&] { return !holds(b, "Ann Baker"); }, 10000));
}

TEST_P(PayrollTwoDevices, AnUnreadableEmployeeIsNamedInTheCrashLogAndHidesNobody)
{
    state::ProviderContainer& onA = device(a);
    await(onA.notifier(employeesProvider).save(staffMember("e1", "Ann Archer")));
    // A separate store instance on the same data lets the test write a raw document that the
    // notifier's typed save could not produce.
    const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
    // The document has an id, a name and a start date but none of the other employee fields, and
    // this one fails to read.
    await(store->set("stores/" + kPeopleStoreId + "/employees/e2", {{"id", "e2"}, {"name", "Bea Baxter"}, {"startDate", "2025-03-01T00:00:00.000"}}));

    device(b).read(employeesProvider);
    ASSERT_TRUE(processUntil([&] { return holds(b, "Ann Archer"); }, 10000));
    // One unreadable document costs only its own entry. Ann is still listed, and the count of one
    // shows that e2 was not let in half filled.
    EXPECT_EQ(b.container().read(employeesProvider).size(), 1);
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_TRUE(log.contains("The employee e2 cannot be read and is left out")) << log.toStdString();
    // The log may name the document by id, but personal data such as the employee's name must stay
    // out of it.
    EXPECT_FALSE(log.contains("Bea Baxter")) << "only the id is logged";
}

INSTANTIATE_TEST_SUITE_P(Backends, PayrollTwoDevices,
    ::testing::Values(NotifierBackend::Local, NotifierBackend::Cloud),
    [](const ::testing::TestParamInfo<NotifierBackend>& info) {
        // The returned text becomes part of the test's name, so a failure shows which backend it
        // came from.
        return info.param == NotifierBackend::Local ? "Local" : "Cloud";
    });

// One device on the embedded store, which can be told to refuse writes.
class PayrollOneDevice : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    state::ProviderContainer& device()
    {
        // The container sees only the refusing store. The test keeps the embedded store beneath it
        // as local and can still write there while the container's writes are refused.
        return slot.start({refusing, kPeopleStoreId, [] { return QDateTime::currentDateTime(); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kPeopleStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-1"))}});
    }

    QTemporaryDir dir;
    // The order of these members matters: local opens a file inside dir and refusing wraps local,
    // so each needs the one declared before it.
    std::shared_ptr<platform::LocalDocumentStore> local =
        std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    std::shared_ptr<test::RefusingStore> refusing = std::make_shared<test::RefusingStore>(local);
    test::SecondDevice slot;
};

TEST_F(PayrollOneDevice, AFailedSettingsWriteKeepsTheHeldSettings)
{
    // The settings are in the store before the device starts, so the notifier has something to
    // load in place of its defaults.
    await(local->set("stores/" + kPeopleStoreId + "/config/payroll", {{"payeReference", "123/AB456"}}));
    PayrollConfigNotifier& settings = device().notifier(payrollConfigProvider);
    EXPECT_EQ(settings.state(), PayrollConfig()) << "the defaults until read";
    ASSERT_TRUE(processUntil([&] { return settings.state().payeReference == "123/AB456"; }));
    // held is copied only after the stored reference has arrived. Taken earlier it would be the
    // defaults, and the comparisons below would prove nothing about loaded settings.
    const PayrollConfig held = settings.state();

    PayrollConfig edited = held;
    edited.holidayYearStartMonth = 1;
    // The refusal covers the next two writes to this path, one by save and one by saveChanged. The
    // third attempt, further down, goes through.
    refusing->refuse("config/payroll", 0, 2);
    EXPECT_THROW(await(settings.save(edited)), Error);
    EXPECT_EQ(settings.state(), held);
    EXPECT_THROW(await(settings.saveChanged(edited)), Error);
    EXPECT_EQ(settings.state(), held);

    // Another device's reference meanwhile stays beside this device's change.
    await(local->merge("stores/" + kPeopleStoreId + "/config/payroll", {{"accountsOfficeRef", "123PA00045678"}}));
    await(settings.saveChanged(edited));
    EXPECT_EQ(settings.state(), edited);
    // edited was made before the other device's write and has no accounts office reference.
    // Writing the whole object would have wiped 123PA00045678, so its survival shows that
    // saveChanged sends only what differs from the held settings.
    const PayrollConfig stored = PayrollConfig::fromMap(await(local->get("stores/" + kPeopleStoreId + "/config/payroll")).data);
    EXPECT_EQ(stored.holidayYearStartMonth, 1);
    EXPECT_EQ(stored.accountsOfficeRef, "123PA00045678");
}

TEST_F(PayrollOneDevice, TheListsShowAChangeAtOnceAndTheActiveAndLeftByName)
{
    EmployeesNotifier& employees = device().notifier(employeesProvider);
    // The people are saved out of name order, bea before Ann, so the sorted lists below cannot
    // come from the order of saving.
    await(employees.save(staffMember("e1", "bea")));
    await(employees.save(staffMember("e2", "Cal", false)));
    await(employees.save(staffMember("e3", "Ann")));
    await(employees.save(staffMember("e4", "Zed", false)));
    // Read through the container, which builds the list again once the sign-in state has settled.
    ASSERT_TRUE(processUntil([&] { return slot.container().read(employeesProvider).size() == 4; }));
    EXPECT_EQ(namesOf(employees.active()), (QStringList{"Ann", "bea"}));
    EXPECT_EQ(namesOf(employees.inactive()), (QStringList{"Cal", "Zed"}));

    // A failed write reaches the caller; the change stays shown until the store's next list.
    refusing->refuse("employees/e5");
    EXPECT_THROW(await(employees.save(staffMember("e5", "Dee"))), Error);
    EXPECT_TRUE(namesOf(employees.state()).contains("Dee"));

    PayrollRunsNotifier& runs = slot.container().notifier(payrollRunsProvider);
    refusing->refuse("payroll_runs/april");
    // The task is kept and not awaited yet. save has already run up to its first wait on the
    // store, so the list can be checked while the write is still unanswered.
    auto saving = runs.save(runPaidOn("april", QDate(2025, 4, 30)));
    EXPECT_EQ(runs.state().size(), 1) << "shown before the store answers";
    // Awaiting uses the task up, so it is moved in, and the refusal surfaces here as an Error.
    EXPECT_THROW(await(std::move(saving)), Error);
}

} // namespace
