// Saving a run's payment files and payslips: the files whole in the downloads folder,
// the run marked exported, and the warning before a second file.
#include "providers/people/pay_run_files.h"
#include "providers/people/people_repositories.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "utils/export_service/document_output.h"

#include <QFile>

using namespace ravelin;
using namespace Qt::StringLiterals;
using test::await;

namespace {

// The run is saved in the store because exporting marks it there; the employee and the config are
// handed straight to the functions under test.
class PayRunFilesTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        signIn();
        ann.id = u"ann"_s;
        ann.name = u"Ann Lee"_s;
        ann.bankSortCode = u"12-34-56"_s;
        ann.bankAccountNumber = u"12345678"_s;
        run.id = u"june"_s;
        run.paymentDate = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
        run.periodStart = run.paymentDate;
        run.periodEnd = run.paymentDate;
        run.createdAt = run.paymentDate;
        PayrollEntry entry;
        entry.id = u"e"_s;
        entry.employeeId = u"ann"_s;
        entry.employeeName = u"Ann Lee"_s;
        entry.grossPay = 1500;
        run.entries = {entry};
        await(container->read(payrollRepositoryProvider)->saveRun(run));
        config.bacsServiceUserNumber = u"123456"_s;
        config.employerSortCode = u"401122"_s;
        config.employerAccountNumber = u"87654321"_s;
    }
    // Both folders are the test's temporary directory, so each expected path can be built from
    // dir. The launcher keeps the links it is asked to open, which the tests count.
    DocumentOutput output() const { return DocumentOutput(launcher, DocumentFolders{dir.path(), dir.path()}); }
    // Read from the store each time, because the local run does not show the export mark.
    PayrollRun stored() { return await(container->read(payrollRepositoryProvider)->getRun(u"june"_s))->run; }

    Employee ann;
    PayrollRun run;
    PayrollConfig config;
};

TEST_F(PayRunFilesTest, TheFilesAreSavedWholeAndTheRunMarkedExported)
{
    EXPECT_FALSE(paymentFileWarning(run).has_value());
    const PaymentFileOutcome bacs = await(savePaymentBacsFile(*container, output(), run, {ann}, config));
    EXPECT_EQ(bacs.path, dir.filePath(u"payroll_20250630.bacs"_s));
    QFile file(bacs.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file on disk is compared with the content the call returned, so a cut-off write would
    // show.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), bacs.result.content);
    EXPECT_TRUE(launcher->urls.isEmpty()) << "a payment file is saved, not opened";
    const PayrollRun marked = stored();
    EXPECT_EQ(marked.bacsExportedAt, now);
    EXPECT_EQ(paymentFileWarning(marked),
        u"A payment file for this run was saved on 2 Jun 2025 at 10:00. Sending another to the bank may pay everyone twice."_s);

    // The run is already marked and the file is still saved: the warning is for the caller to
    // show, and saving does not enforce it.
    const PaymentFileOutcome csv = await(savePaymentCsvFile(*container, output(), marked, {ann}));
    EXPECT_EQ(csv.path, dir.filePath(u"payroll_20250630.csv"_s));
    EXPECT_EQ(csv.result.paymentCount, 1);

    // Ann was the only one to pay, and without a sort code no payment is left for the file.
    ann.bankSortCode.reset();
    // An hour later, so that a mark wrongly written by the empty export would differ from the
    // first one, 11:00 instead of 10:00.
    now = now.addSecs(3600);
    const PaymentFileOutcome none = await(savePaymentCsvFile(*container, output(), marked, {ann}));
    EXPECT_TRUE(none.path.isEmpty()) << "nothing to pay, nothing saved";
    EXPECT_EQ(stored().bacsExportedAt, marked.bacsExportedAt);

    config.employerSortCode.reset();
    // With the employer's sort code gone too, the BACS file ends in an Error, where the CSV
    // without payments returned an empty path.
    EXPECT_THROW(await(savePaymentBacsFile(*container, output(), run, {ann}, config)), Error);
}

TEST_F(PayRunFilesTest, APayslipIsSavedAndOpened)
{
    const QString path = await(savePayslip(output(), ann, u"Kestrel Spirits"_s, run.entries[0], {}, run));
    // The space in the employee's name becomes an underscore in the file name, followed by the
    // date as yyyyMMdd.
    EXPECT_EQ(path, dir.filePath(u"payslip_Ann_Lee_20250630.pdf"_s));
    EXPECT_TRUE(QFile::exists(path));
    // Unlike a payment file, a payslip is opened once it is saved, and exactly once.
    EXPECT_EQ(launcher->urls.size(), 1);
}

} // namespace
