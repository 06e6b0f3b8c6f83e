/*
 * Works out one employee's pay figures for a payment and keeps the year-to-date totals on the
 * entries of pay runs. The totals form a chain: earlierRunsOf picks and orders the runs already
 * paid in the tax year, yearToDateBefore reads where they left an employee, and yearToDateWith
 * adds the current entry. calculateRow starts from those earlier totals, so they must be found
 * before it is called. withFilingFigures extends the chain by one run, while withYearToDateAgain
 * rebuilds it over a whole list. No state is kept between calls.
 */
#include "services/people/pay_run_figures.h"

#include "services/people/payroll_tax_rates.h"
#include "services/people/pension_calculator.h"
#include "services/people/tax_year.h"
#include "utils/pence.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace ravelin {

namespace {

// Pounds to the penny, summed in whole pence.
double poundsPlus(double before, double own)
{
    // Adding as pence stops binary fractions from drifting as payments accumulate: 10.10 and 20.20
    // become 1010 + 2020 = 3030, which gives 30.30.
    return double(pence::add(pence::fromPounds(before), pence::fromPounds(own))) / 100.0;
}

// The pointers refer to elements of the caller's list, which must outlive the hash and stay
// unchanged while it is used. With a repeated id the last employee wins.
QHash<QString, const Employee*> employeesById(const QList<Employee>& employees)
{
    QHash<QString, const Employee*> byId;
    for (const Employee& employee : employees)
        byId.insert(employee.id, &employee);
    return byId;
}

} // namespace

int periodsPerYearOf(PayFrequency frequency)
{
    switch (frequency) {
    case PayFrequency::weekly:
        return 52;
    case PayFrequency::fortnightly:
        return 26;
    case PayFrequency::monthly:
        break;
    }
    return 12;
}

int taxPeriodOf(const QDate& paymentDate, PayFrequency frequency)
{
    return PayeCalculator::taxPeriodNumber(paymentDate, frequency);
}

QList<PayrollRun> earlierRunsOf(const PayrollRun& run, const QList<PayrollRun>& runs)
{
    const int taxYear = taxYearStartFor(run.paymentDate.date());
    QList<PayrollRun> earlier;
    for (const PayrollRun& other : runs) {
        if (other.id != run.id && taxYearStartFor(other.paymentDate.date()) == taxYear && PayrollRun::paidBefore(other, run))
            earlier.append(other);
    }
    // yearToDateBefore walks this list from its end, so ascending order is what makes it meet the
    // latest run first.
    std::stable_sort(earlier.begin(), earlier.end(), PayrollRun::paidBefore);
    return earlier;
}

PayrollEntry::YearToDate yearToDateBefore(const QString& employeeId, const QList<PayrollRun>& earlierRuns)
{
    // Newest run first. A run without the employee is skipped, so someone missing from the last
    // run carries on from the one before it.
    for (auto run = earlierRuns.crbegin(); run != earlierRuns.crend(); ++run) {
        for (const PayrollEntry& entry : run->entries) {
            if (entry.employeeId == employeeId)
                return {entry.ytdGross, entry.ytdTax, entry.ytdEmployeeNi, entry.ytdEmployerNi, entry.ytdEmployeePension};
        }
    }
    return {};
}

PayrollEntry::YearToDate yearToDateWith(const PayrollEntry::YearToDate& before, const PayrollEntry& entry)
{
    return {poundsPlus(before.gross, entry.grossPay), poundsPlus(before.tax, entry.paye),
        poundsPlus(before.employeeNi, entry.employeeNi), poundsPlus(before.employerNi, entry.employerNi),
        poundsPlus(before.employeePension, entry.employeePension)};
}

