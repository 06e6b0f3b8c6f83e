// The pay-run sheet's figures: the earlier runs of a tax year, the year to date, and one
// row's PAYE, NI and pension.
#include "services/people/pay_run_figures.h"
#include "services/people/payroll_tax_rates.h"
#include "services/people/tax_year.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;

namespace {

// The run is dated at midnight and its period is that single day, since the tests here turn on the
// payment date. Only createdAt takes the time passed in, which gives two runs paid on one day a
// saving order.
PayrollRun figuresRun(const QString& id, const QDate& paid, QList<PayrollEntry> entries, const QTime& created = QTime(9, 0))
{
    PayrollRun run;
    run.id = id;
    run.paymentDate = QDateTime(paid, QTime(0, 0));
    run.periodStart = run.paymentDate;
    run.periodEnd = run.paymentDate;
    run.createdAt = QDateTime(paid, created);
    run.entries = std::move(entries);
    return run;
}

// The year-to-date fields start equal to the entry's own figures, as for a first run of the year.
// A later run therefore holds wrong totals until they are worked out again, and the tests can see
// that they were replaced.
PayrollEntry figuresEntry(const QString& employeeId, double gross, double paye = 0, double pension = 0)
{
    PayrollEntry entry;
    entry.id = employeeId + u"-entry"_s;
    entry.employeeId = employeeId;
    entry.employeeName = employeeId;
    entry.grossPay = gross;
    entry.paye = paye;
    entry.employeePension = pension;
    entry.ytdGross = gross;
    entry.ytdTax = paye;
    entry.ytdEmployeePension = pension;
    return entry;
}

QStringList idsOf(const QList<PayrollRun>& runs)
{
    QStringList ids;
    for (const PayrollRun& run : runs)
        ids << run.id;
    return ids;
}

TEST(PayRunFigures, EarlierRunsAreThoseOfTheTaxYearPaidBefore)
{
    const QList<PayrollRun> runs{figuresRun(u"feb"_s, QDate(2025, 2, 28), {}), figuresRun(u"mar"_s, QDate(2025, 3, 31), {}),
        figuresRun(u"apr3"_s, QDate(2025, 4, 3), {}), figuresRun(u"apr30"_s, QDate(2025, 4, 30), {}),
        figuresRun(u"may-a"_s, QDate(2025, 5, 31), {}, QTime(9, 0)), figuresRun(u"may-b"_s, QDate(2025, 5, 31), {}, QTime(11, 0))};
    // 3 April 2025 is in the tax year that began on 6 April 2024.
    EXPECT_EQ(idsOf(earlierRunsOf(runs[2], runs)), (QStringList{u"feb"_s, u"mar"_s}));
    // The runs of 28 February, 31 March and 3 April are earlier by date but fall before 6 April,
    // so none of them counts.
    EXPECT_EQ(idsOf(earlierRunsOf(runs[3], runs)), QStringList()) << "30 April opens the new tax year";
    // Two runs paid on one day take the period's figures in the order they were saved.
    EXPECT_EQ(idsOf(earlierRunsOf(runs[5], runs)), (QStringList{u"apr30"_s, u"may-a"_s}));
    // The first of the two May runs must not see the second. If both counted each other, their pay
    // would be added twice.
    EXPECT_EQ(idsOf(earlierRunsOf(runs[4], runs)), QStringList{u"apr30"_s});
    EXPECT_EQ(taxPeriodOf(QDate(2025, 4, 3), PayFrequency::monthly), 12);
}

TEST(PayRunFigures, TheYearToDateCarriesOnFromTheLatestEntryAndIsRecomputedForLaterRuns)
{
    PayrollRun may = figuresRun(u"may"_s, QDate(2025, 5, 31), {figuresEntry(u"ann"_s, 2000, 190.5)});
    PayrollRun june = figuresRun(u"jun"_s, QDate(2025, 6, 30), {figuresEntry(u"ann"_s, 2100.1, 210.2)});
    // The totals follow from May's entry: 2,000 + 2,100.10 = 4,100.10 gross and 190.50 + 210.20 =
    // 400.70 tax. Tax month 3 runs from 6 June to 5 July, so 30 June gives period 3.
    june = withFilingFigures(june, {}, earlierRunsOf(june, {may}));
    EXPECT_DOUBLE_EQ(june.entries[0].ytdGross, 4100.1);
    EXPECT_DOUBLE_EQ(june.entries[0].ytdTax, 400.7);
    EXPECT_EQ(june.entries[0].periodNumber, 3) << "monthly without an employee";

    // Only the pay is edited, so May's own ytdGross still says 2,000. The runs also go in with
    // June first: they must come back in date order, with May restated at 2,500 before June builds
    // on it.
    may.entries[0].grossPay = 2500;
    const QList<PayrollRun> again = withYearToDateAgain({june, may});
    ASSERT_EQ(idsOf(again), (QStringList{u"may"_s, u"jun"_s}));
    EXPECT_DOUBLE_EQ(again[0].entries[0].ytdGross, 2500);
    EXPECT_DOUBLE_EQ(again[1].entries[0].ytdGross, 4600.1) << "June follows the edited May";
    EXPECT_EQ(again[1].entries[0].periodNumber, 3);
}

TEST(PayRunFigures, CalculateWorksOnTheSalaryTheCodeAndTheYearBefore)
{
    Employee ann;
    ann.id = u"ann"_s;
    ann.name = u"Ann"_s;
    ann.annualSalary = 24'000;
    ann.dateOfBirth = QDateTime(QDate(1990, 1, 1), QTime(0, 0));
    ann.pensionActiveMember = true;
    PensionSchemeConfig scheme;
    scheme.enabled = true;
    scheme.taxRelief = PensionTaxRelief::netPay;
    const QDate paid(2025, 6, 30);
    // Ann has no tax code set here, and the tax expected below is that of 1257L.
    const RowFigures row = calculateRow(ann, 2000, paid, {4000, 380, 150, 200, 150}, scheme);
    const PayrollTaxRates& rates = payrollTaxRatesFor(taxYearStartFor(paid));
    // 5 % of the pay above a month's share of 6,240: (2,000 - 520) x 0.05 = 74. Under net pay it
    // comes off before tax, so 1,926 is taxed.
    const double contribution = (2000 - 6240.0 / 12) * 0.05;
    const PayeResult expected = PayeCalculator::calculatePaye(
        3, 12, TaxCodeParser::parse(u"1257L"_s), 2000 - contribution, 3850, 380, rates);
    EXPECT_DOUBLE_EQ(row.paye, expected.tax) << "taxable before is 4,000 less the pension of 150";
    EXPECT_DOUBLE_EQ(row.employeePension, contribution);
    EXPECT_DOUBLE_EQ(row.pensionTaxRelief, 0);
    EXPECT_EQ(row.taxCodeReading, TaxCodeInfo::Reading::recognised);

    ann.taxCode = u"S1257L"_s;
    ann.niCategory = u"Q"_s;
    // One row raises three warnings at once: a Scottish code, for which no tax is worked out, an
    // NI category that is not known, and a year past the last row of rates.
    const RowFigures named = calculateRow(ann, 2000, QDate(2030, 6, 30), {}, scheme);
    EXPECT_EQ(named.taxCodeReading, TaxCodeInfo::Reading::scottish);
    EXPECT_TRUE(named.unknownCategory);
    EXPECT_TRUE(named.ratesOfAnotherYear);
    EXPECT_DOUBLE_EQ(named.paye, 0);
}

} // namespace
