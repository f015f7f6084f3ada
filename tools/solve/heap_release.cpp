#include "solve/heap_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace solve {

// glibc maps blocks from this size on, but raises the size to that of any
// mapped block freed, up to 32 MiB: after the first large table is freed,
// tables below that come from the heap, where a freed one stays held by the
// process. Setting the size fixes it. Other allocators (the web page's) keep
// their defaults.
void releaseFreedTablesToTheSystem() {
#if defined(__GLIBC__)
    constexpr int kMappedFromBytes = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
#endif
}

}  // namespace solve
