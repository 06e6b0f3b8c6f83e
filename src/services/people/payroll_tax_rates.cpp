#include "services/people/payroll_tax_rates.h"

#include <algorithm>

namespace ravelin {

// Columns: tax year; basic-rate and higher-rate limits; basic, higher and additional
// rates; primary threshold, upper earnings limit, secondary threshold; the employee's
// main, reduced, deferment and upper rates; the employer's rate; the lower earnings
// limit.
const std::array<PayrollTaxRates, 3> kPayrollTaxRatesByYear = {
    PayrollTaxRates{2024, 37'700, 125'140, 0.20, 0.40, 0.45, 12'570, 50'270, 9'100, 0.08, 0.0185, 0.02, 0.02, 0.138, 6'396},
    PayrollTaxRates{2025, 37'700, 125'140, 0.20, 0.40, 0.45, 12'570, 50'270, 5'000, 0.08, 0.0185, 0.02, 0.02, 0.15, 6'500},
    PayrollTaxRates{2026, 37'700, 125'140, 0.20, 0.40, 0.45, 12'570, 50'270, 5'000, 0.08, 0.0185, 0.02, 0.02, 0.15, 6'708},
};

const PayrollTaxRates& payrollTaxRatesFor(int taxYear)
{
    const PayrollTaxRates* found = &kPayrollTaxRatesByYear.front();
    for (const PayrollTaxRates& rates : kPayrollTaxRatesByYear) {
        if (rates.taxYear <= taxYear)
            found = &rates;
    }
    return *found;
}

bool hasPayrollTaxRatesFor(int taxYear)
{
    return std::any_of(kPayrollTaxRatesByYear.begin(), kPayrollTaxRatesByYear.end(),
        [&](const PayrollTaxRates& rates) { return rates.taxYear == taxYear; });
}

} // namespace ravelin
