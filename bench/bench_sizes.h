#pragma once

#include "bench_figures.h"

#include <cstdio>
#include <vector>

namespace bench {

// A bench's figures at a quarter of its size and at its whole size: what a screen pays
// per action whatever its size shows at the quarter, what grows with the data at the whole.
inline constexpr int kQuarter = 4;

// One figure's rounds and its floor's, at one size.
struct SizedRounds {
    std::vector<double> work;
    std::vector<double> floor;

    double ratio() const { return percentile(work, 0.5) / std::max(percentile(floor, 0.5), 1e-6); }
};

// Prints the figure's medians and ratio to its floor at both sizes, and how the work and
// the floor grew from the quarter to the whole.
inline void reportBothSizes(const char* what, const SizedRounds& quarter, const SizedRounds& whole, double goal)
{
    const double smallWork = percentile(quarter.work, 0.5);
    const double largeWork = percentile(whole.work, 0.5);
    const double smallFloor = std::max(percentile(quarter.floor, 0.5), 1e-6);
    const double largeFloor = std::max(percentile(whole.floor, 0.5), 1e-6);
    std::printf("%-44s quarter %8.2f ms, floor %8.2f ms (%.2f×); whole %8.2f ms, floor %8.2f ms (%.2f×); goal ≤ %.1f× "
                "at both; growth %.2f, floor's %.2f\n",
        what, smallWork, smallFloor, quarter.ratio(), largeWork, largeFloor, whole.ratio(), goal,
        largeWork / std::max(smallWork, 1e-6), largeFloor / smallFloor);
}

} // namespace bench
