#pragma once

#include "platform/whole_number.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Money in the till is whole pence. These are the one rule for turning pounds into
// pence and for the clamps and sums of the money rules: a price or a quantity typed at
// the till may be anything, and a signed overflow would be undefined behaviour, so the
// sums saturate at the largest exact whole double instead.
namespace ravelin::pence {

inline constexpr qint64 kMost = platform::kLargestExactWhole;

// The value rounded half away from zero to whole pence; NaN gives 0.
inline qint64 rounded(double value) { return platform::clampedWhole<qint64>(std::round(value), -kMost, kMost, 0); }

// Pounds × 100 in double precision, rounded half away from zero.
inline qint64 fromPounds(double pounds) { return rounded(pounds * 100); }

// Pounds from the store floored to whole pence within a millionth of a penny, so a
// balance of £12.34 (12.339999… in binary) covers 1234 pence and never 1235.
inline qint64 floored(double pounds) { return rounded(std::floor(pounds * 100 + 1e-6)); }

// The value held between low and high; a high below low gives low.
inline qint64 clamp(qint64 value, qint64 low, qint64 high) { return std::max(low, std::min(value, high)); }

inline qint64 add(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? kMost : -kMost;
    return std::clamp(sum, -kMost, kMost);
}

inline qint64 times(qint64 count, qint64 each)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(count, each, &product))
        return (count > 0) == (each > 0) ? kMost : -kMost;
    return std::clamp(product, -kMost, kMost);
}

} // namespace ravelin::pence
