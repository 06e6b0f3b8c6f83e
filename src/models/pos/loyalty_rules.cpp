#include "models/pos/loyalty_rules.h"

#include "utils/pence.h"

#include <algorithm>
#include <cmath>

namespace ravelin::loyalty_rules {

namespace {

// Quotients of decimal fractions land a hair off the whole number they stand for;
// within a millionth of a point counts as that number.
constexpr double kSlack = 1e-6;

} // namespace

qint64 pointsEarned(qint64 earnRate, qint64 saleValuePence)
{
    const qint64 wholePounds = saleValuePence >= 0 ? saleValuePence / 100 : -((-saleValuePence + 99) / 100);
    return pence::times(earnRate, wholePounds);
}

qint64 redeemablePence(qint64 pointsBalance, double pointValue, qint64 payablePence)
{
    const qint64 worth = pence::floored(static_cast<double>(pointsBalance) * pointValue);
    return std::max<qint64>(0, std::min(payablePence, worth));
}

qint64 pointsToRedeem(qint64 pence, qint64 pointsBalance, double pointValue)
{
    if (pence <= 0 || pointValue <= 0)
        return 0;
    // Rounded up, and never nothing: a point worth more than the pence still costs one.
    const double needed = std::ceil(static_cast<double>(pence) / (pointValue * 100) - kSlack);
    return std::min(pointsBalance, std::max<qint64>(1, pence::rounded(needed)));
}

} // namespace ravelin::loyalty_rules
