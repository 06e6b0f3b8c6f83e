#pragma once

// Turning a double into an integer type is undefined behaviour when the double is NaN
// or its whole part lies outside the type's range, and numbers read from stored
// documents or the online store's answers may be anything. Every such conversion goes
// through one of these two.

#include <QtGlobal>

#include <cmath>
#include <concepts>
#include <optional>

namespace ravelin::platform {

// 2^53: every whole number up to it in size is exact as a double, and sums of a
// few million of them still fit a qint64.
inline constexpr qint64 kLargestExactWhole = 9'007'199'254'740'992;

// The double's whole part (rounded toward zero), held between low and high; NaN gives
// `ifNaN`.
template <std::integral T>
constexpr T clampedWhole(double value, T low, T high, T ifNaN)
{
    if (std::isnan(value))
        return ifNaN;
    // A bound that is not exact as a double rounds to the nearest one, with no other
    // double between it and the bound, so what lies strictly inside converts safely.
    if (value <= double(low))
        return low;
    if (value >= double(high))
        return high;
    return T(value);
}

// The double's whole part (rounded toward zero) when it lies between low and high,
// which must be exact as doubles (at most kLargestExactWhole in size); none for NaN or
// a value outside them.
template <std::integral T>
constexpr std::optional<T> wholeWithin(double value, T low, T high)
{
    if (std::isnan(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (whole < double(low) || whole > double(high))
        return std::nullopt;
    return T(whole);
}

} // namespace ravelin::platform
