#include "common/HeapSettings.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hof {

void keepHeapWarm()
{
#if defined(__GLIBC__)
    // Blocks up to 16 MB come from the heap; the heap gives memory back only
    // when 64 MB lie free at its top.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace hof
