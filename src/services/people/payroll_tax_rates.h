#pragma once

#include <array>

namespace ravelin {

// One tax year's income-tax bands and Class 1 National Insurance figures, as the tax
// authority published them for employers in England and Northern Ireland (the Welsh
// rates have equalled them in every year here). Amounts are annual pounds, rates
// fractions. A year is never edited in place: a later year is a new row, so a past
// pay period is worked out again with its own year's figures.
struct PayrollTaxRates {
    // The calendar year in which the tax year starts on 6 April.
    int taxYear = 0;
    // Taxable pay up to the basic-rate limit is taxed at the basic rate, above it up to
    // the higher-rate limit at the higher rate, beyond that at the additional rate.
    double basicRateLimit = 0;
    double higherRateLimit = 0;
    double basicRate = 0;
    double higherRate = 0;
    double additionalRate = 0;
    // Employee's NI starts above the primary threshold, at its main rate up to the upper
    // earnings limit and at the upper rate above it; employer's NI above the secondary
    // threshold (or, for the letters that defer it, the upper earnings limit).
    double primaryThreshold = 0;
    double upperEarningsLimit = 0;
    double secondaryThreshold = 0;
    double employeeMainRate = 0;
    // Married women's and widows' reduced rate (letter B).
    double employeeReducedRate = 0;
    // The deferment rate of those under 21 who pay their main NI in another job (Z).
    double employeeDeferredRate = 0;
    double employeeUpperRate = 0;
    double employerRate = 0;
    // Earnings from the lower earnings limit count towards benefits without NI being
    // paid; the payment submission reports each year's earnings in those bands.
    double lowerEarningsLimit = 0;
};

// Oldest first.
extern const std::array<PayrollTaxRates, 3> kPayrollTaxRatesByYear;

// The row of the tax year: the last row not after it, or the first row for a year before
// the table.
const PayrollTaxRates& payrollTaxRatesFor(int taxYear);
// Whether the table holds that year's own figures (else payrollTaxRatesFor gives another
// year's, and the pay-run sheet says so).
bool hasPayrollTaxRatesFor(int taxYear);

} // namespace ravelin
