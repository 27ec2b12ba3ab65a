#include "platform/freed_heap.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quelvar::platform {

void release_freed_heap() {
#if defined(__GLIBC__)
    // 0: keep no slack at the heap's top either; the next growth asks the system again.
    ::malloc_trim(0);
#endif
}

void return_large_blocks_when_freed() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // Bounds that are set stay: glibc stops moving either once one is set.
        ::mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
        ::mallopt(M_TRIM_THRESHOLD, KEPT_TOP_BYTES);
    });
#endif
}

}  // namespace quelvar::platform
