#include "platform/heap_reuse.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ravelin::platform {

void keepFreedHeapForReuse()
{
#if defined(__GLIBC__)
    // Setting either turns off the library's own adjustment of both.
    if (mallopt(M_TRIM_THRESHOLD, int(kKeptFreeBytes)) == 1 && mallopt(M_MMAP_THRESHOLD, int(kOwnMappingBytes)) == 1)
        return;
#endif
    qInfo("The allocator keeps its own settings for handing freed memory back.");
}

} // namespace ravelin::platform
