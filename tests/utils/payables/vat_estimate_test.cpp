/*
 * Checks that vatEstimatePence takes the VAT out of a gross that already contains it, in whole
 * pence.
 */
#include "utils/payables/vat_estimate.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(VatEstimate, TheVatInAGrossAmountInPenceHalfUp)
{
    struct Row {
        const char* name;
        qint64 gross;
        double rate;
        qint64 vat;
    };
    // VAT is gross × rate / (1 + rate): 1000 × 0.2 / 1.2 = 166.67, so 167; 3 pence give 0.5, so 1.
    // A negative gross yields a positive figure.
    const Row rows[] = {{"12.00 at 20 %", 1200, 0.2, 200}, {"10.00 at 20 %", 1000, 0.2, 167}, {"59.99 at 20 %", 5999, 0.2, 1000},
        {"money out", -1200, 0.2, 200}, {"120.00 at 20 %", 12000, 0.2, 2000}, {"half a penny goes up", 3, 0.2, 1},
        {"5 % on 21.00", 2100, 0.05, 100}, {"a rate of 0", 1200, 0.0, 0}, {"nothing", 0, 0.2, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vatEstimatePence(row.gross, row.rate), row.vat);
    }
}

} // namespace
