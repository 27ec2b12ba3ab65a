#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quelvar::platform {

bool run_current_thread_in_background() {
    // With a thread id, PRIO_PROCESS names that one thread on Linux.
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (now == -1 && errno != 0) return false;
    return ::setpriority(PRIO_PROCESS, thread, std::min(19, now + BACKGROUND_NICE_STEPS)) == 0;
}

}  // namespace quelvar::platform
