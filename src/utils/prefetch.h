#pragma once

#include <QtGlobal>

namespace ravelin {

// Asks the processor to start loading the memory at the address into its caches. A
// pass over records whose texts and lists lie scattered in memory calls it for the
// record a few steps ahead, so that it finds them there instead of waiting on each in
// turn. Only a hint: it never fails, whatever the address, and changes no result.
//
// On x86-64 with GCC or Clang it is an instruction the compiler must keep: GCC takes a
// loop whose body only prefetches (the variants of a record a few steps ahead, say) for
// a loop without effects and removes it, hints and all.
inline void prefetch(const void* address)
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    asm volatile("prefetcht0 (%0)" : : "r"(address));
#elif defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// How far ahead a pass loads: the record kPrefetchFar steps on, then what it points to
// kPrefetchNear steps on, once the record itself is in the cache.
inline constexpr qsizetype kPrefetchNear = 4;
inline constexpr qsizetype kPrefetchFar = 8;
// The unit a prefetch loads, on the processors the program runs on.
inline constexpr qsizetype kCacheLineBytes = 64;

} // namespace ravelin
