#pragma once

namespace ravelin::platform {

// By default the C library hands freed memory at the top of the heap back to the
// system once a little of it is free, and serves every large block from a mapping of
// its own that is unmapped when freed. The catalogue and what is derived from it are
// tens of megabytes of small blocks that are read, replaced and dropped again (a cache
// read, a download, a stock change's rebuilt lists); each time, the memory handed back
// had to be faulted in and zeroed page by page. This keeps up to kKeptFreeBytes of
// freed heap for the next use and serves blocks below kOwnMappingBytes from the heap.
// Call it first thing in main, before any thread starts; where the allocator has no
// such settings (another C library, a sanitizer's allocator) it says so in the log and
// the defaults stay.
void keepFreedHeapForReuse();

inline constexpr long kKeptFreeBytes = 128L * 1024 * 1024;
inline constexpr long kOwnMappingBytes = 32L * 1024 * 1024;

} // namespace ravelin::platform
