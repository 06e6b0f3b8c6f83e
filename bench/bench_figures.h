#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// The sample at the fraction p of the sorted samples (0.5 the median, 0.99 the p99).
inline double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(p * double(samples.size())))];
}

inline double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// How long the work took, in milliseconds.
template <typename Work>
double timedMs(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return msSince(timer);
}

// Makes the value count as used where it stands, so that the compiler neither drops the
// work that made it nor moves that work out of its timing.
template <typename T>
inline void keep(const T& value)
{
    asm volatile("" : : "r,m"(value) : "memory");
}

// Prints the medians of the work and of its floor, with their ratio beside the goal.
inline void reportRatio(const char* what, const std::vector<double>& work, const std::vector<double>& floor, double goal)
{
    const double ratio = percentile(work, 0.5) / std::max(percentile(floor, 0.5), 1e-6);
    std::printf("%-44s %9.2f ms, floor %9.2f ms (%.2f×, goal ≤ %.1f×)\n", what, percentile(work, 0.5), percentile(floor, 0.5),
        ratio, goal);
}

} // namespace bench
