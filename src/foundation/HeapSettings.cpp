#include "foundation/HeapSettings.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hof {

void keepHeapWarm()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the most glibc allows) come from the heap: Qt's PDF
    // writer takes two buffers of 16 MB for every page it compresses. The
    // heap gives memory back only when 128 MB lie free at its top.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace hof
