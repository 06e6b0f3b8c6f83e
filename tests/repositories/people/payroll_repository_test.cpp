/*
 * Exercises the payroll and payroll settings repositories as two devices sharing one shop, on the
 * embedded store and on the fake cloud database. Writes go through one repository and are read
 * back through the other, or through a newly made store, so a value held by the writer alone would
 * not pass. Some documents are written straight to the store to get content there that the save
 * methods would not produce. The edit tests pass both the values a device started from and the
 * values it wants, and check that only the difference reaches the stored document.
 */
#include "platform/document_store/local_document_store.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;

namespace {

enum class PayrollBackend { Local, Cloud };

const QString kPayrollStoreId = QStringLiteral("kestrel_myshopify_com");

// The update time is fixed, not taken from the clock, so two employees built from the same
// arguments compare equal as whole records.
Employee payrollEmployee(const QString& id, const QString& name, const QDate& start)
{
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.startDate = QDateTime(start, QTime(0, 0));
    employee.hourlyRate = 12.21;
    employee.taxCode = "1257L";
    employee.lastUpdated = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    return employee;
}

// The period runs from the first of the payment month to the payment day: paid on 30 May 2025
// gives 1 May to 30 May. The single entry's id is derived from the run's, as in `may-e1`, and its
// year-to-date gross equals its gross.
PayrollRun payrollRun(const QString& id, const QDate& paid, double gross)
{
    PayrollRun run;
    run.id = id;
    run.periodStart = QDateTime(QDate(paid.year(), paid.month(), 1), QTime(0, 0));
    run.periodEnd = QDateTime(paid, QTime(0, 0));
    run.paymentDate = QDateTime(paid, QTime(0, 0));
    run.createdAt = QDateTime(paid, QTime(8, 0));
    PayrollEntry entry;
    entry.id = id + "-e1";
    entry.employeeId = "e1";
    entry.employeeName = "Ann Archer";
    entry.grossPay = gross;
    entry.ytdGross = gross;
    run.entries = {entry};
    return run;
}

QStringList idsOf(const QList<PayrollRun>& runs)
{
    QStringList ids;
    for (const PayrollRun& run : runs)
        ids << run.id;
    return ids;
}

// Two devices' payroll repositories on one shop: two instances of the embedded store over
// one file, or two clients of the fake cloud database.
class PayrollRepositories : public ::testing::TestWithParam<PayrollBackend> {
protected:
    // The fake database has to exist before the first `newStore` call, which passes its pointer
    // on. For the local backend that pointer stays null.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == PayrollBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
        a = std::make_unique<FirestorePayrollRepository>(newStore(), kPayrollStoreId);
        b = std::make_unique<FirestorePayrollRepository>(newStore(), kPayrollStoreId);
    }
    // Every call makes another store over the same file or the same fake database, which is what
    // makes each caller a separate device.
    std::shared_ptr<platform::DocumentStore> newStore()
    {
        return test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
    }
    static QString path(const QString& relative) { return "stores/" + kPayrollStoreId + "/" + relative; }
    // Reads through a store of its own, so the result shows what was really shared and not what
    // `a` or `b` may hold in memory.
    platform::DocumentSnapshot read(const QString& relative) { return await(newStore()->get(path(relative))); }

    // Members are destroyed in reverse order, so the repositories go first, then the fake
    // database, and the directory holding their files last.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    std::unique_ptr<FirestorePayrollRepository> a;
    std::unique_ptr<FirestorePayrollRepository> b;
};

TEST_P(PayrollRepositories, ARunSavedAgainReplacesItselfAndRunsListNewestPaymentFirst)
{
    await(a->saveRun(payrollRun("may", QDate(2025, 5, 30), 2000)));
    await(a->saveRun(payrollRun("june", QDate(2025, 6, 30), 2100)));
    await(a->saveRun(payrollRun("april", QDate(2025, 4, 30), 1900)));
    // Same id as the first run, with a gross of 2050 instead of 2000 and a note. Saved from the
    // other device, it must replace the run and not add a fourth.
    PayrollRun edited = payrollRun("may", QDate(2025, 5, 30), 2050);
    edited.notes = "Corrected overtime";
    await(b->saveRun(edited));

    const repository::ReadableList<PayrollRun> runs = await(a->getAllRuns());
    EXPECT_TRUE(runs.unreadable.isEmpty());
    // The runs were saved as May, June, April, so neither the order of saving nor its reverse
    // would give this list.
    EXPECT_EQ(idsOf(runs.records), (QStringList{"june", "may", "april"}));
    EXPECT_EQ(runs.records[1], edited);

    await(b->deleteRun("june"));
    EXPECT_EQ(idsOf(await(a->getAllRuns()).records), (QStringList{"may", "april"}));
    EXPECT_FALSE(read("payroll_runs/june").exists);
}

