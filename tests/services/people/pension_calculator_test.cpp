/*
 * Checks workplace pension contributions, the assessment of a worker and the helpers both rest on.
 * The payment date drives the work: it selects the year's statutory row and fixes the worker's
 * age. Contributions are then taken on the pay between the lower and upper limits for the period,
 * and the scheme's form of tax relief decides how much leaves the pay and how much pay is taxed.
 * The assessment works on yearly earnings instead, and flags on the member can override what age
 * and pay would give.
 */
#include "models/people/employee.h"
#include "services/people/pension_calculator.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The birth dates in the tables are chosen against this day, so moving it changes the ages they
// stand for.
const QDate kPaid(2025, 6, 30);

// The contribution rates are left as the config sets them. The amounts below rely on 5 % for the
// employee and 3 % for the employer.
PensionSchemeConfig schemeOn(PensionTaxRelief relief = PensionTaxRelief::reliefAtSource)
{
    PensionSchemeConfig scheme;
    scheme.enabled = true;
    scheme.taxRelief = relief;
    return scheme;
}

PensionMember bornOn(std::optional<QDate> born, bool active = false)
{
    PensionMember member;
    member.dateOfBirth = born;
    member.activeMember = active;
    return member;
}

// Fields are compared one by one, so a failure names the figure that is off, and half a penny is
// allowed because expected amounts such as 183.46 are rounded.
void expectPension(const PensionResult& result, const PensionResult& expected)
{
    EXPECT_NEAR(result.employeeContribution, expected.employeeContribution, 0.005);
    EXPECT_NEAR(result.providerRelief, expected.providerRelief, 0.005);
    EXPECT_NEAR(result.employerContribution, expected.employerContribution, 0.005);
    EXPECT_NEAR(result.taxablePay, expected.taxablePay, 0.005);
    EXPECT_NEAR(result.grossPay, expected.grossPay, 0.005);
}

