#pragma once

#include "models/pension_scheme_config.h"
#include "models/people/employee.h"
#include "models/people/payroll_run.h"
#include "services/people/paye_calculator.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The pay-run sheet's figures, worked out without the sheet: one row's PAYE, NI and
// pension (Calculate), and the tax period, code, category and year-to-date figures of
// every entry of a run as it is saved. The earlier runs of a payment are those of its
// tax year (taxYearStartFor) paid before it: on an earlier day, or on the same day but
// saved first.
namespace ravelin {

// 52, 26 or 12.
int periodsPerYearOf(PayFrequency frequency);

// The runs of the run's tax year that come before it, in the order they were paid; the
// run itself (by id) is never among them.
QList<PayrollRun> earlierRunsOf(const PayrollRun& run, const QList<PayrollRun>& runs);

// The employee's figures before the run: the year to date of their entry in the latest
// earlier run that has one, else nothing.
PayrollEntry::YearToDate yearToDateBefore(const QString& employeeId, const QList<PayrollRun>& earlierRuns);

// The figures before plus the entry's own, summed in whole pence.
PayrollEntry::YearToDate yearToDateWith(const PayrollEntry::YearToDate& before, const PayrollEntry& entry);

// What Calculate works out for one row, in pounds, not rounded (the sheet writes each
// with two decimals), and what the sheet names beside it.
struct RowFigures {
    double paye = 0;
    double employeeNi = 0;
    double employerNi = 0;
    double employeePension = 0;
    double employerPension = 0;
    double pensionTaxRelief = 0;

    // The code's reading: a code not recognised, or a Scottish one, takes no tax.
    TaxCodeInfo::Reading taxCodeReading = TaxCodeInfo::Reading::recognised;
    // The category letter is not one the NI figures cover (worked out as A).
    bool unknownCategory = false;
    // The tax year has no figures of its own; those of the year payrollTaxRatesFor gives
    // were used.
    bool ratesOfAnotherYear = false;
};

// One employee's PAYE, NI and pension for the period paid on the date, on this gross,
// after what the year's earlier runs paid them. PAYE is worked out on the pay the
// pension leaves taxable; NI always on the whole gross (a director's on the year's
// earnings to date).
RowFigures calculateRow(const Employee& employee, double gross, const QDate& paymentDate,
    const PayrollEntry::YearToDate& before, const PensionSchemeConfig& scheme);

// The tax period of the payment date for the frequency.
int taxPeriodOf(const QDate& paymentDate, PayFrequency frequency);

// The run's entries as saved: each with the tax period of the payment date for its
// employee's frequency (monthly without one), the employee's current tax code and NI
// category (kept absent without an employee or a value), and the year to date of the
// earlier runs plus its own.
PayrollRun withFilingFigures(
    PayrollRun run, const QList<Employee>& employees, const QList<PayrollRun>& earlierRuns);

// The year to date of each entry again, from the earlier runs of its tax year in the
// same list: each run's entries keep their pay, code, category and period. `runs` may
// be of several tax years, in any order; they come back in the order they were paid.
QList<PayrollRun> withYearToDateAgain(QList<PayrollRun> runs);

} // namespace ravelin