TEST_P(PayrollRepositories, UnreadableDocumentsAreLeftOutAndNamedAndTheOthersListedInOrder)
{
    await(a->saveEmployee(payrollEmployee("e2", "Bea Baxter", QDate(2025, 3, 1))));
    await(a->saveEmployee(payrollEmployee("e1", "Ann Archer", QDate(2024, 9, 2))));
    // Written past the repository because `hourlyRate` is text here, which a saved employee would
    // not have. The message for e3 must name that field.
    await(newStore()->set(path("employees/e3"), {{"id", "e3"}, {"name", "Cal Cole"}, {"startDate", "2025-01-01T00:00:00.000"},
                                                    {"lastUpdated", "2026-01-05T09:00:00.000"}, {"hourlyRate", "12.21"}}));
    // One without the start date the list is sorted by is named too.
    await(newStore()->set(path("employees/e4"), {{"id", "e4"}, {"name", "Dee Dunn"}}));

    const repository::ReadableList<Employee> employees = await(b->getAllEmployees());
    // The sizes are asserted, not merely expected, because the lines below index into the lists.
    ASSERT_EQ(employees.records.size(), 2);
    // Ann started on 2 September 2024 and Bea on 1 March 2025, so e1 comes first although e2 was
    // saved first.
    EXPECT_EQ(employees.records[0].id, "e1");
    EXPECT_EQ(employees.records[1], payrollEmployee("e2", "Bea Baxter", QDate(2025, 3, 1)));
    ASSERT_EQ(employees.unreadable.size(), 2);
    EXPECT_EQ(employees.unreadable[0].id, "e3");
    EXPECT_TRUE(employees.unreadable[0].message.contains("hourlyRate")) << employees.unreadable[0].message.toStdString();
    EXPECT_EQ(employees.unreadable[1].id, "e4");

    // A run with nothing but an id cannot be read either. It has to be reported by its id while
    // the list call itself still succeeds.
    await(newStore()->set(path("payroll_runs/r9"), {{"id", "r9"}}));
    const repository::ReadableList<PayrollRun> runs = await(b->getAllRuns());
    EXPECT_TRUE(runs.records.isEmpty());
    ASSERT_EQ(runs.unreadable.size(), 1);
    EXPECT_EQ(runs.unreadable[0].id, "r9");
}

TEST_P(PayrollRepositories, TwoDevicesEditsOfDifferentFieldsBothStayAndAnEditNeverBringsBackADeletedEmployee)
{
    const Employee before = payrollEmployee("e1", "Ann Archer", QDate(2024, 9, 2));
    await(a->saveEmployee(before));

    Employee raised = before;
    raised.hourlyRate = 12.71;
    raised.lastUpdated = before.lastUpdated.addSecs(60);
    // Both edits start from `before`, so this one still carries the old rate of 12.21. Writing the
    // whole record would undo the raise made on the other device.
    Employee recoded = before;
    recoded.taxCode = "1100L";
    recoded.niNumber = "QQ123456C";
    recoded.lastUpdated = before.lastUpdated.addSecs(90);
    await(a->updateChanged(before, raised));
    await(b->updateChanged(before, recoded));

    // Decoded from the raw document, which must hold the rate from `a` together with the tax code
    // and NI number from `b`.
    const Employee stored = Employee::fromMap(read("employees/e1").data);
    EXPECT_EQ(stored.hourlyRate, 12.71);
    EXPECT_EQ(stored.taxCode, "1100L");
    EXPECT_EQ(stored.niNumber, "QQ123456C");

    // A field the edit clears is removed; an edit that changes nothing writes nothing.
    Employee cleared = stored;
    cleared.niNumber.reset();
    await(a->updateChanged(stored, cleared));
    // The key itself must be gone; a stored null would still count as contained.
    EXPECT_FALSE(read("employees/e1").data.contains("niNumber"));
    await(a->updateChanged(cleared, cleared));

    await(b->deleteEmployee("e1"));
    // The device holding `cleared` does not know of the deletion. Without the check that the
    // document exists, a merge of the changed rate would create a new employee made of little more
    // than that rate.
    Employee late = cleared;
    late.hourlyRate = 13.0;
    EXPECT_THROW(await(a->updateChanged(cleared, late)), platform::WritePreconditionError);
    EXPECT_FALSE(read("employees/e1").exists);
}

TEST_P(PayrollRepositories, SettingsReadAsDefaultsUntilStoredAndChangedSettingsMergeAlone)
{
    FirestorePayrollConfigRepository onA(newStore(), kPayrollStoreId);
    FirestorePayrollConfigRepository onB(newStore(), kPayrollStoreId);
    // Nothing is stored yet, and that reads as a default configuration, not as an error.
    EXPECT_EQ(await(onA.getPayrollConfig()), PayrollConfig());

    PayrollConfig held;
    held.payeReference = "123/AB456";
    held.employerName = "Kestrel Spirits Ltd";
    await(onA.savePayrollConfig(held));
    EXPECT_EQ(await(onB.getPayrollConfig()), held);

    // Both devices change what they read as `held`: A switches overtime on and clears the employer
    // name, B sets the holiday month and the accounts reference. No field is changed by both, so
    // the order of the two saves does not matter.
    PayrollConfig fromA = held;
    fromA.overtime.enabled = true;
    fromA.employerName.reset();
    PayrollConfig fromB = held;
    fromB.holidayYearStartMonth = 1;
    fromB.accountsOfficeRef = "123PA00045678";
    await(onA.saveChanged(held, fromA));
    await(onB.saveChanged(held, fromB));
    await(onB.saveChanged(fromB, fromB));

    // Expected outcome of both edits. B's copy still had the employer name, so its save must not
    // put back what A cleared.
    PayrollConfig both = held;
    both.overtime.enabled = true;
    both.employerName.reset();
    both.holidayYearStartMonth = 1;
    both.accountsOfficeRef = "123PA00045678";
    EXPECT_EQ(await(onA.getPayrollConfig()), both);
}

INSTANTIATE_TEST_SUITE_P(Backends, PayrollRepositories,
    ::testing::Values(PayrollBackend::Local, PayrollBackend::Cloud),
    [](const ::testing::TestParamInfo<PayrollBackend>& info) {
        // The suffix becomes part of the test name, where GoogleTest allows only letters, digits
        // and, with care, underscores.
        return info.param == PayrollBackend::Local ? "Local" : "Cloud";
    });

} // namespace
