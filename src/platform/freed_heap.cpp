#include "platform/freed_heap.h"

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

}  // namespace quelvar::platform