TEST(PensionCalculator, ContributionsOfThePeriod)
{
    const std::optional<QDate> thirty = QDate(1995, 1, 1);
    // Active as well as postponed, to show that postponement stops the contributions even of a
    // member.
    PensionMember postponedMember = bornOn(thirty, true);
    postponedMember.postponed = true;
    PensionSchemeConfig off = schemeOn();
    off.enabled = false;
    // The expected figures are in the order expectPension reads them: employee, provider relief,
    // employer, taxable pay, gross. With relief at source the 74.00 splits into 59.20 from pay and
    // 14.80 claimed by the provider, and the full 2,000 stays taxable. With net pay all 74.00
    // leaves the pay and 1,926 is taxed. Someone under 22 or without a date of birth pays nothing
    // unless already an active member.
    const struct {
        const char* name;
        PensionMember member;
        QDate paid;
        double gross;
        PensionSchemeConfig scheme;
        PensionResult expected;
    } cases[] = {
        // Pensionable 2,000 - 520 = 1,480; 5 % is 74.00, 80 % of it from pay.
        {"relief at source", bornOn(thirty), kPaid, 2000, schemeOn(), {59.20, 14.80, 44.40, 2000, 2000}},
        {"net pay", bornOn(thirty), kPaid, 2000, schemeOn(PensionTaxRelief::netPay), {74.00, 0, 44.40, 1926, 2000}},
        // Capped at 50,270 / 12 = 4,189.17: pensionable 3,669.17.
        {"above the upper limit", bornOn(thirty), kPaid, 5000, schemeOn(PensionTaxRelief::netPay),
            {183.46, 0, 110.075, 4816.54, 5000}},
        {"below the lower limit, an active member", bornOn(thirty, true), kPaid, 400, schemeOn(), {0, 0, 0, 400, 400}},
        {"aged 21", bornOn(QDate(2004, 1, 1)), kPaid, 3000, schemeOn(), {0, 0, 0, 3000, 3000}},
        // Pensionable 2,480: 124.00.
        {"aged 21, an active member", bornOn(QDate(2004, 1, 1), true), kPaid, 3000, schemeOn(),
            {99.20, 24.80, 74.40, 3000, 3000}},
        {"22 on the payment date", bornOn(QDate(2003, 6, 30)), kPaid, 3000, schemeOn(), {99.20, 24.80, 74.40, 3000, 3000}},
        {"22 the day after", bornOn(QDate(2003, 7, 1)), kPaid, 3000, schemeOn(), {0, 0, 0, 3000, 3000}},
        {"no date of birth", bornOn(std::nullopt), kPaid, 2000, schemeOn(), {0, 0, 0, 2000, 2000}},
        {"no date of birth, an active member", bornOn(std::nullopt, true), kPaid, 2000, schemeOn(),
            {59.20, 14.80, 44.40, 2000, 2000}},
        {"an active member who postponed", postponedMember, kPaid, 2000, schemeOn(), {0, 0, 0, 2000, 2000}},
        {"the scheme switched off", bornOn(thirty, true), kPaid, 2000, off, {0, 0, 0, 2000, 2000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectPension(calculatePension(c.member, c.paid, 12, c.gross, statutoryRatesFor(c.paid), c.scheme), c.expected);
    }
}

TEST(PensionCalculator, AssessmentOnThePaymentDate)
{
    const PensionStatutoryRates& rates = statutoryRatesFor(kPaid);
    // The first two rows sit a few pence either side of the 10,000 yearly trigger: 12 x 833.34 =
    // 10,000.08 and 12 x 833.33 = 9,999.96. Earnings of 6,000 are under the lower limit of 6,240,
    // which makes an entitled worker. The rows for 16 and 75 have their birthday on the payment
    // date, so the new age already counts that day.
    const struct {
        const char* name;
        std::optional<QDate> born;
        double annual;
        PensionStatus status;
    } cases[] = {
        {"30 at 10,000.08", QDate(1995, 1, 1), 12 * 833.34, PensionStatus::eligibleJobholder},
        {"30 at 9,999.96", QDate(1995, 1, 1), 12 * 833.33, PensionStatus::nonEligibleJobholder},
        {"30 below the lower limit", QDate(1995, 1, 1), 6000, PensionStatus::entitledWorker},
        {"21 earning plenty", QDate(2004, 1, 1), 36000, PensionStatus::nonEligibleJobholder},
        {"66 earning plenty", QDate(1959, 1, 1), 36000, PensionStatus::nonEligibleJobholder},
        {"15", QDate(2010, 1, 1), 36000, PensionStatus::notEligible},
        {"16", QDate(2009, 6, 30), 7000, PensionStatus::nonEligibleJobholder},
        {"75", QDate(1950, 6, 30), 36000, PensionStatus::notEligible},
        {"no date of birth", std::nullopt, 36000, PensionStatus::notEligible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assessPensionStatus(kPaid, bornOn(c.born), rates, c.annual), c.status);
    }

    // Age 30 on 36,000 would be an eligible jobholder. The flags are added without clearing the
    // earlier ones, which shows their rank: opted out beats ceased, and ceased beats postponed.
    PensionMember flagged = bornOn(QDate(1995, 1, 1));
    flagged.postponed = true;
    EXPECT_EQ(assessPensionStatus(kPaid, flagged, rates, 36000), PensionStatus::postponed);
    flagged.ceased = true;
    EXPECT_EQ(assessPensionStatus(kPaid, flagged, rates, 36000), PensionStatus::ceasedMembership);
    flagged.optedOut = true;
    EXPECT_EQ(assessPensionStatus(kPaid, flagged, rates, 36000), PensionStatus::optedOut);

    Employee employee;
    employee.dateOfBirth = QDateTime(QDate(1995, 1, 1), QTime(0, 0));
    employee.pensionActiveMember = true;
    employee.pensionCeased = true;
    // The employee's date of birth carries a time, of which the member keeps only the date. The
    // two flags left unset must stay false, so that none is mixed up with another.
    const PensionMember member = PensionMember::of(employee);
    EXPECT_EQ(member.dateOfBirth, QDate(1995, 1, 1));
    EXPECT_TRUE(member.activeMember && member.ceased && !member.optedOut && !member.postponed);
}

TEST(PensionCalculator, PensionableEarningsTheYearsRowAndThePeriods)
{
    const PensionStatutoryRates& rates = statutoryRatesFor(kPaid);
    // A month's band runs from 520 to 4,189.17, so pay of 5,000 counts for 3,669.17. With false
    // the band is not applied and the 400 counts in full, though negative pay still gives 0.
    EXPECT_NEAR(pensionableEarningsFor(12, rates, true, 5000).amount, 3669.17, 0.005);
    EXPECT_EQ(pensionableEarningsFor(12, rates, true, 400).amount, 0);
    EXPECT_EQ(pensionableEarningsFor(12, rates, false, 400).amount, 400);
    EXPECT_EQ(pensionableEarningsFor(12, rates, false, -50).amount, 0);
    EXPECT_NEAR(pensionableEarningsFor(0, rates, true, 2000).amount, 1480, 1e-9) << "under one period a year is monthly";
    // The weekly lower limit is 6,240 / 52 = 120, which leaves 380 of 500.
    EXPECT_NEAR(pensionableEarningsFor(52, rates, true, 500).amount, 380, 1e-9);

    // Years outside the table take the nearest row, as the payroll tax rates do, and the row
    // changes on 6 April rather than with the calendar year.
    EXPECT_EQ(statutoryRatesFor(QDate(2023, 6, 1)).taxYear, 2024);
    EXPECT_EQ(statutoryRatesFor(QDate(2025, 4, 5)).taxYear, 2024);
    EXPECT_EQ(statutoryRatesFor(QDate(2025, 4, 6)).taxYear, 2025);
    EXPECT_EQ(statutoryRatesFor(QDate(2027, 6, 1)).taxYear, 2026);
    EXPECT_EQ(taxYearStartFor(QDate(2025, 4, 5)), 2024);
    EXPECT_EQ(taxYearStartFor(QDate(2025, 4, 6)), 2025);
    EXPECT_EQ(taxYearStartFor(QDate(2025, 12, 31)), 2025);

    // A name that is not known, such as daily, counts as monthly, so a mistyped frequency gives 12
    // periods and no error.
    const struct {
        const char* name;
        int periods;
    } frequencies[] = {{"weekly", 52}, {"fortnightly", 26}, {"fourWeekly", 13}, {"monthly", 12}, {"quarterly", 4},
        {"annually", 1}, {"", 12}, {"daily", 12}};
    for (const auto& f : frequencies)
        EXPECT_EQ(periodsPerYearFor(QString::fromLatin1(f.name)), f.periods) << f.name;
}

} // namespace