RowFigures calculateRow(const Employee& employee, double gross, const QDate& paymentDate,
    const PayrollEntry::YearToDate& before, const PensionSchemeConfig& scheme)
{
    const int period = taxPeriodOf(paymentDate, employee.payFrequency);
    const int periods = periodsPerYearOf(employee.payFrequency);
    const int taxYear = taxYearStartFor(paymentDate);
    const PayrollTaxRates& rates = payrollTaxRatesFor(taxYear);
    const bool netPay = scheme.taxRelief == PensionTaxRelief::netPay;
    // Must be on the same basis as pension.taxablePay, since calculatePaye adds the two. Under net
    // pay, 10,000 gross with 500 of pension so far counts as 9,500; otherwise the full 10,000
    // counts.
    const double taxablePayBefore = before.gross - (netPay ? before.employeePension : 0);
    // Only an absent code falls back to 1257L. One that is present but blank reaches the parser,
    // is not recognised and takes no tax.
    const TaxCodeInfo code = TaxCodeParser::parse(employee.taxCode.value_or(QStringLiteral("1257L")));
    const PensionResult pension = calculatePension(
        PensionMember::of(employee), paymentDate, periods, gross, statutoryRatesFor(paymentDate), scheme);
    const PayeResult paye =
        PayeCalculator::calculatePaye(period, periods, code, pension.taxablePay, taxablePayBefore, before.tax, rates);
    // A director's NI needs the year's earlier gross and NI as well; for anyone else the period
    // stands alone and `before` plays no part.
    const NiResult ni = employee.employmentType == EmploymentType::director
        ? NiCalculator::calculateDirectorNi(
              employee.niCategory, pension.grossPay, before.gross, NiResult{before.employeeNi, before.employerNi}, rates)
        : NiCalculator::calculateNi(employee.niCategory, periods, pension.grossPay, rates);
    RowFigures figures;
    figures.paye = paye.tax;
    figures.employeeNi = ni.employeeNi;
    figures.employerNi = ni.employerNi;
    figures.employeePension = pension.employeeContribution;
    figures.employerPension = pension.employerContribution;
    figures.pensionTaxRelief = pension.providerRelief;
    figures.taxCodeReading = code.reading;
    figures.unknownCategory = !NiCalculator::knowsCategory(employee.niCategory);
    figures.ratesOfAnotherYear = !hasPayrollTaxRatesFor(taxYear);
    return figures;
}

PayrollRun withFilingFigures(PayrollRun run, const QList<Employee>& employees, const QList<PayrollRun>& earlierRuns)
{
    const QHash<QString, const Employee*> byId = employeesById(employees);
    const QDate paid = run.paymentDate.date();
    for (PayrollEntry& entry : run.entries) {
        const Employee* employee = byId.value(entry.employeeId);
        const PayFrequency frequency = employee ? employee->payFrequency : PayFrequency::monthly;
        std::optional<QString> code = employee ? employee->taxCode : std::nullopt;
        std::optional<QString> category;
        if (employee && !employee->niCategory.isEmpty())
            category = employee->niCategory;
        // Assigned directly so that an absent code or category clears what the entry held. Passing
        // nullopt to copyWith would not do that: withYearToDateAgain relies on it to leave both as
        // they are.
        entry.taxCode = std::move(code);
        entry.niCategory = std::move(category);
        entry = entry.copyWith(entry.niCategory, taxPeriodOf(paid, frequency), entry.taxCode,
            yearToDateWith(yearToDateBefore(entry.employeeId, earlierRuns), entry));
    }
    return run;
}

QList<PayrollRun> withYearToDateAgain(QList<PayrollRun> runs)
{
    std::stable_sort(runs.begin(), runs.end(), PayrollRun::paidBefore);
    QHash<QString, PayrollEntry::YearToDate> toDate;
    std::optional<int> taxYear;
    for (PayrollRun& run : runs) {
        const int year = taxYearStartFor(run.paymentDate.date());
        // Sorting has put each tax year's runs side by side, so one change of year is enough to
        // restart everybody's totals from zero.
        if (taxYear != year)
            toDate.clear();
        taxYear = year;
        // A later run carries on from an employee's first entry of this one, as
        // yearToDateBefore reads it.
        QHash<QString, PayrollEntry::YearToDate> after = toDate;
        // Employees whose first entry in this run has been seen. If one has two entries of 100 and
        // 50 after 1,000, they show 1,100 and 1,050, and the next run starts from 1,100.
        QSet<QString> carried;
        for (PayrollEntry& entry : run.entries) {
            const PayrollEntry::YearToDate figures = yearToDateWith(toDate.value(entry.employeeId), entry);
            entry = entry.copyWith(std::nullopt, entry.periodNumber, std::nullopt, figures);
            if (!carried.contains(entry.employeeId)) {
                carried.insert(entry.employeeId);
                after.insert(entry.employeeId, figures);
            }
        }
        toDate = std::move(after);
    }
    return runs;
}

} // namespace ravelin
