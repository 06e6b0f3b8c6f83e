/*
 * Works out one pay period's pension figures for an employee. calculatePension assesses the status
 * from the flags, age and annualised gross, lets an active membership override that result, and
 * then takes the scheme's percentages of the pensionable pay, or deducts nothing. The earnings
 * trigger and the qualifying band both come from the one rates row passed in, which
 * statutoryRatesFor finds by payment date.
 */
#include "services/people/pension_calculator.h"

#include "models/people/employee.h"
#include "models/people/minimum_wage.h"

#include <algorithm>

namespace ravelin {

const std::array<PensionStatutoryRates, 3> statutoryRatesByYear = {
    PensionStatutoryRates{2024, 10'000, 6'240, 50'270},
    PensionStatutoryRates{2025, 10'000, 6'240, 50'270},
    PensionStatutoryRates{2026, 10'000, 6'240, 50'270},
};

namespace {

int pensionPeriods(int periodsPerYear) { return periodsPerYear < 1 ? 12 : periodsPerYear; }

PensionResult nothingDeducted(double grossPay) { return {0, 0, 0, grossPay, grossPay}; }

} // namespace

const PensionStatutoryRates& statutoryRatesFor(const QDate& paymentDate)
{
    const int year = taxYearStartFor(paymentDate);
    const PensionStatutoryRates* found = &statutoryRatesByYear.front();
    for (const PensionStatutoryRates& rates : statutoryRatesByYear) {
        // Later matches overwrite earlier ones, so the rows must stay in ascending year order. A
        // payment on 5 April 2026 belongs to 2025 and takes that row; one in 2030 keeps the 2026
        // row.
        if (rates.taxYear <= year)
            found = &rates;
    }
    return *found;
}

PensionMember PensionMember::of(const Employee& employee)
{
    return {calendarDayOf(employee.dateOfBirth), employee.pensionActiveMember, employee.pensionOptedOut,
        employee.pensionCeased, employee.pensionPostponed};
}

PensionStatus assessPensionStatus(
    const QDate& date, const PensionMember& member, const PensionStatutoryRates& rates, double annualEarnings)
{
    if (member.optedOut)
        return PensionStatus::optedOut;
    if (member.ceased)
        return PensionStatus::ceasedMembership;
    if (member.postponed)
        return PensionStatus::postponed;
    if (!member.dateOfBirth)
        return PensionStatus::notEligible;
    const int age = ageOn(*member.dateOfBirth, date);
    if (age < 16 || age >= 75)
        return PensionStatus::notEligible;
    if (age >= 22 && age < 66 && annualEarnings >= rates.earningsTrigger)
        return PensionStatus::eligibleJobholder;
    return annualEarnings >= rates.lowerLimit ? PensionStatus::nonEligibleJobholder : PensionStatus::entitledWorker;
}

PensionableEarnings pensionableEarningsFor(
    int periodsPerYear, const PensionStatutoryRates& rates, bool useQualifyingEarnings, double grossPay)
{
    if (!useQualifyingEarnings)
        return {std::max(0.0, grossPay)};
    const double p = pensionPeriods(periodsPerYear);
    // Both limits are shared out over the periods: monthly pay of 2,000 lies under 4,189.17 and
    // loses 520, leaving 1,480. Pay of 400 would come to -120, hence the floor below.
    const double banded = std::clamp(grossPay, 0.0, rates.upperLimit / p);
    return {std::max(0.0, banded - rates.lowerLimit / p)};
}

PensionResult calculatePension(const PensionMember& member, const QDate& paymentDate, int periodsPerYear,
    double grossPay, const PensionStatutoryRates& rates, const PensionSchemeConfig& scheme)
{
    if (!scheme.enabled)
        return nothingDeducted(grossPay);
    const int p = pensionPeriods(periodsPerYear);
    // This period's pay stands for the whole year: a weekly 200 counts as 10,400 and passes the
    // 10,000 trigger, so varying pay can change the status from one period to the next.
    PensionStatus status = assessPensionStatus(paymentDate, member, rates, p * grossPay);
    const bool overridden = status == PensionStatus::optedOut || status == PensionStatus::ceasedMembership
        || status == PensionStatus::postponed;
    // Membership outranks age, earnings and a missing date of birth: a flagged member aged 80
    // still contributes.
    if (member.activeMember && !overridden)
        status = PensionStatus::active;
    if (status != PensionStatus::active && status != PensionStatus::eligibleJobholder)
        return nothingDeducted(grossPay);
    const double pensionable = pensionableEarningsFor(p, rates, scheme.useQualifyingEarnings, grossPay).amount;
    const double contribution = scheme.employeePercent * pensionable / 100;
    PensionResult result;
    result.employerContribution = pensionable * scheme.employerPercent / 100;
    result.grossPay = grossPay;
    // With 5 per cent of 1,480 the contribution is 74: at source, 59.20 is the employee's and
    // 14.80 the provider's relief; otherwise the employee bears all 74 and taxable pay falls by
    // it.
    if (scheme.taxRelief == PensionTaxRelief::reliefAtSource) {
        result.employeeContribution = 0.8 * contribution;
        result.providerRelief = 0.2 * contribution;
        result.taxablePay = grossPay;
    } else {
        result.employeeContribution = contribution;
        result.taxablePay = grossPay - contribution;
    }
    return result;
}

} // namespace ravelin
