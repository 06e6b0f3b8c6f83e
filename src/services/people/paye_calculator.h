#pragma once

#include "models/people/employee.h"
#include "services/people/payroll_tax_rates.h"

#include <QDate>
#include <QString>

#include <optional>

// The pure calculators of one pay period's income tax and National Insurance, called by
// the pay-run sheet once per employee. They read no store, keep no state and never fail;
// no figure is rounded here. Each takes the rates of the payment's tax year
// (payrollTaxRatesFor of taxYearStartFor of the payment date).
namespace ravelin {

// An employee's PAYE tax code as read.
struct TaxCodeInfo {
    // Whether the code is one these calculators work out: a code that is not recognised,
    // and a Scottish code (whose bands they do not hold), take no tax, and the pay-run
    // sheet names them instead of deducting nothing unseen.
    enum class Reading { recognised, notRecognised, scottish };

    // The annual tax-free pay in pounds: the code's number × 10, negative for a K code.
    double allowance = 0;
    // A week 1 / month 1 code.
    bool nonCumulative = false;
    // Set for the flat-rate codes only: BR 0.2, D0 0.4, D1 0.45.
    std::optional<double> flatRate;
    // NT, and every code that is not worked out.
    bool noTax = false;
    Reading reading = Reading::recognised;

    bool operator==(const TaxCodeInfo&) const = default;

    // A code that takes no tax: no allowance, no flat rate, cumulative.
    static TaxCodeInfo noTaxValue(Reading reading = Reading::recognised);
};

struct PayeResult {
    // Pounds for the period.
    double tax = 0;

    bool operator==(const PayeResult&) const = default;
};

struct NiResult {
    // Pounds for the period, never negative.
    double employeeNi = 0;
    double employerNi = 0;

    bool operator==(const NiResult&) const = default;
};

namespace TaxCodeParser {

// Trimmed and upper-cased; a "W1" or "M1" at the end (blanks before it allowed) makes
// it non-cumulative. NT takes no tax; BR, D0 and D1 are flat rates; K and a number is a
// negative allowance (0 when no number follows); digits and letters are an allowance of
// the digits × 10. A Welsh "C" code reads as the same code without its prefix; a
// Scottish "S" code, and anything else, takes no tax and is marked as such.
TaxCodeInfo parse(const QString& code);

} // namespace TaxCodeParser

namespace PayeCalculator {

// The tax period of the payment date, counted from 6 April of its tax year: the tax
// month (6th to 5th: a payment on 1 to 5 April is month 12 of the year before, one on
// 3 May month 1), or the week or fortnight (the last one or two days of a tax year are
// week 53).
int taxPeriodNumber(const QDate& paymentDate, PayFrequency frequency);

// The tax of one period: a flat rate on this period's pay alone; a week 1 / month 1
// code on this period alone with a period's share of the allowance and bands;
// otherwise cumulatively, the tax due on the year's taxable pay to date with the
// allowance and bands scaled to the period, less the tax paid before (never a refund).
PayeResult calculatePaye(int period, int periodsPerYear, const TaxCodeInfo& code, double taxablePay,
    double taxablePayBefore, double taxPaidBefore, const PayrollTaxRates& rates);

} // namespace PayeCalculator

namespace NiCalculator {

// Whether the category letter is one these figures cover: A, B, C, H, M, Z, and X (no
// NI at all). Any other letter is worked out as A; the pay-run sheet names it instead.
bool knowsCategory(const QString& letter);

// The NI of one period on its own gross, every annual threshold divided by the periods
// in the year. A pension contribution never reduces the gross.
NiResult calculateNi(const QString& category, int periodsPerYear, double grossPay, const PayrollTaxRates& rates);

// A director's NI, due on the annual earnings period: the NI of the year's gross to date
// (this period's included) against the annual thresholds, less what the year's earlier
// periods took (never below 0).
NiResult calculateDirectorNi(const QString& category, double grossPay, double grossBefore, const NiResult& paidBefore,
    const PayrollTaxRates& rates);

} // namespace NiCalculator

} // namespace ravelin
