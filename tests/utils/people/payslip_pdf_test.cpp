// The payslip read back with Poppler.
#include "support/pdf_pages.h"
#include "support/wait.h"
#include "utils/people/payslip_pdf.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;
using test::await;

namespace {

// The period ends on the payment date, so the 20250430 in the file name fits either.
PayrollRun payslipRun()
{
    PayrollRun run;
    run.id = u"run"_s;
    run.periodStart = QDateTime(QDate(2025, 4, 1), QTime(0, 0));
    run.periodEnd = QDateTime(QDate(2025, 4, 30), QTime(0, 0));
    run.paymentDate = QDateTime(QDate(2025, 4, 30), QTime(0, 0));
    return run;
}

// The year's gross equals the period's and nothing is deducted, so gross, net pay and year to date
// all print the same amount. The count of three in the first test rests on that.
PayrollEntry grossOnly(double gross)
{
    PayrollEntry entry;
    entry.id = u"entry"_s;
    entry.employeeId = u"e1"_s;
    entry.employeeName = u"Ann Lee"_s;
    entry.grossPay = gross;
    entry.ytdGross = gross;
    return entry;
}

Employee payslipEmployee()
{
    Employee employee;
    employee.id = u"e1"_s;
    employee.name = u"Ann Lee"_s;
    employee.niNumber = u"AB123456C"_s;
    employee.taxCode = u"1257L"_s;
    employee.payrollId = u"P-7"_s;
    return employee;
}

// Builds, waits for and renders one payslip. The default employee is made anew at each call, so
// moving it into the builder leaves later calls unaffected; std::nullopt gives a payslip without
// an employee record.
test::RenderedPdf payslip(const PayrollEntry& entry, std::optional<Employee> employee = payslipEmployee(),
    PensionSchemeConfig scheme = {})
{
    return test::renderPdf(await(buildPayslipPdf(std::move(employee), u"Kestrel Spirits"_s, entry, scheme, payslipRun())), 1);
}

TEST(PayslipPdf, GrossOnlyShowsNoDeductionsAndNoPensionOrEmployerBox)
{
    const test::RenderedPdf pdf = payslip(grossOnly(1500));
    EXPECT_EQ(pdf.pageCount, 1);
    // A4 in points: 210 mm × 72 / 25.4 = 595.28, and 297 mm gives 841.89.
    EXPECT_NEAR(pdf.pageSize.width(), 595.28, 0.5);
    EXPECT_NEAR(pdf.pageSize.height(), 841.89, 0.5);
    for (const QString& shown : {u"Kestrel Spirits"_s, u"Payslip"_s, u"Paid 30 Apr 2025"_s, u"1 Apr 2025 – 30 Apr 2025"_s,
             u"NI number: AB123456C"_s, u"Tax code: 1257L"_s, u"Payroll ID: P-7"_s, u"None"_s, u"—"_s, u"NET PAY"_s,
             u"Year to date"_s, u"This payslip is an itemised pay statement. Keep it for your records."_s})
        EXPECT_TRUE(pdf.text.contains(shown)) << shown.toStdString() << pdf.text.toStdString();
    EXPECT_EQ(pdf.text.count(u"£1,500.00"_s), 3) << "gross, net pay and the year's gross" << pdf.text.toStdString();
    // The search is by substring and minds case, so the one word Pension rules out each longer
    // label that contains it.
    for (const QString& absent : {u"Pension"_s, u"Employer contributions"_s, u"holiday pay"_s, u"CHECK"_s, u"Total deductions"_s})
        EXPECT_FALSE(pdf.text.contains(absent)) << absent.toStdString();
}

TEST(PayslipPdf, HolidayPensionAndEmployerFiguresHaveTheirRows)
{
    // Deductions are 190.50 + 40 = 230.50, leaving 2000 − 230.50 = 1769.50. The 120 of holiday pay
    // is part of the gross and is not added again, and the employer's 180.25 does not lower net
    // pay. The pension total is 40 + 10 + 30 = 80.
    PayrollEntry entry = grossOnly(2000);
    entry.holidayPay = 120;
    entry.paye = 190.5;
    entry.employeePension = 40;
    entry.pensionTaxRelief = 10;
    entry.employerPension = 30;
    entry.employerNi = 180.25;
    PensionSchemeConfig scheme;
    scheme.providerName = u"NEST"_s;
    const test::RenderedPdf pdf = payslip(entry, payslipEmployee(), scheme);
    for (const QString& shown : {u"of which holiday pay"_s, u"£120.00"_s, u"PAYE income tax"_s, u"Pension (relief at source)"_s,
             u"Total deductions"_s, u"£230.50"_s, u"£1,769.50"_s, u"Your contribution (from pay)"_s,
             u"Tax relief added by the provider"_s, u"Total into your pension"_s, u"£80.00"_s, u"NEST"_s,
             u"Taken after tax; the provider reclaims basic-rate relief."_s,
             u"Employer contributions (not deducted from your pay)"_s, u"Employer National Insurance"_s, u"£180.25"_s})
        EXPECT_TRUE(pdf.text.contains(shown)) << shown.toStdString() << pdf.text.toStdString();

    // Under net pay the provider adds nothing, so the relief goes to 0 together with the change of
    // scheme.
    scheme.taxRelief = PensionTaxRelief::netPay;
    entry.pensionTaxRelief = 0;
    const test::RenderedPdf netPay = payslip(entry, payslipEmployee(), scheme);
    EXPECT_TRUE(netPay.text.contains(u"Pension (net pay arrangement)"_s));
    EXPECT_TRUE(netPay.text.contains(u"Taken before tax, so relief is given at your own tax rate."_s));
    EXPECT_FALSE(netPay.text.contains(u"Tax relief added by the provider"_s));
}

TEST(PayslipPdf, WithoutAnEmployeeTheEntrysOwnFiguresAreShown)
{
    // Tax code, NI category and period number are fields of the entry, so they print without an
    // Employee. The NI number and payroll ID have no source here, and their labels must go too.
    PayrollEntry entry = grossOnly(900);
    entry.taxCode = u"BR"_s;
    entry.niCategory = u"M"_s;
    entry.periodNumber = 1;
    const test::RenderedPdf pdf = payslip(entry, std::nullopt);
    EXPECT_TRUE(pdf.text.contains(u"Tax code: BR"_s));
    EXPECT_TRUE(pdf.text.contains(u"NI category: M"_s));
    EXPECT_TRUE(pdf.text.contains(u"Tax period: 1"_s));
    EXPECT_FALSE(pdf.text.contains(u"NI number"_s));
    EXPECT_FALSE(pdf.text.contains(u"Payroll ID"_s));
}

TEST(PayslipPdf, TheCheckShowsOnlyWhenThePenceDisagree)
{
    // 0.1 and 0.2 have no exact binary form, so sums with them can be off by a tiny fraction; that
    // must not raise the check.
    PayrollEntry ordinary = grossOnly(1000);
    ordinary.paye = 0.1;
    ordinary.employeeNi = 0.2;
    EXPECT_FALSE(payslip(ordinary).text.contains(u"CHECK"_s));

    // Each figure in whole pence leaves 101 pence; the gross less the deductions as they
    // stand leaves 100.
    PayrollEntry odd = grossOnly(1.006);
    // 1.006 rounds to 101 pence and 0.004 to 0, so net pay is £1.01, while 1.006 − 0.004 = 1.002
    // rounds to £1.00.
    odd.paye = 0.004;
    const test::RenderedPdf pdf = payslip(odd);
    EXPECT_TRUE(pdf.text.contains(u"CHECK: gross less deductions is £1.00, which does not match net pay. Do not issue this payslip."_s))
        << pdf.text.toStdString();
    EXPECT_EQ(payslipFileName(odd, payslipRun()), u"payslip_Ann_Lee_20250430.pdf"_s);
}

} // namespace
