// A year of weekly pay runs for 40 staff, 52 runs stored on the embedded store: (a) a
// run's Calculate (every row's PAYE, NI and pension from the tax year's earlier runs)
// beside a plain pass over the runs summing each employee's figures, and its Save (the
// earliest run edited, so every later run's year to date is written with it) beside
// reading the same runs and writing their entries back in one batch (goal: at most 3
// times each floor); (b) 40 payslips beside 40 plain one-page PDFs of their texts, each in
// the face the payslip sets it in (goal: at most twice); (c) the payment submission's
// document, the BACS file and the payment CSV made and written beside writing the same
// bytes (goal: at most 3 times).
#include "bench_device.h"
#include "bench_figures.h"
#include "plain_pdf.h"

#include "platform/local_time_zone.h"
#include "platform/document_store/document_store.h"
#include "providers/people/pay_run_save.h"
#include "providers/people/people_repositories.h"
#include "providers/platform_providers.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "services/people/bacs_export_service.h"
#include "services/people/fps_document.h"
#include "services/people/govtalk_message.h"
#include "services/people/pay_run_figures.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "utils/people/payslip_pdf.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

using namespace ravelin;

namespace {

// The report labels at the end of (a), (b) and (c) spell out 40 rows, 52 runs and 51 later runs as
// text, so a change to kStaff or kRuns needs those strings changed with it.
constexpr int kStaff = 40;
constexpr int kRuns = 52;
constexpr int kRounds = 7;
// This id both signs the device in and builds the document paths that the floor of Save writes to,
// so the two uses must stay the same.
const QString kPayStoreId = QStringLiteral("bench_store");

// Salaries step by 500 from 18,000 to 37,500, so rows differ in their figures. annualSalary must
// be set on everyone, because weekRun and the Calculate loop dereference it unchecked. Ids are
// padded to three digits, emp-000 to emp-039.
QList<Employee> weeklyStaff()
{
    QList<Employee> staff;
    for (int i = 0; i < kStaff; ++i) {
        Employee employee;
        employee.id = QStringLiteral("emp-%1").arg(i, 3, 10, QLatin1Char('0'));
        employee.name = QStringLiteral("Staff Member %1").arg(i);
        employee.payFrequency = PayFrequency::weekly;
        employee.annualSalary = 18'000 + 500 * i;
        employee.taxCode = QStringLiteral("1257L");
        employee.niNumber = QStringLiteral("AB%1C").arg(100000 + i);
        employee.gender = i % 2 ? Gender::male : Gender::female;
        employee.contractedHoursPerWeek = 20 + i % 20;
        employee.dateOfBirth = QDateTime(QDate(1980 + i % 30, 3, 1), QTime(0, 0));
        employee.pensionActiveMember = true;
        employee.bankSortCode = QStringLiteral("12-34-56");
        employee.bankAccountNumber = QStringLiteral("%1").arg(10'000'000 + i);
        employee.startDate = QDateTime(QDate(2020, 1, 6), QTime(0, 0));
        employee.lastUpdated = employee.startDate;
        staff.append(employee);
    }
    return staff;
}

// Builds one week's run with flat-rate deductions: for emp-000, 18,000 / 52 is about 346 gross, of
// which 10% is PAYE, 5% NI and 3% pension. No year-to-date figures are set here; main passes the
// run through withFilingFigures before storing it.
PayrollRun weekRun(int week, const QList<Employee>& staff)
{
    // Week 0 is paid on 11 April 2025 and week 51 on 3 April 2026, so all 52 runs fall in the tax
    // year from 6 April 2025. With more than 52 weeks the later ones would leave that year, and
    // the date range the Save floor reads.
    const QDate paid = QDate(2025, 4, 11).addDays(7 * week);
    PayrollRun run;
    run.id = QStringLiteral("run-%1").arg(week, 2, 10, QLatin1Char('0'));
    run.periodStart = QDateTime(paid.addDays(-6), QTime(0, 0));
    run.periodEnd = QDateTime(paid, QTime(0, 0));
    run.paymentDate = run.periodEnd;
    run.createdAt = QDateTime(paid, QTime(9, 0));
    for (const Employee& employee : staff) {
        PayrollEntry entry;
        // The run id goes in front because an employee has an entry in each run: run-00emp-000,
        // then run-01emp-000.
        entry.id = run.id + employee.id;
        entry.employeeId = employee.id;
        entry.employeeName = employee.name;
        entry.grossPay = *employee.annualSalary / 52;
        entry.paye = entry.grossPay * 0.1;
        entry.employeeNi = entry.grossPay * 0.05;
        entry.employerNi = entry.grossPay * 0.1;
        entry.employeePension = entry.grossPay * 0.03;
        run.entries.append(entry);
    }
    return run;
}

// The texts a payslip of the entry shows, each a line of the floor's page, in the face the
// payslip sets it in.
std::vector<bench::PlainLine> payslipLines(const PayrollEntry& entry)
{
    const auto amount = [](double pounds) { return QStringLiteral("£%1").arg(pounds, 0, 'f', 2); };
    // The employer's NI is left out, since it does not come out of pay; net pay further down is
    // gross less this sum.
    const double deductions = entry.paye + entry.employeeNi + entry.employeePension;
    // Names, dates and the NI number are fixed text; only the employee's name and the amounts
    // follow the entry. AB100000C is the number weeklyStaff gives its first employee, the one main
    // hands to buildPayslipPdf for every payslip.
    return {{QStringLiteral("Kestrel Spirits"), true}, {QStringLiteral("Payslip"), true}, {entry.employeeName, true},
        {QStringLiteral("Paid 4 Apr 2026")}, {QStringLiteral("29 Mar 2026 – 4 Apr 2026")},
        {QStringLiteral("NI number: AB100000C    Tax code: 1257L    NI category: A")}, {QStringLiteral("Payments"), true},
        {QStringLiteral("Gross pay")}, {amount(entry.grossPay)}, {QStringLiteral("Deductions"), true},
        {QStringLiteral("PAYE income tax")}, {amount(entry.paye)}, {QStringLiteral("National Insurance")},
        {amount(entry.employeeNi)}, {QStringLiteral("Pension (relief at source)")}, {amount(entry.employeePension)},
        {QStringLiteral("Total deductions"), true}, {amount(deductions), true}, {QStringLiteral("NET PAY"), true},
        {amount(entry.grossPay - deductions), true}, {QStringLiteral("Pension"), true},
        {QStringLiteral("Your contribution (from pay)")}, {amount(entry.employeePension)},
        {QStringLiteral("Total into your pension"), true}, {amount(entry.employeePension), true},
        {QStringLiteral("Taken after tax; the provider reclaims basic-rate relief.")},
        {QStringLiteral("Employer contributions (not deducted from your pay)"), true},
        {QStringLiteral("Employer National Insurance")}, {amount(entry.employerNi)}, {QStringLiteral("Year to date"), true},
        {QStringLiteral("Gross pay")}, {amount(entry.ytdGross)}, {QStringLiteral("Tax")}, {amount(entry.ytdTax)},
        {QStringLiteral("National Insurance")}, {amount(entry.ytdEmployeeNi)},
        {QStringLiteral("This payslip is an itemised pay statement. Keep it for your records.")}};
}

// The task's result, the event loop run until it is in: a wait that, unlike the tests'
// polling one (a millisecond's sleep a turn), adds nothing to what a payslip costs.
QByteArray awaitedPdf(QCoro::Task<QByteArray>&& task)
{
    std::optional<QByteArray> result;
    std::exception_ptr error;
    QEventLoop loop;
    // The lambda captures the locals by reference, and its coroutine goes on using them after a
    // suspension, so settle, result, error and loop must all outlive it. They do, because the
    // function does not return before the task has settled.
    const auto settle = [&](QCoro::Task<QByteArray> each) -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(each));
        } catch (...) {
            // An exception is kept here and thrown again on the caller's side. Left to escape, it
            // would skip the quit below and the loop would never end.
            error = std::current_exception();
        }
        loop.quit();
    };
    QCoro::Task<> settling = settle(std::move(task));
    // A QCoro task starts running as soon as it is called, so it may already have finished here.
    // Its quit would then have come before exec and had no effect, and entering the loop would
    // wait for ever.
    if (!result && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    // One of result and error is set by now, and an error has already been thrown, so the result
    // holds a value.
    return std::move(*result);
}

