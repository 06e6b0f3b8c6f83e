#include "platform/whole_number.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ravelin::platform;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::lowest();

TEST(WholeNumber, DoublesAreCutTowardZeroAndKeptInRange)
{
    const struct {
        const char* name;
        double value;
        qint64 clamped; // clampedWhole within the whole of qint64, NaN giving -1
        std::optional<int> within; // wholeWithin -10..10
    } rows[] = {
        {"a fraction", 4.9, 4, 4},
        {"a negative fraction", -4.9, -4, -4},
        {"a bound", 10.7, 10, 10},
        {"past a bound", 11, 11, std::nullopt},
        {"1e300", 1e300, kMax, std::nullopt},
        {"-1e300", -1e300, kMin, std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), kMax, std::nullopt},
        {"NaN", qQNaN(), -1, std::nullopt},
        {"2^63, just past the largest qint64", 9223372036854775808.0, kMax, std::nullopt},
        {"-2^63, the smallest qint64", -9223372036854775808.0, kMin, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(clampedWhole<qint64>(row.value, kMin, kMax, -1), row.clamped);
        EXPECT_EQ(wholeWithin<int>(row.value, -10, 10), row.within);
    }
    EXPECT_EQ(clampedWhole<qint64>(1e300, 0, 60'000, 0), 60'000);
    EXPECT_EQ(wholeWithin(9007199254740992.0, -kLargestExactWhole, kLargestExactWhole), kLargestExactWhole);
}

} // namespace
