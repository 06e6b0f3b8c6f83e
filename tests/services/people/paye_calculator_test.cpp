/*
 * Checks income tax and National Insurance for one pay period against literal amounts, from
 * reading a tax code to picking the year's rates. A parsed code goes into calculatePaye with the
 * period number, the pay and the year's earlier pay and tax, so the tax tables also depend on the
 * parser. Payment dates give the tax period and the tax year, and the year selects the row of
 * thresholds and rates. The expected amounts are not derived from those rows, so a changed rate
 * shows up as a failure. Table rows stand alone, except in the director's test, where each month
 * builds on the totals before it.
 */
#include "services/people/paye_calculator.h"
#include "services/people/tax_year.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

using Reading = TaxCodeInfo::Reading;

// The tax amounts below are worked with this year's figures; another year's row could change them.
const PayrollTaxRates& taxRates2024() { return payrollTaxRatesFor(2024); }

// The allowance is a yearly amount. It is negative for a K code, which adds to taxable pay instead
// of reducing it.
TaxCodeInfo codeWithAllowance(double allowance, bool nonCumulative = false)
{
    TaxCodeInfo info;
    info.allowance = allowance;
    info.nonCumulative = nonCumulative;
    return info;
}

// A flat-rate code taxes the whole pay at one rate, so the allowance is left as the type sets it.
TaxCodeInfo flatRateCode(double rate, bool nonCumulative = false)
{
    TaxCodeInfo info;
    info.flatRate = rate;
    info.nonCumulative = nonCumulative;
    return info;
}

TEST(TaxCodeParser, ReadsEachKindOfCodeAndTellsWhatItCannotWorkOut)
{
    // The number in a code is a tenth of the allowance: 1257L gives 12,570 and K475 gives -4,750.
    // Case, outer spaces and a space before W1 or M1 do not matter, but a space inside the number
    // does. A leading C changes nothing, a leading S makes the code Scottish, and either letter
    // alone is not recognised. NT gives the same value with or without W1, since there is no tax
    // to put on either basis.
    const struct {
        const char* code;
        TaxCodeInfo expected;
    } cases[] = {
        {"1257L", codeWithAllowance(12570)},
        {"1257l w1", codeWithAllowance(12570, true)},
        {"1257LM1", codeWithAllowance(12570, true)},
        {" 1257L M1 ", codeWithAllowance(12570, true)},
        {"NT", TaxCodeInfo::noTaxValue()},
        {"NTW1", TaxCodeInfo::noTaxValue()},
        {"BR", flatRateCode(0.2)},
        {"D0", flatRateCode(0.4)},
        {"D1M1", flatRateCode(0.45, true)},
        {"K475", codeWithAllowance(-4750)},
        {"K475W1", codeWithAllowance(-4750, true)},
        {"KX", codeWithAllowance(0)},
        {"0T", codeWithAllowance(0)},
        {"C1257L", codeWithAllowance(12570)},
        {"CBR", flatRateCode(0.2)},
        {"CK475M1", codeWithAllowance(-4750, true)},
        {"S1257L", TaxCodeInfo::noTaxValue(Reading::scottish)},
        {"SD2", TaxCodeInfo::noTaxValue(Reading::scottish)},
        {"sbr w1", TaxCodeInfo::noTaxValue(Reading::scottish)},
        {"", TaxCodeInfo::noTaxValue(Reading::notRecognised)},
        {"12 57L", TaxCodeInfo::noTaxValue(Reading::notRecognised)},
        {"L1257", TaxCodeInfo::noTaxValue(Reading::notRecognised)},
        {"S", TaxCodeInfo::noTaxValue(Reading::notRecognised)},
        {"C", TaxCodeInfo::noTaxValue(Reading::notRecognised)},
        {"1257-L", TaxCodeInfo::noTaxValue(Reading::notRecognised)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TaxCodeParser::parse(QString::fromLatin1(c.code)), c.expected);
    }
}

