// The pay-run sheet: its rows, Calculate with the tax year's earlier runs, and Save.
#include "providers/accounting_config_provider.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/people/people_repositories.h"
#include "providers/platform_providers.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "screens/finance/payroll/payroll_entry_draft.h"
#include "screens/finance/payroll/payroll_run_sheet.h"
#include "services/people/paye_calculator.h"
#include "services/people/payroll_tax_rates.h"
#include "support/commit_fault_store.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "utils/money_text.h"
#include "widgets/busy_button.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ravelin;
using namespace Qt::StringLiterals;
using finance::PayrollEntryDraft;
using finance::PayrollRunSheet;
using test::await;
using Field = PayrollEntryDraft::Field;

namespace {

// Without a salary the employee gets an hourly rate of 12.5, so there is no yearly figure to
// divide and the row's gross starts blank. The start date of 8 January 2024 lies before every pay
// period used below.
Employee sheetEmployee(const QString& id, const QString& name, std::optional<double> salary)
{
    Employee employee;
    employee.id = id;
    employee.name = name;
    employee.annualSalary = salary;
    if (!salary)
        employee.hourlyRate = 12.5;
    employee.taxCode = u"1257L"_s;
    employee.startDate = QDateTime(QDate(2024, 1, 8), QTime(0, 0));
    employee.lastUpdated = employee.startDate;
    return employee;
}

// Puts a fault-injecting store between the sheet and the fixture's own store, so a test can choose
// how a commit to a given path ends. The staff list is passed in when a sheet is opened, so a test
// that changes it opens a new sheet to see the effect.
class PayrollRunSheetTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        faults = std::make_shared<test::CommitFaultStore>(store, killed);
        start({state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, faults)});
        signIn();
        container->read(payrollRunsProvider);
    }

    std::unique_ptr<PayrollRunSheet> open(std::optional<PayrollRun> run = std::nullopt)
    {
        return std::make_unique<PayrollRunSheet>(*container, staff, std::move(run));
    }
    // Start is moved first: the sheet opens on June 2025 and the callers move it to earlier dates,
    // so the period does not end before it starts on the way. The end and the payment share one
    // date, which storedRun later uses to find the run.
    static void pay(PayrollRunSheet& sheet, const QDate& start, const QDate& paid)
    {
        sheet.periodStartField()->setDate(start);
        sheet.periodEndField()->setDate(paid);
        sheet.paymentDateField()->setDate(paid);
    }
    // Saves the sheet and waits until it has closed.
    void saved(PayrollRunSheet& sheet)
    {
        // The sheet has to be visible before the click, because the wait below takes a hidden
        // sheet for a finished save; one never shown would pass at once.
        sheet.show();
        QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
        ASSERT_TRUE(test::processUntil([&] { return !sheet.isVisible(); })) << sheet.saveMessage().toStdString();
    }
    QList<PayrollRun> storedRuns() { return await(container->read(payrollRepositoryProvider)->getAllRuns()).records; }
    // Reads the runs from the repository again on each call, so the figures are the stored ones
    // and not those still held by a sheet. The first run paid on that day is returned, or a
    // default one if there is none.
    PayrollRun storedRun(const QDate& paid)
    {
        for (const PayrollRun& run : storedRuns()) {
            if (run.paymentDate.date() == paid)
                return run;
        }
        return {};
    }

    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::shared_ptr<test::CommitFaultStore> faults;
    // The rows follow this order: rows()[0] is the salaried Ann and rows()[1] the hourly Bo.
    QList<Employee> staff{sheetEmployee(u"ann"_s, u"Ann Lee"_s, 24'000), sheetEmployee(u"bo"_s, u"Bo Chan"_s, std::nullopt)};
};

TEST_F(PayrollRunSheetTest, ANewRunOpensWithEachEmployeesRow)
{
    const auto sheet = open();
    ASSERT_EQ(sheet->rows().size(), 2);
    EXPECT_EQ(sheet->windowTitle(), u"New Pay Run"_s);
    EXPECT_EQ(sheet->rows()[0]->field(Field::gross)->text(), u"2000.00"_s) << "24,000 a year paid monthly";
    EXPECT_EQ(sheet->rows()[1]->field(Field::gross)->text(), QString()) << "hourly";
    EXPECT_EQ(sheet->rows()[1]->field(Field::holiday)->text(), QString());
    EXPECT_EQ(sheet->rows()[1]->field(Field::paye)->text(), u"0.00"_s);
    EXPECT_EQ(sheet->periodStartField()->date(), QDate(2025, 6, 1));
    EXPECT_EQ(sheet->paymentDateField()->date(), QDate(2025, 6, 30));
    // Tax months run from the 6th to the 5th, so 30 June lies in the third one since 6 April, 6
    // June to 5 July.
    EXPECT_EQ(sheet->taxPeriodLabel()->text(), u"Tax period 3  ·  Press Calculate to auto-fill PAYE & NI"_s);
    EXPECT_EQ(sheet->footerTotal(u"Gross"_s), u"£2,000.00"_s);
    EXPECT_EQ(sheet->deleteButton(), nullptr);

    sheet->rows()[1]->field(Field::gross)->setText(u"300"_s);
    sheet->rows()[1]->field(Field::other)->setText(u"x"_s);
    EXPECT_EQ(sheet->footerTotal(u"Net pay"_s), u"£2,300.00"_s) << "text that is not a number counts as 0";
}

TEST_F(PayrollRunSheetTest, CalculateNamesWhoHasNoGrossAndWritesTheSalaryItUsed)
{
    const auto sheet = open();
    // An empty gross falls back to the salary, 24,000 / 12 = 2,000. Bo has neither gross nor
    // salary, so he is left out of the count and named in the message.
    sheet->rows()[0]->field(Field::gross)->clear();
    sheet->calculate();
    EXPECT_EQ(sheet->calculateMessage(), u"Calculated for 1 employees. No gross pay for Bo Chan — enter one or use \"Fill from hours\""_s);
    EXPECT_EQ(sheet->calculateMessageMs(), 8000);
    EXPECT_EQ(sheet->rows()[1]->field(Field::paye)->text(), u"0.00"_s) << "the row without gross is left as it was";
    EXPECT_EQ(sheet->rows()[0]->field(Field::gross)->text(), u"2000.00"_s) << "the salary the tax was worked out on";
    // Rates are looked up by the year in which the tax year begins, so a payment in June 2025 uses
    // 2025.
    const PayrollTaxRates& rates = payrollTaxRatesFor(2025);
    const NiResult ni = NiCalculator::calculateNi(u"A"_s, 12, 2000, rates);
    EXPECT_EQ(sheet->rows()[0]->field(Field::employeeNi)->text(), money::fixed(ni.employeeNi, 2));
    EXPECT_EQ(sheet->rows()[0]->field(Field::employerNi)->text(), money::fixed(ni.employerNi, 2));
    // Tax is worked out on the year so far: code 1257L frees about 1,048 a month, about 3,143 by
    // period 3, which is more than the 2,000 paid.
    EXPECT_EQ(sheet->rows()[0]->field(Field::paye)->text(), u"0.00"_s) << "three months' allowance to June";

    // With a salary Bo's gross becomes 30,000 / 12 = 2,500, so he is counted too. The Scottish
    // code and the unknown category do not stop the calculation; they are named in the message.
    staff[1].annualSalary = 30'000;
    staff[1].taxCode = u"S1257L"_s;
    staff[1].niCategory = u"Q"_s;
    const auto named = open();
    named->calculate();
    EXPECT_EQ(named->calculateMessage(),
        u"Calculated for 2 employees. Scottish tax code, whose rates are not held, so no tax taken: Bo Chan. NI category not "
        "known, worked out as A: Bo Chan (Q)"_s);
}

TEST_F(PayrollRunSheetTest, JunesYearToDateFollowsMayAndAnEditOfMay)
{
    const auto may = open();
    pay(*may, QDate(2025, 5, 1), QDate(2025, 5, 31));
    may->rows()[1]->field(Field::gross)->setText(u"500"_s);
    may->calculate();
    saved(*may);
    const auto june = open();
    june->rows()[1]->field(Field::gross)->setText(u"400"_s);
    june->calculate();
    saved(*june);
    // Ann has 2,000 + 2,000 and Bo 500 + 400.
    PayrollRun stored = storedRun(QDate(2025, 6, 30));
    EXPECT_DOUBLE_EQ(stored.entries[0].ytdGross, 4000);
    EXPECT_DOUBLE_EQ(stored.entries[1].ytdGross, 900);
    EXPECT_EQ(stored.entries[0].periodNumber, 3);

    const auto edit = open(storedRun(QDate(2025, 5, 31)));
    EXPECT_EQ(edit->windowTitle(), u"Edit Pay Run"_s);
    EXPECT_NE(edit->deleteButton(), nullptr);
    // Calculate is not pressed on this edit. Saving the new gross is enough to carry it into the
    // later run's stored total: 650 + 400 = 1,050.
    edit->rows()[1]->field(Field::gross)->setText(u"650"_s);
    saved(*edit);
    EXPECT_DOUBLE_EQ(storedRun(QDate(2025, 6, 30)).entries[1].ytdGross, 1050) << "June recomputed after May";
    EXPECT_EQ(storedRuns().size(), 2);
}

TEST_F(PayrollRunSheetTest, EarlierRunsAndTheNetPayPensionShapeCalculate)
{
    AccountingConfig accounting;
    accounting.pension.enabled = true;
    accounting.pension.taxRelief = PensionTaxRelief::netPay;
    await(container->notifier(accountingConfigProvider).save(accounting));
    staff[0].dateOfBirth = QDateTime(QDate(1990, 1, 1), QTime(0, 0));
    staff[0].pensionActiveMember = true;

    // A run paid on 3 April is in the tax year that began the April before: March counts.
    const auto march = open();
    pay(*march, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // March is saved as typed, without Calculate, so the amounts April builds on are known: 4,000
    // gross, 300 tax and 150 pension.
    march->rows()[0]->field(Field::gross)->setText(u"4000.00"_s);
    march->rows()[0]->field(Field::paye)->setText(u"300.00"_s);
    march->rows()[0]->field(Field::pension)->setText(u"150.00"_s);
    saved(*march);
    const auto april = open();
    pay(*april, QDate(2025, 4, 1), QDate(2025, 4, 3));
    EXPECT_EQ(april->taxPeriodLabel()->text(), u"Tax period 12  ·  Press Calculate to auto-fill PAYE & NI"_s);
    april->calculate();
    // The contribution is 5% of the pay above a twelfth of 6,240: (2,000 - 520) * 0.05 = 74. Under
    // net pay it comes off before tax, so this month adds 1,926 to the 3,850 taxable before.
    const double contribution = (2000 - 6240.0 / 12) * 0.05;
    // 3 April is before the 6th, so the payment still belongs to period 12 and takes the rates of
    // the tax year begun in 2024.
    const PayeResult expected = PayeCalculator::calculatePaye(
        12, 12, TaxCodeParser::parse(u"1257L"_s), 2000 - contribution, 3850, 300, payrollTaxRatesFor(2024));
    EXPECT_EQ(april->rows()[0]->field(Field::paye)->text(), money::fixed(expected.tax, 2))
        << "taxable before: 4,000 less the pension of 150";
    EXPECT_EQ(april->rows()[0]->field(Field::pension)->text(), money::fixed(contribution, 2));
}

TEST_F(PayrollRunSheetTest, AFailedSaveShowsWhyAndATryAgainWritesOneRun)
{
    const auto sheet = open();
    sheet->show();
    // These two dates leave the period one day the wrong way round, 21 May to 20 May. The sheet
    // refuses it within the click, so the message is read without waiting.
    sheet->periodEndField()->setDate(QDate(2025, 5, 20));
    sheet->periodStartField()->setDate(QDate(2025, 5, 21));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->saveMessage(), u"The period ends before it starts."_s);
    sheet->periodStartField()->setDate(QDate(2025, 5, 1));

    faults->arm(u"payroll_runs/"_s, test::CommitFault::refusal);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Waiting for any message works because a new save first clears the one about the period.
    ASSERT_TRUE(test::processUntil([&] { return !sheet->saveMessage().isEmpty(); }));
    EXPECT_EQ(sheet->saveMessage(), u"Save failed: The store refused the write."_s);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_FALSE(sheet->saveButton()->isBusy());
    EXPECT_TRUE(sheet->calculateButton()->isEnabled());

    faults->arm(u"payroll_runs/"_s, test::CommitFault::lostAnswer);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(test::processUntil([&] { return sheet->saveMessage().startsWith(u"Save failed"_s); }));
    // The run is already stored at this point, so the retry has to write under the same identity;
    // a new one would leave two runs.
    saved(*sheet);
    EXPECT_EQ(storedRuns().size(), 1) << "the run written before its answer was lost is the one saved again";
}

} // namespace
