#pragma once

#include <cstddef>

namespace ravelin::sets {

// Set arithmetic over sorted containers holding each element once.

template <typename A, typename B>
std::size_t sharedCount(const A& a, const B& b)
{
    std::size_t shared = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j) {
            ++i;
        } else if (*j < *i) {
            ++j;
        } else {
            ++shared;
            ++i;
            ++j;
        }
    }
    return shared;
}

// The shared share of both sets: 0 when either is empty.
template <typename A, typename B>
double jaccard(const A& a, const B& b, std::size_t shared)
{
    if (a.empty() || b.empty())
        return 0;
    return double(shared) / double(std::size_t(a.size()) + std::size_t(b.size()) - shared);
}

template <typename A, typename B>
double jaccard(const A& a, const B& b)
{
    return jaccard(a, b, sharedCount(a, b));
}

// One set, of two elements or more, lies wholly within the other.
template <typename A, typename B>
bool subsetRule(const A& a, const B& b, std::size_t shared)
{
    return (std::size_t(a.size()) >= 2 && shared == std::size_t(a.size()))
        || (std::size_t(b.size()) >= 2 && shared == std::size_t(b.size()));
}

template <typename A, typename B>
bool subsetRule(const A& a, const B& b)
{
    return subsetRule(a, b, sharedCount(a, b));
}

} // namespace ravelin::sets
