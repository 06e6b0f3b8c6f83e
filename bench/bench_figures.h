#pragma once

#include <QElapsedTimer>

#include <algorithm>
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

} // namespace bench