// The floor of a file made: its bytes written, whole or not at all.
void writtenFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit. If the open or the
    // write falls short, commit is not reached and a file already at the path stays as it was. A
    // failure is only printed, and the round's time still counts.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        std::printf("could not write %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QGuiApplication app(argc, argv);
    // Declared before the boxes and the container so that it is destroyed after them: the
    // directory is removed only once nothing above it is using its files.
    QTemporaryDir home;
    platform::BoxStore boxes;
    boxes.init(home.path());
    state::ProviderContainer container(bench::signedInDevice(home, boxes, kPayStoreId));
    const std::shared_ptr<FirestorePayrollRepository> repository = container.read(payrollRepositoryProvider);
    const QList<Employee> staff = weeklyStaff();
    QList<PayrollRun> runs;
    // Weeks are added in order, and each run is given the ones before it: week 0 gets an empty
    // list, week 51 gets 51 runs. Building them out of order would hand withFilingFigures the
    // wrong earlier runs.
    for (int week = 0; week < kRuns; ++week)
        runs.append(withFilingFigures(weekRun(week, staff), staff, runs));
    // Stored before any timing starts, through the container that savePayRun is given later, so
    // the first timed Save already finds the whole year.
    for (const PayrollRun& run : runs)
        test::await(repository->saveRun(run));
    std::printf("%d weekly staff, %d runs stored\n", kStaff, kRuns);

    // (a) Calculate and Save.
    PensionSchemeConfig scheme;
    scheme.enabled = true;
    std::vector<double> calculate, pass, save, io;
    // The last run has the most behind it, 51 earlier runs, which makes it the longest year to
    // date to add up.
    const PayrollRun last = runs.last();
    // Each round times the work and its floor one after the other, so a slow spell of the machine
    // tends to fall on both.
    for (int round = 0; round < kRounds; ++round) {
        calculate.push_back(bench::timedMs([&] {
            // Picking out the earlier runs is inside the timing but done once a round, while the
            // year to date is worked out again for each employee.
            const QList<PayrollRun> earlier = earlierRunsOf(last, runs);
            for (const Employee& employee : staff) {
                bench::keep(calculateRow(employee, *employee.annualSalary / 52, last.paymentDate.date(),
                    yearToDateBefore(employee.id, earlier), scheme));
            }
        }));
        // Every employee goes through every entry of every run without an index: 40 × 52 × 40, or
        // 83,200 entries a round.
        pass.push_back(bench::timedMs([&] {
            for (const Employee& employee : staff) {
                double sum = 0;
                for (const PayrollRun& run : runs) {
                    for (const PayrollEntry& entry : run.entries)
                        sum += entry.employeeId == employee.id ? entry.grossPay + entry.paye : 0;
                }
                bench::keep(sum);
            }
        }));
        // A copy, so runs keeps its first figures. The gross goes up by 1 in round 0 and by 7 in
        // round 6, so no round saves the same amount as the round before, and the unchanged id
        // keeps it the same run.
        PayrollRun edited = runs.first();
        edited.entries[0].grossPay += 1 + round;
        save.push_back(bench::timedMs([&] { bench::keep(test::await(savePayRun(container, edited, staff))); }));
        // Runs after the Save, so it reads back what that left in the store. The range covers all
        // the payment dates, and the entries go back in a single commit.
        io.push_back(bench::timedMs([&] {
            const QList<FirestorePayrollRepository::StoredRun> stored = test::await(repository->getRunsPaidBetween(
                QDateTime(QDate(2025, 4, 6), QTime(0, 0)), QDateTime(QDate(2026, 4, 6), QTime(0, 0))));
            platform::WriteBatch batch;
            for (const FirestorePayrollRepository::StoredRun& each : stored)
                batch.set(QStringLiteral("stores/%1/payroll_runs/%2").arg(kPayStoreId, each.run.id), each.run.toMap());
            test::await(container.read(documentStoreProvider)->commit(batch));
        }));
    }
    bench::reportRatio("Calculate of 40 rows over 52 runs", calculate, pass, 3);
    bench::reportRatio("Save of the first run with 51 later runs", save, io, 3);

    // (b) Payslips.
    std::vector<double> payslips, pages;
    for (int round = 0; round < kRounds; ++round) {
        payslips.push_back(bench::timedMs([&] {
            for (const PayrollEntry& entry : last.entries)
                bench::keep(awaitedPdf(buildPayslipPdf(staff.first(), QStringLiteral("Kestrel Spirits"), entry, scheme, last)));
        }));
        // Putting the lines' texts together is timed along with drawing them, as the payslip's own
        // formatting is on the other side.
        pages.push_back(bench::timedMs([&] {
            for (const PayrollEntry& entry : last.entries)
                bench::keep(bench::plainPdf(payslipLines(entry), 14));
        }));
    }
    bench::reportRatio("40 payslips", payslips, pages, 2);

    // (c) The submission, the BACS file and the CSV.
    PayrollConfig config;
    config.payeReference = QStringLiteral("123/AB456");
    config.accountsOfficeRef = QStringLiteral("123PA00012345");
    config.bacsServiceUserNumber = QStringLiteral("123456");
    config.employerSortCode = QStringLiteral("401122");
    config.employerAccountNumber = QStringLiteral("87654321");
    const QList<PayrollRun> earlier = earlierRunsOf(last, runs);
    // Makes the document afresh on each call: once below for the floor's bytes, then in every
    // timed round. The earlier runs are picked out beforehand, so that step is not in the figure.
    const auto submission = [&] {
        return GovTalk::submitRequest(buildFpsBody(last, staff, config, false, earlier),
            {QStringLiteral("user"), QStringLiteral("pass")},
            {QStringLiteral("1234"), QStringLiteral("Ravelin"), QStringLiteral("1")}, QStringLiteral("ABCD"), true);
    };
    // The three contents are made once, before timing, so the floor has nothing to do but write
    // them. Both sides write to the same three paths and so replace the same files.
    const QByteArray fps = submission();
    const QByteArray bacs = BacsExportService::generateBacsStandard18(last, staff, config)->content.toUtf8();
    const QByteArray csv = BacsExportService::generatePaymentCsv(last, staff).content.toUtf8();
    std::vector<double> files, bytes;
    for (int round = 0; round < kRounds; ++round) {
        files.push_back(bench::timedMs([&] {
            writtenFile(home.filePath(QStringLiteral("fps.xml")), submission());
            writtenFile(home.filePath(QStringLiteral("payroll.bacs")),
                BacsExportService::generateBacsStandard18(last, staff, config)->content.toUtf8());
            writtenFile(home.filePath(QStringLiteral("payroll.csv")),
                BacsExportService::generatePaymentCsv(last, staff).content.toUtf8());
        }));
        bytes.push_back(bench::timedMs([&] {
            writtenFile(home.filePath(QStringLiteral("fps.xml")), fps);
            writtenFile(home.filePath(QStringLiteral("payroll.bacs")), bacs);
            writtenFile(home.filePath(QStringLiteral("payroll.csv")), csv);
        }));
    }
    bench::reportRatio("FPS, BACS and CSV of 40 staff", files, bytes, 3);
    // The exit code is 0 whether or not the goals are met; the result is in the printed ratios.
    return 0;
}