TEST(PayeCalculator, WorksOutOnePeriodsTaxOnEachBasis)
{
    const TaxCodeInfo standard = TaxCodeParser::parse("1257L");
    // The same allowance as the standard code, but each period stands alone and the year's earlier
    // figures are not used.
    const TaxCodeInfo monthOne = TaxCodeParser::parse("1257L M1");
    // payBefore and taxBefore are the year's totals ahead of this period, not counting its own
    // pay. The two month 6 rows share them and differ only in the code: the cumulative one
    // subtracts the 3,952.50 already paid, while the month 1 one taxes twelve times the month's
    // pay and takes a twelfth, 11,432 / 12 = 952.67. Codes that cannot be worked out give 0, the
    // same amount as NT, so only the code's reading tells them apart.
    const struct {
        const char* name;
        int period;
        int periods;
        TaxCodeInfo code;
        double pay;
        double payBefore;
        double taxBefore;
        double tax;
    } cases[] = {
        // 2,000 - 1,047.50 = 952.50 to date, all in the month's basic band of 3,141.67.
        {"month 1", 1, 12, standard, 2000, 0, 0, 190.50},
        // 30,000 - 6,285 = 23,715 to date over a basic band of 18,850: 3,770 + 0.4 x 4,865
        // = 5,716 due, less 3,952.50 paid.
        {"month 6 with earlier runs", 6, 12, standard, 5000, 25000, 3952.50, 1763.50},
        // (5,000 - 1,047.50) x 12 = 47,430: 7,540 + 0.4 x 9,730 = 11,432 a year.
        {"month 1 basis", 6, 12, monthOne, 5000, 25000, 3952.50, 952.67},
        {"BR in any period", 1, 12, TaxCodeParser::parse("BR"), 1000, 0, 0, 200.00},
        {"BR whatever went before", 9, 12, TaxCodeParser::parse("BR"), 1000, 8000, 1600, 200.00},
        {"D1 on a week 1 basis", 3, 52, TaxCodeParser::parse("D1W1"), 100, 0, 0, 45.00},
        // 6,000 - 12,570 x 4 / 12 = 1,810 to date: 362 due, 500 paid before, never a refund.
        {"below the allowance after tax was paid", 4, 12, standard, 500, 5500, 500, 0},
        {"below the allowance", 1, 12, standard, 1000, 0, 0, 0},
        // 1,000 + 4,750 / 12 = 1,395.83 taxable at 20 %.
        {"a K code", 1, 12, TaxCodeParser::parse("K475"), 1000, 0, 0, 279.17},
        // 500 - 12,570 / 52 = 258.27 taxable at 20 %.
        {"week 1", 1, 52, standard, 500, 0, 0, 51.65},
        // (12,000 - 1,047.50) x 12 = 131,430: 7,540 + 0.4 x 87,440 + 0.45 x 6,290 = 45,346.50.
        {"into the additional rate", 1, 12, monthOne, 12000, 0, 0, 3778.875},
        {"the no-tax code", 1, 12, TaxCodeParser::parse("NT"), 5000, 0, 0, 0},
        {"a Scottish code", 1, 12, TaxCodeParser::parse("S1257L"), 5000, 0, 0, 0},
        {"a code not recognised", 1, 12, TaxCodeParser::parse("12 57L"), 5000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PayeResult result =
            PayeCalculator::calculatePaye(c.period, c.periods, c.code, c.pay, c.payBefore, c.taxBefore, taxRates2024());
        // Half a penny of tolerance lets the table state pennies where the exact result runs on,
        // such as 952.666... for 952.67.
        EXPECT_NEAR(result.tax, c.tax, 0.005);
    }
}

TEST(PayeCalculator, TheTaxPeriodCountsFromTheSixthOfApril)
{
    // Weeks are blocks of seven days from 6 April. 5 April 2026 is 364 days after the start, and
    // 364 / 7 + 1 = 53, so the last day of a year falls in a 53rd week; a leap year has two such
    // days. Tax months run from the 6th to the 5th, which is why 3 May is still month 1 and 5
    // January still month 9.
    const struct {
        QDate paid;
        PayFrequency frequency;
        int period;
    } cases[] = {
        {QDate(2026, 4, 5), PayFrequency::weekly, 53},
        {QDate(2025, 4, 6), PayFrequency::weekly, 1},
        {QDate(2025, 4, 12), PayFrequency::weekly, 1},
        {QDate(2025, 4, 13), PayFrequency::weekly, 2},
        {QDate(2024, 4, 4), PayFrequency::weekly, 53}, // the leap year's last two days
        {QDate(2024, 4, 5), PayFrequency::weekly, 53},
        {QDate(2025, 4, 19), PayFrequency::fortnightly, 1},
        {QDate(2025, 4, 20), PayFrequency::fortnightly, 2},
        {QDate(2025, 4, 6), PayFrequency::monthly, 1},
        {QDate(2025, 4, 30), PayFrequency::monthly, 1},
        {QDate(2025, 5, 3), PayFrequency::monthly, 1},
        {QDate(2025, 5, 6), PayFrequency::monthly, 2},
        {QDate(2026, 1, 5), PayFrequency::monthly, 9},
        {QDate(2026, 3, 31), PayFrequency::monthly, 12},
        {QDate(2026, 4, 1), PayFrequency::monthly, 12},
        {QDate(2026, 4, 5), PayFrequency::monthly, 12},
        {QDate(2026, 4, 6), PayFrequency::monthly, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(PayeCalculator::taxPeriodNumber(c.paid, c.frequency), c.period);
    }
}

TEST(NiCalculator, WorksOutEachCategorysNiForThePeriod)
{
    // Yearly thresholds are divided by the number of periods: 12,570 / 12 = 1,047.50 for the
    // employee and 9,100 / 12 = 758.33 for the employer in 2024. The category then decides the
    // rates and where the employer starts to pay. B charges the employee 1.85 % on 952.50, which
    // is 17.62, and Z charges 2 % on 1,952.50, which is 39.05. M and Z cost the employer nothing
    // at these amounts, as 3,000 is below the upper limit.
    const struct {
        const char* name;
        const char* category;
        int periods;
        double gross;
        int taxYear;
        NiResult expected;
    } cases[] = {
        // Employee 8 % above 1,047.50; employer 13.8 % above 758.33.
        {"A below the primary threshold", "A", 12, 1000, 2024, {0, 33.35}},
        // 8 % x (4,189.17 - 1,047.50) + 2 % x (5,000 - 4,189.17).
        {"A above the upper earnings limit", "A", 12, 5000, 2024, {267.55, 585.35}},
        {"a small a", "a", 12, 5000, 2024, {267.55, 585.35}},
        {"M below the upper earnings limit", "M", 12, 3000, 2024, {156.20, 0}},
        // Employer 13.8 % above 4,189.17 only.
        {"H above it", "H", 12, 5000, 2024, {267.55, 111.895}},
        {"B at the reduced rate", "B", 12, 2000, 2024, {17.62, 171.35}},
        {"C over pension age", "C", 12, 2000, 2024, {0, 171.35}},
        {"Z deferred", "Z", 12, 3000, 2024, {39.05, 0}},
        {"X pays none", "X", 12, 5000, 2024, {0, 0}},
        // 8 % x (300 - 241.73); 13.8 % x (300 - 175).
        {"weekly", "A", 52, 300, 2024, {4.66, 17.25}},
        // From 6 April 2025 the employer pays 15 % above 5,000 a year (416.67 a month).
        {"A in 2025/26", "A", 12, 1000, 2025, {0, 87.50}},
        {"A in 2026/27", "A", 12, 5000, 2026, {267.55, 687.50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NiResult result = NiCalculator::calculateNi(
            QString::fromLatin1(c.category), c.periods, c.gross, payrollTaxRatesFor(c.taxYear));
        EXPECT_NEAR(result.employeeNi, c.expected.employeeNi, 0.005);
        EXPECT_NEAR(result.employerNi, c.expected.employerNi, 0.005);
    }

    // Case and outer spaces are ignored here too, as they are for tax codes.
    for (const char* known : {"A", "a", " b ", "C", "H", "M", "Z", "X"})
        EXPECT_TRUE(NiCalculator::knowsCategory(QString::fromLatin1(known))) << known;
    for (const char* unknown : {"J", "V", "F", "Q", ""})
        EXPECT_FALSE(NiCalculator::knowsCategory(QString::fromLatin1(unknown))) << unknown;
    // An unknown category is charged as A, so the amounts alone do not reveal it. A caller has to
    // ask knowsCategory to be able to warn.
    EXPECT_EQ(NiCalculator::calculateNi("Q", 12, 5000, taxRates2024()), NiCalculator::calculateNi("A", 12, 5000, taxRates2024()));
}

TEST(NiCalculator, ADirectorsNiFollowsTheYearsEarningsToDate)
{
    // 5,000 a month: nothing until the year's pay passes the annual thresholds, then the
    // year's NI to date less what was taken before.
    const struct {
        double employee;
        double employer;
    } months[] = {
        {0, 0}, // 5,000 to date
        {0, 124.20}, // 10,000: 13.8 % x 900
        {194.40, 690.00}, // 15,000: 8 % x 2,430; 13.8 % x 5,900 = 814.20 to date
        {400.00, 690.00}, // 20,000: 8 % x 7,430 = 594.40 to date
    };
    // Both totals describe the months before the current one and start at zero with the tax year.
    double grossBefore = 0;
    NiResult paid;
    for (std::size_t month = 0; month < std::size(months); ++month) {
        SCOPED_TRACE(month + 1);
        // By month 4 the employee owes 594.40 to date, of which 194.40 was taken, leaving 400.00.
        // The employer owes 13.8 % x 10,900 = 1,504.20, of which 814.20 was paid, leaving 690.00.
        const NiResult result = NiCalculator::calculateDirectorNi("A", 5000, grossBefore, paid, taxRates2024());
        EXPECT_NEAR(result.employeeNi, months[month].employee, 0.005);
        EXPECT_NEAR(result.employerNi, months[month].employer, 0.005);
        // The totals move on only after the call. Adding the pay first would count it twice, and
        // month 1 would already charge the employer 124.20.
        grossBefore += 5000;
        paid.employeeNi += result.employeeNi;
        paid.employerNi += result.employerNi;
    }
    // A period that brings the year to date under what was taken takes nothing.
    EXPECT_EQ(NiCalculator::calculateDirectorNi("A", 0, 1000, {50, 50}, taxRates2024()), (NiResult{0, 0}));
}

// A year outside the table borrows the nearest row, 2024 for earlier years and 2026 for later
// ones, and the row's taxYear shows which one was used. hasPayrollTaxRatesFor is how a caller
// learns that the rates are borrowed.
TEST(PayrollTaxRates, EachTaxYearHasItsRowAndLaterYearsTheLast)
{
    EXPECT_EQ(payrollTaxRatesFor(2023).taxYear, 2024);
    EXPECT_EQ(payrollTaxRatesFor(2024).taxYear, 2024);
    EXPECT_EQ(payrollTaxRatesFor(2025).taxYear, 2025);
    EXPECT_EQ(payrollTaxRatesFor(2027).taxYear, 2026);
    EXPECT_TRUE(hasPayrollTaxRatesFor(2026));
    EXPECT_FALSE(hasPayrollTaxRatesFor(2027));
    EXPECT_FALSE(hasPayrollTaxRatesFor(2023));
    // One day apart, the two dates fall in different tax years, and the employer's yearly
    // threshold drops from 9,100 to 5,000.
    EXPECT_EQ(payrollTaxRatesFor(taxYearStartFor(QDate(2025, 4, 5))).secondaryThreshold, 9'100);
    EXPECT_EQ(payrollTaxRatesFor(taxYearStartFor(QDate(2025, 4, 6))).secondaryThreshold, 5'000);
}

} // namespace
