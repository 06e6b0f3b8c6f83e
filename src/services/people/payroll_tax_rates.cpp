#include "services/people/payroll_tax_rates.h"

#include <algorithm>

namespace ravelin {

const std::array<PayrollTaxRates, 3> kPayrollTaxRatesByYear = {
    PayrollTaxRates{.taxYear = 2024,
        .basicRateLimit = 37'700,
        .higherRateLimit = 125'140,
        .basicRate = 0.20,
        .higherRate = 0.40,
        .additionalRate = 0.45,
        .primaryThreshold = 12'570,
        .upperEarningsLimit = 50'270,
        .secondaryThreshold = 9'100,
        .employeeMainRate = 0.08,
        .employeeReducedRate = 0.0185,
        .employeeDeferredRate = 0.02,
        .employeeUpperRate = 0.02,
        .employerRate = 0.138},
    PayrollTaxRates{.taxYear = 2025,
        .basicRateLimit = 37'700,
        .higherRateLimit = 125'140,
        .basicRate = 0.20,
        .higherRate = 0.40,
        .additionalRate = 0.45,
        .primaryThreshold = 12'570,
        .upperEarningsLimit = 50'270,
        .secondaryThreshold = 5'000,
        .employeeMainRate = 0.08,
        .employeeReducedRate = 0.0185,
        .employeeDeferredRate = 0.02,
        .employeeUpperRate = 0.02,
        .employerRate = 0.15},
    PayrollTaxRates{.taxYear = 2026,
        .basicRateLimit = 37'700,
        .higherRateLimit = 125'140,
        .basicRate = 0.20,
        .higherRate = 0.40,
        .additionalRate = 0.45,
        .primaryThreshold = 12'570,
        .upperEarningsLimit = 50'270,
        .secondaryThreshold = 5'000,
        .employeeMainRate = 0.08,
        .employeeReducedRate = 0.0185,
        .employeeDeferredRate = 0.02,
        .employeeUpperRate = 0.02,
        .employerRate = 0.15},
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
