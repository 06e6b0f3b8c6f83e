#include "utils/payables/vat_estimate.h"

#include <cmath>

namespace ravelin {

qint64 vatEstimatePence(qint64 grossPence, double rate)
{
    if (!(rate > 0))
        return 0;
    const long double contained = (long double)std::llabs(grossPence) * rate / (1 + (long double)rate);
    // Worked to a millionth of a penny first, so that a half penny the division leaves a
    // hair under a half still goes up.
    const long long millionths = std::llround(contained * 1'000'000);
    return (millionths + 500'000) / 1'000'000;
}

} // namespace ravelin
